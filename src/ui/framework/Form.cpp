#include "ui/framework/Form.h"

#include "ui/framework/ActivationTracker.h"
#include "ui/framework/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

Form::Form(const char *name, Frame frame, int clientWidthTwips, int clientHeightTwips,
           const QString &caption)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    Qt::WindowFlags flags;
    switch (frame) {
    case Frame::FixedSingle:
        flags =
            Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case Frame::FixedTool:
        flags =
            Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case Frame::None:
        flags = Qt::Tool | Qt::FramelessWindowHint;
        break;
    }
    setWindowFlags(flags);
    setFixedSize(Twips::size(clientWidthTwips, clientHeightTwips));
}

void Form::runLoad()
{
    loadSteps();
}

float Form::Left() const
{
    return float(Twips::fromPx(frameGeometry().x()));
}

float Form::Top() const
{
    return float(Twips::fromPx(frameGeometry().y()));
}

float Form::Width() const
{
    return float(Twips::fromPx(frameGeometry().width()));
}

void Form::setLeft(float twips)
{
    move(Twips::toPx(twips), frameGeometry().y());
}

void Form::setTop(float twips)
{
    move(frameGeometry().x(), Twips::toPx(twips));
}

void Form::showForm()
{
    // A window minimised through the window manager comes back when shown.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    activate();
}

void Form::activate()
{
    // The platform activates windows asynchronously, and not at all when the
    // window is already active; the program relies on the activation steps
    // having run by the time showing or activating returns.
    ActivationTracker::instance().request(this);
    raise();
    activateWindow();
    activationSteps();
}

bool Form::unload()
{
    return close();
}

bool Form::event(QEvent *event)
{
    if (m_onFrame != OnFrame::Nothing &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        frameGeometry().size() != geometry().size()) {
        const OnFrame then = m_onFrame;
        m_onFrame = OnFrame::Nothing;
        if (then == OnFrame::Centre)
            centreOnScreen();
        else if (keepFrameOnScreen())
            movedOntoScreen();
    }
    if (event->type() == QEvent::WindowActivate &&
        ActivationTracker::instance().takeActivation(this))
        activationSteps();
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    if (m_unloading || !queryUnload()) {
        event->ignore();
        return;
    }
    m_unloading = true;
    unloadSteps();
    emit unloading();
    event->accept();
    emit hiddenByProgram();
}

void Form::centreOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // Until the window manager has framed the window, the frame of a framed
    // window of the program stands in: centred on it, the window need not
    // move again once its own frame is known.
    QRect r(QPoint(), size().grownBy(frameMarginsOrGuess()));
    r.moveCenter(area.center());
    // A window larger than the screen keeps its title bar on it.
    move(std::max(r.left(), area.left()), std::max(r.top(), area.top()));
}

QMargins Form::frameMarginsOrGuess() const
{
    auto margins = [](const QWidget *w) {
        const QRect outer = w->frameGeometry(), inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    if (frameGeometry() != geometry() || (windowFlags() & Qt::FramelessWindowHint))
        return margins(this);
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != this && qobject_cast<const Form *>(other) && other->isVisible() &&
            other->frameGeometry() != other->geometry())
            return margins(other);
    return {};
}

bool Form::keepFrameOnScreen()
{
    const QMargins m = frameMarginsOrGuess();
    const QRect outer(pos(), size().grownBy(m));
    const QScreen *screen = QGuiApplication::screenAt(outer.topLeft());
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QPoint to(
        std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())),
        std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    if (to == outer.topLeft())
        return false;
    move(to);
    return true;
}

void Form::keepOnScreen()
{
    keepFrameOnScreen();
    if (isVisible())
        awaitFrame(OnFrame::KeepOnScreen);
    else
        m_keepOnScreenWhenShown = true;
}

void Form::awaitFrame(OnFrame then)
{
    // A window manager adds its frame only after the window is mapped: the
    // window is placed again once the frame's size is known, if it comes soon
    // (without a manager it never does).
    if (frameGeometry() != geometry())
        return;
    m_onFrame = then;
    QTimer::singleShot(kFrameWaitMs, this, [this] { m_onFrame = OnFrame::Nothing; });
}

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (m_centreWhenShown) {
        m_centreWhenShown = false;
        centreOnScreen();
        awaitFrame(OnFrame::Centre);
    } else if (m_keepOnScreenWhenShown) {
        m_keepOnScreenWhenShown = false;
        if (keepFrameOnScreen())
            movedOntoScreen();
        awaitFrame(OnFrame::KeepOnScreen);
    }
}

void Form::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit hiddenByProgram();
}
