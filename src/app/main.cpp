#include "ui/common/Application.h"
#include "ui/common/Forms.h"
#include "ui/common/StartupUpdate.h"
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
    main->showForm();
    StartupUpdate::schedule(main);
    return app.exec();
}
