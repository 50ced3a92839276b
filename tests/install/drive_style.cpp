// Drives an installed program through its own windows. It is loaded into the
// program as a Qt style plugin (QT_PLUGIN_PATH=<dir with styles/>,
// QT_STYLE_OVERRIDE=veltrane-drive), so what runs is the installed executable
// itself, finding its database the way it always does. The style draws as the
// default style would.
//
// Steps: click the main window's "browse all" button, print what the results
// window shows; when VELTRANE_DRIVE_EDIT is set, double-click the window's
// background to unlock the detail boxes, type that text at the end of the
// name box and press the window's return button, which writes the record back.
// Every message box is printed and dismissed.
//
// Output, one item a line, fields separated by tabs:
//   appdir <dir>          the directory the program takes as its own
//   rows <n>              rows in the results grid after the first query
//   row <field>...        each of those rows
//   edited <box>          the box the text was typed into
//   message <text>        a message box the program showed
//   seek-open <0|1>       whether the results window was still open at the end
// Exit code: 0 when every step came, 3 when one never did.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStylePlugin>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

void print(const QString &key, const QString &value)
{
    QString flat = value;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\t%s\n", qUtf8Printable(key), qUtf8Printable(flat));
    std::fflush(stdout);
}

QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

bool isWritable(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return !line->isReadOnly();
    if (auto *multi = qobject_cast<QPlainTextEdit *>(box))
        return !multi->isReadOnly();
    return false;
}

class Driver : public QObject
{
public:
    explicit Driver(QObject *parent)
        : QObject(parent), m_edit(qEnvironmentVariable("VELTRANE_DRIVE_EDIT"))
    {
        m_clock.start();
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Driver::tick);
        timer->start(50);
    }

private:
    enum Step { Browse, ReadResults, Unlock, Type, Return, Settle };

    void tick()
    {
        // A hang guard only: a step that has not come in this long never will.
        if (m_clock.elapsed() > 60000) {
            print("stuck", QString::number(m_step));
            QCoreApplication::exit(3);
            return;
        }
        // A user cannot reach a window behind an open message, and a step taken
        // from inside the event loop of a message or of a step of ours would
        // be one the user could not take either.
        if (dismissMessages() || m_busy)
            return;
        m_busy = true;
        step();
        m_busy = false;
    }

    void step()
    {
        switch (m_step) {
        case Browse:
            if (QWidget *main = visibleWindow("frmMain")) {
                print("appdir", QCoreApplication::applicationDirPath());
                auto *browse = main->findChild<QAbstractButton *>("Command1(2)");
                if (!browse) {
                    print("stuck", "no Command1(2)");
                    QCoreApplication::exit(3);
                    return;
                }
                QTest::mouseClick(browse, Qt::LeftButton);
                advance(ReadResults);
            }
            break;
        case ReadResults:
            // Give a failing read time to report itself before the rows count.
            if (m_sinceStep.elapsed() < 500)
                break;
            if (QWidget *seek = visibleWindow("frmSeek")) {
                printRows(seek);
                advance(m_edit.isEmpty() ? Settle : Unlock);
            } else if (m_messages > m_messagesAtStep && m_sinceStep.elapsed() > 2000) {
                print("rows", "none"); // a query that failed before any window opened
                advance(Settle);
            }
            break;
        case Unlock:
            if (QWidget *seek = visibleWindow("frmSeek")) {
                m_seek = seek;
                QTest::mouseDClick(seek, Qt::LeftButton, {}, backgroundPoint(seek));
                advance(Type);
            }
            break;
        case Type:
            if (m_seek) {
                QWidget *box = m_seek->findChild<QWidget *>("txtOperator(2)");
                // A read-only database is reported instead of unlocking the boxes;
                // typing then shows that the text is not taken.
                if (box && (isWritable(box) || m_messages > m_messagesAtStep ||
                            m_sinceStep.elapsed() > 2000)) {
                    box->setFocus(Qt::MouseFocusReason);
                    QTest::keyClick(box, Qt::Key_End);
                    type(box, m_edit);
                    print("edited", box->objectName());
                    advance(Return);
                }
            }
            break;
        case Return:
            if (m_seek) {
                if (auto *back = m_seek->findChild<QAbstractButton *>("Command1"))
                    QTest::mouseClick(back, Qt::LeftButton);
            }
            advance(Settle);
            break;
        case Settle:
            // Messages are shown once the handler that caused them has returned.
            if (m_sinceStep.elapsed() > 1000) {
                print("seek-open", visibleWindow("frmSeek") ? "1" : "0");
                QCoreApplication::exit(0);
            }
            break;
        }
    }

    void advance(Step next)
    {
        m_step = next;
        m_messagesAtStep = m_messages;
        m_sinceStep.start();
    }

    // Prints and closes every new message; true while one is still open.
    bool dismissMessages()
    {
        bool open = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            open = true;
            if (!m_dismissed.contains(box)) {
                m_dismissed.append(box);
                ++m_messages;
                print("message", box->text());
                // Closed from the event loop, as a click on its button would be.
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
        }
        return open;
    }

    static void printRows(QWidget *seek)
    {
        auto *grid = seek->findChild<QAbstractItemView *>("DBGrid1");
        QAbstractItemModel *model = grid ? grid->model() : nullptr;
        if (!model) {
            print("rows", "none");
            return;
        }
        while (model->canFetchMore({}))
            model->fetchMore({});
        print("rows", QString::number(model->rowCount()));
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < model->columnCount(); ++c)
                fields << model->index(r, c).data().toString();
            print("row", fields.join(QLatin1Char('\t')));
        }
    }

    // Latin letters as key presses, Chinese as an input method hands it over.
    static void type(QWidget *box, const QString &text)
    {
        qsizetype i = 0;
        while (i < text.size()) {
            const bool ascii = text[i].unicode() < 0x80;
            qsizetype end = i;
            while (end < text.size() && (text[end].unicode() < 0x80) == ascii)
                ++end;
            const QString run = text.mid(i, end - i);
            if (ascii) {
                QTest::keyClicks(box, run);
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(run);
                QCoreApplication::sendEvent(box, &commit);
            }
            i = end;
        }
    }

    static QPoint backgroundPoint(QWidget *window)
    {
        for (int y = 2; y < window->height(); y += 3)
            for (int x = 2; x < window->width(); x += 3)
                if (!window->childAt(x, y))
                    return {x, y};
        return {1, 1};
    }

    const QString m_edit;
    Step m_step = Browse;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceStep;
    QPointer<QWidget> m_seek;
    QList<QPointer<QMessageBox>> m_dismissed;
    int m_messages = 0;
    int m_messagesAtStep = 0;
    bool m_busy = false;
};

} // namespace

class DriveStylePlugin : public QStylePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "drive_style.json")

public:
    QStyle *create(const QString &key) override
    {
        if (key.compare(QLatin1String("veltrane-drive"), Qt::CaseInsensitive) != 0)
            return nullptr;
        static bool started = false;
        if (!started) {
            started = true;
            QTimer::singleShot(0, qApp, [] { new Driver(qApp); });
        }
        return new QProxyStyle; // the platform's default style underneath
    }
};

#include "drive_style.moc"
