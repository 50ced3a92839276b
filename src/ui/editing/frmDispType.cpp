#include "ui/editing/frmDispType.h"

#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Controls.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Messages.h"
#include "ui/framework/Twips.h"
#include "ui/framework/mdlMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

VELTRANE_FORM_ACCESSOR(frmDispType)

namespace {

// The category name of a line, beside its display text.
constexpr int kNameRole = Qt::UserRole;

const QColor kLinesGround(149, 183, 200);
const QColor kDisabledLines(56, 56, 56);

constexpr int kMoveBackDelayMs = 250;
constexpr int kMaxMovesBack = 3;

} // namespace

frmDispType::frmDispType()
    : Form("frmDispType", Frame::FixedTool, 2640, 2610, QStringLiteral("提示")),
      m_data(new BoundRecordView(this)), m_list(new QListWidget(this)), m_moveBack(new QTimer(this))
{
    QPalette black = palette();
    black.setColor(QPalette::Window, QColor(0, 0, 0));
    setPalette(black);
    setAutoFillBackground(true);

    m_list->setObjectName(QStringLiteral("List1"));
    Controls::place(m_list, 0, 0, 2625, 2580);
    QPalette lines = m_list->palette();
    lines.setColor(QPalette::Base, kLinesGround);
    for (auto group : {QPalette::Active, QPalette::Inactive})
        lines.setColor(group, QPalette::Text,
                       QApplication::palette().color(group, QPalette::WindowText));
    // Opened for the results window, the list is disabled and should look it,
    // yet stay easy to read: the style's grey on this blue-grey ground is
    // barely legible. A dark grey keeps 5.5:1 against the ground, where the
    // readable minimum is 4.5:1.
    lines.setColor(QPalette::Disabled, QPalette::Text, kDisabledLines);
    m_list->setPalette(lines);
    m_list->setFont(Controls::song());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    // A list box of fixed width: a line longer than the box is cut at its edge,
    // and no scroll bar takes a line's height from the codes.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFocus();

    m_data->setRecordSource(QStringLiteral("CommandType"));
    m_data->setKind(RecordSet::Dynaset);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &frmDispType::onLineChosen);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { onLineDoubleClicked(item); });

    m_moveBack->setSingleShot(true);
    m_moveBack->setInterval(kMoveBackDelayMs);
    connect(m_moveBack, &QTimer::timeout, this, &frmDispType::moveBackToPlace);
}

void frmDispType::showCategories(const QList<Category> &rows)
{
    m_list->clear();
    for (const Category &row : rows) {
        auto *line = new QListWidgetItem(row.code + QStringLiteral(" | ") + row.name, m_list);
        line->setData(kNameRole, row.name);
    }
}

void frmDispType::serve(Form *owner, QLineEdit *field)
{
    m_owner = owner;
    m_ownerField = field;
    placeClearOf(field);
}

Form *frmDispType::shownOwner() const
{
    return m_owner && m_owner->isVisible() ? m_owner.data() : nullptr;
}

void frmDispType::handBackActivationTo(QWidget *opener)
{
    m_handBackTo = opener;
}

void frmDispType::stayAbove(QWidget *opener)
{
    if (m_stayAbove)
        m_stayAbove->removeEventFilter(this);
    m_stayAbove = opener;
    if (opener)
        opener->installEventFilter(this);
}

bool frmDispType::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stayAbove && event->type() == QEvent::WindowActivate) {
        // Once the window manager has done raising the opener.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && m_stayAbove && m_stayAbove->isVisible() &&
                    frameGeometry().intersects(m_stayAbove->frameGeometry()))
                    raise();
            },
            Qt::QueuedConnection);
    }
    return Form::eventFilter(watched, event);
}

bool frmDispType::event(QEvent *event)
{
    const bool handled = Form::event(event);
    if (event->type() == QEvent::WindowActivate && m_handBackTo) {
        // Once this activation has been dealt with: activating another window
        // from inside it leaves the platform unsure which one is active.
        QPointer<QWidget> opener = m_handBackTo;
        m_handBackTo = nullptr;
        // Only while the list still has the activation: the opener may have
        // taken it back already, and the user may have moved on since.
        QMetaObject::invokeMethod(
            this,
            [this, opener] {
                if (!isActiveWindow())
                    return;
                if (auto *form = qobject_cast<Form *>(opener.data()))
                    form->activate();
                else if (opener)
                    opener->activateWindow();
            },
            Qt::QueuedConnection);
    }
    return handled;
}

void frmDispType::loadSteps()
{
    // Placed beside its owner by the one who loads it.
    MakeTopmost(this);
    blnTypeListOpen = true;
    // Opened when shown, or at the first lookup while hidden.
    m_data->setDatabasePath(DatabasePath());
}

void frmDispType::placeClearOf(const QWidget *field)
{
    const Form *add = m_owner;
    if (!add)
        return;
    setTop(float(double(add->Top()) + 345.0));
    const float width = add->Width();
    const float left = add->Left();
    setLeft(float((double(left) + double(width)) + 10.0));
    const QPoint besideRight = pos();

    // Near the screen's edge, or on a small or scaled-up screen, that place
    // lies off the screen, and moving the list back onto it would cover the
    // field the user is typing into.
    const QSize outer = size().grownBy(frameMarginsOrGuess());
    const QRect keep(field->mapToGlobal(QPoint(0, 0)), field->size());
    const QScreen *screen = QGuiApplication::screenAt(keep.center());
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const int gap = Twips::toPx(10);
    // As far below the top of the field's window as the layout puts it below
    // the add-instruction window's.
    const int fieldTop = Twips::toPx(Twips::fromPx(field->window()->frameGeometry().y()) + 345);
    auto withinArea = [&](int x, int y) {
        return QPoint(
            std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
            std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    };
    const QPoint candidates[] = {
        besideRight,
        QPoint(Twips::toPx(double(left) - 10.0) - outer.width(), besideRight.y()),
        withinArea(keep.right() + 1 + gap, fieldTop),
        withinArea(keep.left() - gap - outer.width(), fieldTop),
        withinArea(keep.left(), keep.bottom() + 1 + gap),
    };
    for (const QPoint &at : candidates) {
        const QRect place(at, outer);
        if (area.contains(place) && !place.intersects(keep)) {
            move(at);
            m_placed = pos();
            return;
        }
    }
    // No place on this screen leaves the field clear: on the screen comes first.
    keepOnScreen();
    m_placed = pos();
}

void frmDispType::movedOntoScreen()
{
    m_placed = pos();
}

void frmDispType::unloadSteps()
{
    blnTypeListOpen = false;
}

void frmDispType::onLineChosen()
{
    if (m_list->selectedItems().isEmpty())
        return;
    if (Form *owner = shownOwner())
        owner->activate();
}

void frmDispType::onLineDoubleClicked(const QListWidgetItem *line)
{
    Form *add = shownOwner();
    QLineEdit *field = add ? m_ownerField.data() : nullptr;
    if (!field)
        return;
    // Without a current record the field is read-only: a name written there
    // would have no record to go to and would block the window from closing.
    if (field->isReadOnly())
        Messages::warn(add, QStringLiteral("新增指令窗口中没有当前记录，类别名称无处填写。\n"
                                           "请先按“增  加”新增一条记录。"));
    else
        field->setText(line->data(kNameRole).toString());
    add->activate();
}

void frmDispType::moveEvent(QMoveEvent *event)
{
    Form::moveEvent(event);
    if (!event->spontaneous() || !isVisible())
        return;
    if (pos() == m_placed)
        m_movesBack = 0;
    else if (m_movesBack < kMaxMovesBack)
        m_moveBack->start();
}

void frmDispType::moveBackToPlace()
{
    if (pos() == m_placed)
        return;
    ++m_movesBack;
    move(m_placed);
}
