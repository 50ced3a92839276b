#include "support/As31.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace As31 {

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("as31"));
}

QString simulator()
{
    return QStandardPaths::findExecutable(QStringLiteral("s51"));
}

Outcome assemble(const QString &program, const QString &asmPath, const QString &source,
                 const char *format, const QString &outPath, int timeoutMs)
{
    Outcome out;
    QFile f(asmPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(source.toLatin1()) < 0) {
        out.error = QStringLiteral("cannot write ") + asmPath;
        return out;
    }
    f.close();
    QProcess p;
    p.setWorkingDirectory(QFileInfo(asmPath).absolutePath());
    p.start(program, {QStringLiteral("-F") + QLatin1String(format), QStringLiteral("-O") + outPath,
                      asmPath});
    if (!p.waitForFinished(timeoutMs)) {
        out.error = QStringLiteral("as31 did not run to the end: ") + p.errorString();
        return out;
    }
    const QString diagnostics = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out.refused = true;
        out.error = QStringLiteral("as31 rejected the generated source:\n") + diagnostics;
        const QRegularExpression lineRe(QStringLiteral("line (\\d+)"));
        for (auto it = lineRe.globalMatch(diagnostics); it.hasNext();)
            out.badLines << it.next().captured(1).toInt();
    }
    return out;
}

} // namespace As31
