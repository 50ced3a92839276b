#include "ui/common/mdlMain.h"

#include "ui/common/Form.h"
#include "ui/common/Forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

QString strSQL;
bool blnTypeListOpen = false;

namespace {
QString g_appDirOverride;
}

void MakeTopmost(QWidget *window)
{
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible) // changing a window's flags hides it
        window->show();
}

void PlaceBesideMain(Form *window)
{
    Form *main = Forms::byName("frmMain");
    // Positions are held in single precision; the sums are formed in double.
    window->setTop(float(double(main->Top()) + 345.0));
    window->setLeft(float(double(main->Left()) + 345.0));
    // With the main window near an edge of the screen, or the screen small or
    // scaled up, the offset alone would put part of the window out of reach.
    window->keepOnScreen();
}

QString DatabasePath()
{
    QString dir = g_appDirOverride.isEmpty() ? QCoreApplication::applicationDirPath() : g_appDirOverride;
    if (dir.endsWith('/') && dir.size() > 1)
        dir.chop(1);
    return dir + (dir.endsWith('/') ? "Main.mdb" : "/Main.mdb");
}

void setApplicationDirForTesting(const QString &dir)
{
    g_appDirOverride = dir;
}
