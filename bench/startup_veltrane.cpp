// Start-up of the program: what main() does, and a report after the main
// window's first paint.
#include "FirstPaint.h"

#include "app/Application.h"
#include "app/IdleWork.h"
#include "app/Startup.h"
#include "ui/framework/Forms.h"
#include "ui/lookup/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp();
    Startup::locateDatabase();
    frmMain::setAsMainWindow();
    frmMain *main = Forms::frmMain();
    IdleWork::start(main);
    FirstPaintReporter reporter;
    main->installEventFilter(&reporter);
    main->showForm();
    return app.exec();
}
