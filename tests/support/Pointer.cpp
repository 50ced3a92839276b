#include "support/Pointer.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

// The global position of the last pointer move any widget was given.
class MoveWatch : public QObject
{
public:
    MoveWatch() { qApp->installEventFilter(this); }
    QPoint last;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove && watched->isWidgetType())
            last = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        return false;
    }
};

} // namespace

bool movePointer(QWidget *widget, QPoint local)
{
    static MoveWatch *watch = new MoveWatch;
    if (local.isNull())
        local = widget->rect().center();
    const QPoint target = widget->mapToGlobal(local);
    if (QCursor::pos() == target && watch->last == target)
        return true;
    // Set where it stands, or where Wine last saw it, the pointer does not
    // move and nobody is told: it then steps aside and comes back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0 || QCursor::pos() == target) {
            const QPoint aside = target + QPoint(1, 0);
            QCursor::setPos(aside);
            QTest::qWaitFor([&] { return watch->last == aside; }, 1000);
        }
        watch->last = QPoint(-1000000, -1000000);
        QTest::mouseMove(widget, local);
        if (QTest::qWaitFor([&] { return watch->last == target; }, 3000))
            return true;
    }
    qWarning("the pointer, moved to %d,%d, was last seen at %d,%d", target.x(), target.y(),
             watch->last.x(), watch->last.y());
    return false;
}
