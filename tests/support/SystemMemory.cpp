#include "support/SystemMemory.h"

#include <QFile>
#include <QList>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VELTRANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace SystemMemory {

namespace {
#if defined(__linux__)
rlimit g_saved{};
bool g_limited = false;
#endif
} // namespace

long statusKiB(const char *field)
{
#if defined(__linux__)
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
#else
    (void)field;
#endif
    return -1;
}

bool canLimitAddressSpace()
{
#if defined(__linux__) && !defined(VELTRANE_ADDRESS_SANITIZER)
    return true;
#else
    return false;
#endif
}

bool limitAddressSpace(qint64 bytes)
{
#if defined(__linux__) && !defined(VELTRANE_ADDRESS_SANITIZER)
    if (getrlimit(RLIMIT_AS, &g_saved) != 0)
        return false;
    rlimit tight = g_saved;
    tight.rlim_cur = rlim_t(bytes);
    g_limited = setrlimit(RLIMIT_AS, &tight) == 0;
    return g_limited;
#else
    (void)bytes;
    return false;
#endif
}

void restoreAddressSpace()
{
#if defined(__linux__)
    if (g_limited)
        setrlimit(RLIMIT_AS, &g_saved);
    g_limited = false;
#endif
}

} // namespace SystemMemory
