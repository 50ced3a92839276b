#include "ui/framework/mdlMain.h"

#include "ui/framework/Form.h"
#include "ui/framework/Forms.h"

#include <QWidget>

QString strSQL;
bool blnTypeListOpen = false;

namespace {
DatabaseLocation::Choice g_location;
} // namespace

void MakeTopmost(QWidget *window)
{
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible) // changing a window's flags hides it
        window->show();
}

void PlaceBesideMain(Form *window)
{
    const Form *main = Forms::mainWindow();
    if (!main)
        return;
    // Positions are held in single precision; the sums are formed in double.
    window->setTop(float(double(main->Top()) + 345.0));
    window->setLeft(float(double(main->Left()) + 345.0));
    // With the main window near an edge of the screen, or the screen small or
    // scaled up, the offset alone would put part of the window out of reach.
    window->keepOnScreen();
}

QString DatabasePath()
{
    return g_location.path;
}

const DatabaseLocation::Choice &databaseLocation()
{
    return g_location;
}

void setDatabaseLocation(const DatabaseLocation::Choice &location)
{
    g_location = location;
}
