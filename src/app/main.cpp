#include "app/Application.h"
#include "app/IdleWork.h"
#include "app/Startup.h"
#include "data/access/AccessReader.h"
#include "ui/framework/Forms.h"
#include "ui/lookup/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The program started by itself to read an Access file, away from the windows.
    if (AccessReader::isServeCall(argc, argv))
        return AccessReader::serve(argc, argv);
    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp();
    const DatabaseLocation::Choice location = Startup::locateDatabase();
    frmMain::setAsMainWindow();
    frmMain *main = Forms::frmMain();
    IdleWork::start(main);
    main->showForm();
    Startup::schedule(main, location);
    return app.exec();
}
