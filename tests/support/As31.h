#pragma once

#include <QList>
#include <QString>
#include <QTest>

// as31 and the simulator s51 are Linux programs: a check that runs them skips
// in the Windows build of its suite, and the Linux build runs it.
#if defined(Q_OS_WIN)
#define SKIP_WITHOUT_8051_TOOLS()                                                                  \
    QSKIP("as31 and s51 are Linux programs: the Linux build of this suite runs this check")
#else
#define SKIP_WITHOUT_8051_TOOLS()                                                                  \
    do {                                                                                           \
    } while (false)
#endif

// The 8051 assembler as31, which the instruction tests take as the authority
// on what a form assembles to.
namespace As31 {

inline constexpr const char *kMissing =
    "as31 (Debian package as31) is not installed; ./dev.sh installs it";

// The program's path, or an empty string when it is not installed.
QString program();

inline constexpr const char *kSimulatorMissing =
    "s51 (Debian package sdcc-ucsim) is not installed; ./dev.sh installs it";
// The 8051 simulator s51: its path, or an empty string when it is not installed.
QString simulator();

struct Outcome
{
    QString error;        // empty when the source was assembled
    bool refused = false; // as31 ran to the end and refused the source
    QList<int> badLines;  // the source lines it named when it refused
};

// Writes <source> to <asmPath> and assembles it into <outPath> in <format>
// ("byte" or "hex"), in the folder of <asmPath>.
Outcome assemble(const QString &program, const QString &asmPath, const QString &source,
                 const char *format, const QString &outPath, int timeoutMs);

} // namespace As31
