#include "ui/common/mdlMain.h"

#include "ui/common/Form.h"
#include "ui/common/Forms.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QWidget>

#include <optional>

QString strSQL;
bool blnTypeListOpen = false;

namespace {
QString g_appDirOverride;
QString g_userDirOverride;
std::optional<DatabaseLocation::Choice> g_location;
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

const DatabaseLocation::Choice &DatabaseLocationChoice()
{
    // Chosen once: the per-user copy is made at most once, and every view opens the same file.
    if (!g_location) {
        const QString dir =
            g_appDirOverride.isEmpty() ? QCoreApplication::applicationDirPath() : g_appDirOverride;
        const QString userDir =
            g_userDirOverride.isEmpty()
                ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                : g_userDirOverride;
        g_location = DatabaseLocation::choose(dir, userDir);
    }
    return *g_location;
}

QString DatabasePath()
{
    return DatabaseLocationChoice().path;
}

void setApplicationDirForTesting(const QString &dir, const QString &userDataDir)
{
    g_appDirOverride = dir;
    g_userDirOverride = userDataDir;
    g_location.reset();
}
