#include "ui/about/Splash.h"

#include "ui/framework/Controls.h"
#include "ui/framework/Events.h"
#include "ui/framework/Fonts.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Resources.h"
#include "ui/framework/Shell.h"
#include "ui/framework/mdlMain.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

VELTRANE_FORM_ACCESSOR(Splash)

namespace {

const QString kHomePage = QStringLiteral("https://www.veltrane.example/");
const QString kAuthorMail = QStringLiteral("author@veltrane.example");

const QColor kFrameBlue(38, 153, 202);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

QColor buttonText()
{
    return QApplication::palette().color(QPalette::ButtonText);
}

void setLook(QLabel *label, const QColor &color, bool emphasised)
{
    Controls::setEmphasis(label, color, emphasised);
    // The lines size themselves to their text; italics run wider.
    label->adjustSize();
}

// A click as users know it: press and release of the left button on the same
// label. The second press of a double-click does not count again, so a quick
// double-click opens one browser tab or mail, not two.
void onClick(QLabel *label, std::function<void()> action)
{
    auto armed = std::make_shared<bool>(false);
    Events::on(label, QEvent::MouseButtonPress, [armed](QEvent *e) {
        *armed = static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
    });
    Events::on(label, QEvent::MouseButtonDblClick, [armed](QEvent *) { *armed = false; });
    Events::on(label, QEvent::MouseButtonRelease, [label, armed, action](QEvent *e) {
        auto *me = static_cast<QMouseEvent *>(e);
        const bool click = *armed && me->button() == Qt::LeftButton &&
                           label->rect().contains(me->position().toPoint());
        *armed = false;
        if (click)
            action();
    });
}

} // namespace

Splash::Splash() : Form("Splash", Frame::None, 6465, 2955, QString())
{
    createControls();
    connectEvents();
}

void Splash::createControls()
{
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    // Its top edge lies above the window's, so only the left, right and bottom
    // margins show the window's own background.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    QPalette blue = Frame1->palette();
    blue.setColor(QPalette::Window, kFrameBlue);
    Frame1->setPalette(blue);
    Frame1->setAutoFillBackground(true);
    Controls::place(Frame1, 30, -60, 6405, 2985);

    // The dark copy first, so that the white title lies above it and leaves it
    // showing as a shadow along the upper and left edges of the letters.
    Label1[0] = Controls::label(Frame1, Controls::indexed("Label1", 0), QStringLiteral("Veltrane"),
                                420, 300);
    Label1[1] = Controls::label(Frame1, Controls::indexed("Label1", 1), QStringLiteral("Veltrane"),
                                450, 330);
    for (QLabel *l : Label1)
        l->setFont(Controls::kai(24));
    Controls::setTextColor(Label1[0], buttonText());
    Controls::setTextColor(Label1[1], QColor(255, 255, 255));
    for (QLabel *l : Label1)
        l->adjustSize();
    Label1[0]->setToolTip(QStringLiteral("关于本软件..."));
    Label1[1]->raise();

    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Resources::appPicture());
    Image1->setScaledContents(true); // stretched: the box's proportions win
    Controls::place(Image1, 270, 960, 1500, 1080);

    Label5 = Controls::label(Frame1, QStringLiteral("Label5"),
                             QStringLiteral("Version " VELTRANE_VERSION), 2130, 1260);
    QFont times(Fonts::families(Fonts::Times));
    times.setPointSize(24);
    times.setBold(true);
    Label5->setFont(times);
    Controls::setTextColor(Label5, buttonText());
    Label5->adjustSize();

    Command1 = Controls::button(Frame1, Controls::indexed("Command1", 0), QStringLiteral("返  回"),
                                4800, 1050, 1425, 435);
    // A graphical button: a flat face in exactly the frame's blue, raised by its
    // border (the style's gradient would lighten the face).
    const QString light = QStringLiteral("#ffffff"), shadow = kFrameBlue.darker(220).name();
    Command1->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 2px solid;"
                                           " border-color: %2 %3 %3 %2; }"
                                           "QPushButton:pressed { border-color: %3 %2 %2 %3; }")
                                .arg(kFrameBlue.name(), light, shadow));
    // The only control that takes the focus, so Enter and Space press it too.
    Command1->setAutoDefault(true);
    Command1->setFocus();
    Controls::setCancelButton(this, Command1);

    Label2 = Controls::label(Frame1, QStringLiteral("Label2"),
                             QStringLiteral("维川软件工作室 开发制作 2026年12月"), 1050, 2340);
    Label2->setFont(Controls::song(10.5));
    Label2->setToolTip(QStringLiteral("欢迎访问维川软件主页：%1").arg(kHomePage));

    Label3 = Controls::label(Frame1, QStringLiteral("Label3"),
                             QStringLiteral("设计：苏砚秋  版权所有"), 240, 2655);
    Label3->setToolTip(QStringLiteral("欢迎来信与作者联系：%1").arg(kAuthorMail));

    for (QLabel *l : {Label2, Label3})
        l->setCursor(Resources::handCursor());
    // Every creation starts with both lines at rest.
    setLook(Label2, kBlue, false);
    setLook(Label3, buttonText(), false);
}

void Splash::connectEvents()
{
    for (QWidget *w : {static_cast<QWidget *>(Frame1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Label3)})
        w->setMouseTracking(true);
    // A movement over a control belongs to that control alone: the frame must not
    // see it a second time, or hovering a line would clear it straight away.
    for (QWidget *child : Frame1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setAttribute(Qt::WA_NoMousePropagation);

    Events::on(Label2, QEvent::MouseMove, [this](QEvent *) { hoverMakerLine(); });
    Events::on(Label3, QEvent::MouseMove, [this](QEvent *) { hoverAuthorLine(); });
    Events::on(Frame1, QEvent::MouseMove, [this](QEvent *) { restLines(); });

    onClick(Label2, [] { Shell::openAddress(kHomePage); });
    onClick(Label3, [] {
        Shell::openAddress(QStringLiteral("mailto:%1?subject=Veltrane").arg(kAuthorMail));
    });

    connect(Command1, &QPushButton::clicked, this, [this] { unload(); });
}

void Splash::hoverMakerLine()
{
    setLook(Label2, kBlack, true);
}

void Splash::hoverAuthorLine()
{
    setLook(Label3, kBlue, true);
}

void Splash::restLines()
{
    setLook(Label3, kBlack, false);
    setLook(Label2, kBlue, false);
}

void Splash::loadSteps()
{
    MakeTopmost(this);
    centreOnScreen();
    setCentreWhenShown(true);
}
