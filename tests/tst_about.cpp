#include "support/Fixture.h"
#include "support/Pointer.h"
#include "support/Wine.h"
#include "ui/about/Splash.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Twips.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Stands in for the user's browser and mail program: records what the desktop
// was asked to open, and from which directory.
class Opener : public QObject
{
    Q_OBJECT
public:
    Opener()
    {
        for (const char *scheme : {"https", "http", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~Opener() override
    {
        for (const char *scheme : {"https", "http", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList addresses;
    QStringList directories;

public slots:
    void open(const QUrl &url)
    {
        addresses.append(url.toString());
        directories.append(QDir::currentPath());
    }
};

template <class W = QWidget> W *control(QWidget *window, const QString &name)
{
    auto *w = window->findChild<W *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

struct Look
{
    QColor color;
    bool italic = false;
    bool underline = false;
    bool operator==(const Look &o) const
    {
        return color == o.color && italic == o.italic && underline == o.underline;
    }
};

Look lookOf(QWidget *label)
{
    return {label->palette().color(QPalette::WindowText), label->font().italic(),
            label->font().underline()};
}

const Look kMakerAtRest{QColor(0, 0, 255)};
const Look kMakerHovered{QColor(0, 0, 0), true, true};
const Look kAuthorAtRest{QColor(0, 0, 0)};
const Look kAuthorHovered{QColor(0, 0, 255), true, true};

Splash *showAbout()
{
    Splash *s = Forms::Splash();
    s->showForm();
    if (!QTest::qWaitForWindowActive(s))
        qWarning("the about box did not become active");
    return s;
}

// Moves the pointer onto a point of a control, arriving from outside the box so
// that every call is a real movement.
bool pointAt(QWidget *target, QPoint local)
{
    // By way of the strip of background left of the frame, where no control
    // reacts, so that the control sees the pointer come in. (A pointer moved
    // off the box and back to the same place shows no move under Wine.)
    QWidget *window = target->window();
    return movePointer(window, QPoint(1, window->height() / 2)) &&
           movePointer(window, target->mapTo(window, local));
}

// Where the pointer goes for a named spot of the box; the point must land on the
// control it is meant for.
struct Spot
{
    QWidget *target;
    QPoint local;
};

Spot spot(Splash *s, const QString &name)
{
    auto *frame = control(s, "Frame1");
    if (name == "frame") // the empty blue area between the picture and the credit lines
        return {frame, Twips::point(3500, 2050)};
    if (name == "margin") // the strip of window background left of the frame
        return {s, QPoint(1, s->height() / 2)};
    if (name == "shadow") { // the strip of the dark title that the white one leaves free
        auto *dark = control(s, "Label1(0)");
        const QPoint shift = control(s, "Label1(1)")->pos() - dark->pos();
        return {dark, QPoint(shift.x() / 2, shift.y() / 2 + dark->height() / 2)};
    }
    QWidget *w = control(s, name);
    return {w, w->rect().center()};
}

QWidget *under(Splash *s, const Spot &p)
{
    QWidget *hit = s->childAt(p.target->mapTo(s, p.local));
    return hit ? hit : s;
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The suite also runs at 144 DPI, where a twips conversion fixed at
        // 15 twips a pixel would put every control in the wrong place.
        const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
        if (dpi)
            QCOMPARE(Twips::dpi(), double(dpi));
    }
    void cleanup() { resetProgram(); }
    void oneBoxCentredAndBroughtForward();
    void everyCreationStartsAtRest();
    void titleShadowLiesUnderTheWhiteTitle();
    void pictureAndLinkPointerAreDrawn();
    void hoverFollowsThePointer_data();
    void hoverFollowsThePointer();
    void linksOpenTheirAddresses_data();
    void linksOpenTheirAddresses();
    void returnButtonUnloads_data();
    void returnButtonUnloads();
};

void TestAbout::oneBoxCentredAndBroughtForward()
{
    Fixture fx;
    Splash *first = Forms::Splash();
    QVERIFY(Forms::isLoaded<Splash>());
    QVERIFY(!first->isVisible()); // a reference loads it hidden
    QCOMPARE(Forms::Splash(), first);

    first->showForm();
    VERIFY_ACTIVATED(first);
    const Qt::WindowFlags flags = first->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool); // no task bar entry
    QCOMPARE(first->size(), Twips::size(6465, 2955));
    const QRect screen = first->screen()->availableGeometry();
    QVERIFY(qAbs(first->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(first->frameGeometry().center().y() - screen.center().y()) <= 1);

    QWidget other;
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    VERIFY_ACTIVATED(&other);

    Splash *again = Forms::Splash();
    again->showForm();
    QCOMPARE(again, first);
    VERIFY_ACTIVATED(first);
    QCOMPARE(QApplication::activeWindow(), first);
    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        boxes += w->objectName() == "Splash";
    QCOMPARE(boxes, 1);
}

void TestAbout::everyCreationStartsAtRest()
{
    Fixture fx;
    const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
    for (int round = 0; round < 2; ++round) {
        Splash *s = showAbout();
        auto *maker = control(s, "Label2");
        auto *author = control(s, "Label3");
        QCOMPARE(lookOf(maker), kMakerAtRest);
        QCOMPARE(lookOf(author), (Look{buttonText}));
        QCOMPARE(QApplication::focusWidget(), control(s, "Command1(0)"));

        QVERIFY(pointAt(maker, maker->rect().center()));
        QVERIFY(pointAt(author, author->rect().center()));
        QCOMPARE(lookOf(maker), kMakerHovered);
        QCOMPARE(lookOf(author), kAuthorHovered);

        QPointer<Splash> gone = s;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
    }
}

void TestAbout::titleShadowLiesUnderTheWhiteTitle()
{
    Fixture fx;
    Splash *s = showAbout();
    auto *dark = control<QLabel>(s, "Label1(0)");
    auto *white = control<QLabel>(s, "Label1(1)");
    QCOMPARE(white->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QVERIFY(dark->palette().color(QPalette::WindowText) != QColor(255, 255, 255));
    // The dark copy sits up and to the left of the white one.
    QCOMPARE(white->pos() - dark->pos(), Twips::point(30, 30));

    // Over the letters the white title is on top and has no tooltip of its own;
    // only the uncovered strip of the dark copy offers the tooltip.
    const Spot title = spot(s, "Label1(1)");
    QCOMPARE(under(s, title), white);
    QCOMPARE(white->toolTip(), QString());
    const Spot shadow = spot(s, "shadow");
    QCOMPARE(under(s, shadow), dark);
    QCOMPARE(dark->toolTip(), QStringLiteral("关于本软件..."));

    for (QWidget *w : {static_cast<QWidget *>(dark), static_cast<QWidget *>(white)})
        QVERIFY(!w->autoFillBackground()); // the blue of the frame shows between the letters
}

void TestAbout::pictureAndLinkPointerAreDrawn()
{
    Fixture fx;
    Splash *s = showAbout();
    auto *picture = control<QLabel>(s, "Image1");
    QVERIFY(!picture->pixmap().isNull());
    QCOMPARE(picture->pixmap().size(), QSize(32, 32));
    QVERIFY(picture->hasScaledContents()); // stretched over the whole box
    QCOMPARE(picture->size(), Twips::size(1500, 1080));

    for (const char *line : {"Label2", "Label3"}) {
        const QCursor hand = control(s, line)->cursor();
        QCOMPARE(hand.shape(), Qt::BitmapCursor);
        QVERIFY(!hand.pixmap().isNull() || !hand.bitmap().isNull());
        QCOMPARE(hand.hotSpot(), QPoint(12, 9));
    }

    // The return button's face is the frame's blue itself, not a shade of it.
    auto *button = control<QPushButton>(s, "Command1(0)");
    const QImage face = button->grab().toImage();
    for (const QPoint p : {QPoint(6, face.height() / 2), QPoint(face.width() - 7, 6)})
        QCOMPARE(face.pixelColor(p), QColor(38, 153, 202));
}

void TestAbout::hoverFollowsThePointer_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<bool>("makerHovered");
    QTest::addColumn<bool>("authorHovered");

    QTest::newRow("maker line") << QStringList{"Label2"} << true << false;
    QTest::newRow("author line") << QStringList{"Label3"} << false << true;
    QTest::newRow("one line leaves the other") << QStringList{"Label2", "Label3"} << true << true;
    QTest::newRow("empty frame rests both")
        << QStringList{"Label2", "Label3", "frame"} << false << false;
    QTest::newRow("hover again after rest")
        << QStringList{"Label2", "frame", "Label2"} << true << false;
    for (const char *keeps : {"Label1(1)", "shadow", "Image1", "Label5", "Command1(0)", "margin"})
        QTest::addRow("over %s keeps both", keeps)
            << QStringList{"Label2", "Label3", QString::fromLatin1(keeps)} << true << true;
    QTest::newRow("over the button at rest") << QStringList{"Command1(0)"} << false << false;
}

void TestAbout::hoverFollowsThePointer()
{
    QFETCH(QStringList, path);
    QFETCH(bool, makerHovered);
    QFETCH(bool, authorHovered);

    Fixture fx;
    Splash *s = showAbout();
    for (const QString &name : path) {
        const Spot p = spot(s, name);
        QWidget *expected = name == "frame"    ? control(s, "Frame1")
                            : name == "margin" ? s
                            : name == "shadow" ? control(s, "Label1(0)")
                                               : control(s, name);
        QCOMPARE(under(s, p), expected);
        QVERIFY(pointAt(p.target, p.local));
    }
    QCOMPARE(lookOf(control(s, "Label2")), makerHovered ? kMakerHovered : kMakerAtRest);
    QCOMPARE(lookOf(control(s, "Label3")), authorHovered ? kAuthorHovered : kAuthorAtRest);
}

void TestAbout::linksOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QStringList>("opened");

    const QStringList home{"https://www.veltrane.example/"};
    const QStringList mail{"mailto:author@veltrane.example?subject=Veltrane"};
    QTest::newRow("maker line") << "Label2" << false << home;
    QTest::newRow("author line") << "Label3" << false << mail;
    QTest::newRow("double-click opens once") << "Label2" << true << home;
    for (const char *inert : {"Label1(0)", "Label1(1)", "Image1", "Label5", "Frame1"})
        QTest::addRow("%s opens nothing", inert)
            << QString::fromLatin1(inert) << false << QStringList();
}

void TestAbout::linksOpenTheirAddresses()
{
    QFETCH(QString, name);
    QFETCH(bool, doubleClick);
    QFETCH(QStringList, opened);

    Fixture fx;
    Opener opener;
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    Splash *s = showAbout();
    auto *target = control(s, name);
    QVERIFY(pointAt(target, target->rect().center()));
    const Look maker = lookOf(control(s, "Label2"));
    const Look author = lookOf(control(s, "Label3"));

    QTest::mouseClick(target, Qt::LeftButton);
    if (doubleClick) {
        QTest::mouseDClick(target, Qt::LeftButton);
        QTest::mouseRelease(target, Qt::LeftButton);
    }

    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(opener.addresses, opened);
    for (const QString &dir : opener.directories)
        QCOMPARE(QDir(dir).canonicalPath(),
                 QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    QCOMPARE(QDir(here).canonicalPath(), QDir(elsewhere.path()).canonicalPath());

    // The box stays open and as it was.
    QVERIFY(Forms::isLoaded<Splash>());
    QVERIFY(s->isVisible());
    QCOMPARE(lookOf(control(s, "Label2")), maker);
    QCOMPARE(lookOf(control(s, "Label3")), author);
}

void TestAbout::returnButtonUnloads_data()
{
    QTest::addColumn<int>("key"); // 0: a click on the button

    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("click") << 0;
}

void TestAbout::returnButtonUnloads()
{
    QFETCH(int, key);

    Fixture fx;
    Splash *s = showAbout();
    auto *button = control<QPushButton>(s, "Command1(0)");
    QCOMPARE(button->text(), QStringLiteral("返  回"));
    QCOMPARE(QApplication::focusWidget(), button);
    QPointer<Splash> box = s;
    if (key)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    else
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!Forms::isLoaded<Splash>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
