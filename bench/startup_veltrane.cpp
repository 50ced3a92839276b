// Start-up of the program: what main() does, and a report after the main
// window's first paint.
#include "FirstPaint.h"

#include "ui/common/Application.h"
#include "ui/common/Forms.h"
#include "ui/lookup/IdleWork.h"
#include "ui/lookup/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::setUp();
    frmMain::setAsMainWindow();
    frmMain *main = Forms::frmMain();
    IdleWork::start(main);
    FirstPaintReporter reporter;
    main->installEventFilter(&reporter);
    main->showForm();
    return app.exec();
}
