#include "ui/lookup/WindowSizes.h"

#include <QSettings>

#include <memory>

namespace {

QString g_fileForTesting;

// A file of the program's own on every system (no registry on Windows).
std::unique_ptr<QSettings> settings()
{
    if (!g_fileForTesting.isEmpty())
        return std::make_unique<QSettings>(g_fileForTesting, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Veltrane"), QStringLiteral("Veltrane"));
}

QString key(const QString &window)
{
    return window + QStringLiteral("/size");
}

} // namespace

QSize WindowSizes::remembered(const QString &window)
{
    const QSize twips = settings()->value(key(window)).toSize();
    return twips.width() > 0 && twips.height() > 0 ? twips : QSize();
}

void WindowSizes::remember(const QString &window, QSize twips)
{
    settings()->setValue(key(window), twips);
}

void WindowSizes::setFileForTesting(const QString &path)
{
    g_fileForTesting = path;
}
