#pragma once

#include <QtGlobal>

// What the memory checks ask of the operating system: Linux alone answers.
namespace SystemMemory {

// A field of the process's status in KiB ("VmRSS:", "VmSize:"); -1 where the
// system does not tell.
long statusKiB(const char *field);
inline long residentKiB()
{
    return statusKiB("VmRSS:");
}

// Limits the process's address space to bytes until restore(). False where
// no limit can be set: off Linux, and under AddressSanitizer, which reserves
// terabytes of address space for itself.
bool canLimitAddressSpace();
bool limitAddressSpace(qint64 bytes);
void restoreAddressSpace();

} // namespace SystemMemory
