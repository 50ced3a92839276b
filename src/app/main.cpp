#include "ui/common/Application.h"
#include "ui/common/Forms.h"
#include "ui/lookup/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::setUp();
    Forms::frmMain()->showForm();
    return app.exec();
}
