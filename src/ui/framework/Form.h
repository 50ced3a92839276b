#pragma once

#include <QWidget>

// A top-level window of the program. It exists from its load (the first
// reference through Forms) to its unload, which destroys it; the next
// reference builds it afresh from its design state.
class Form : public QWidget
{
    Q_OBJECT
public:
    enum class Frame { FixedSingle, FixedTool, None };

    // Outer position and outer width, in twips, held in single precision.
    float Left() const;
    float Top() const;
    float Width() const;
    void setLeft(float twips);
    void setTop(float twips);

    // Makes the window visible and active; a visible one is only activated.
    void showForm();
    // Makes the window the active one; its activation steps run.
    void activate();
    // Runs the unload steps and destroys the window. False when the window
    // refuses (an edit that cannot be written back); it then stays as it was.
    bool unload();
    // The window's unload has been accepted and its controls are going.
    bool isUnloading() const { return m_unloading; }

    // Runs once, right after construction, when the window is loaded.
    void runLoad();

    // Moves the window left and up as far as needed for its outer frame to lie
    // within the available area of its screen; a window larger than that area
    // keeps its top-left corner on it. For a window the window manager has not
    // framed yet, the frame of a framed window of the program stands in until
    // its own is known; the window is checked again then.
    void keepOnScreen();

signals:
    // The unload has been accepted; the window is deleted once the event loop runs.
    void unloading();
    // Hidden by the program rather than by the window system.
    void hiddenByProgram();

protected:
    Form(const char *name, Frame frame, int clientWidthTwips, int clientHeightTwips,
         const QString &caption);

    virtual void loadSteps() {}
    // Each time the window becomes the active window from within the program.
    virtual void activationSteps() {}
    // Asked before unloading; false keeps the window loaded.
    virtual bool queryUnload() { return true; }
    virtual void unloadSteps() {}

    // Centres the window's outer frame on the screen, keeping its top-left
    // corner on the screen; with centreWhenShown the first showing centres it
    // again, once the frame's size is known.
    void centreOnScreen();
    void setCentreWhenShown(bool centre) { m_centreWhenShown = centre; }
    // The window has been moved by keepOnScreen once it was on the screen.
    virtual void movedOntoScreen() {}
    // The window frame's margins; before the window manager has framed the
    // window, those of a framed window of the program.
    QMargins frameMarginsOrGuess() const;

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What to do once the window manager has framed the window.
    enum class OnFrame { Nothing, Centre, KeepOnScreen };
    void awaitFrame(OnFrame then);
    bool keepFrameOnScreen();

    bool m_unloading = false;
    bool m_centreWhenShown = false;
    bool m_keepOnScreenWhenShown = false;
    OnFrame m_onFrame = OnFrame::Nothing;
    static constexpr int kFrameWaitMs = 1000;
};
