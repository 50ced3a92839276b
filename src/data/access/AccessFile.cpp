#include "data/access/AccessFile.h"

#include <QByteArray>
#include <QFile>

namespace AccessFile {

Format format(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Format::None;
    // The first page begins with a page type of 0, the signature, and the
    // version byte at 0x14.
    const QByteArray head = file.read(0x15);
    if (head.size() < 0x15 || !head.startsWith(QByteArrayView("\x00\x01\x00\x00", 4)))
        return Format::None;
    const QByteArray signature = head.mid(4, 16);
    if (signature == QByteArrayView("Standard ACE DB\0", 16))
        return Format::Ace;
    if (signature != QByteArrayView("Standard Jet DB\0", 16))
        return Format::None;
    switch (head[0x14]) {
    case 0:
        return Format::Jet3;
    case 1:
        return Format::Jet4;
    default:
        return Format::Ace;
    }
}

} // namespace AccessFile
