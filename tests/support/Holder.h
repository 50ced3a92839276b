#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>

// What another program, the helper dbprobe, can do with the database now:
// its exit code, 0 when it could read ("read") or write ("write") the file,
// 3 when the file was held; -1 when it did not end.
inline int probe(const QString &mode, const QString &path)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/dbprobe", {mode, path});
    if (!p.waitForFinished(10000))
        return -1;
    return p.exitCode();
}

// Another program holding the database inside a transaction of its own: the
// helper dbprobe, until it is released or the holder goes.
struct Holder
{
    QProcess process;
    ~Holder() { release(); }
    // True once the other program holds the file.
    bool hold(const QString &path)
    {
        process.start(QCoreApplication::applicationDirPath() + "/dbprobe", {"hold", path});
        return process.waitForReadyRead(5000) && process.readLine().trimmed() == "locked";
    }
    // True when the other program let the file go and ended by itself.
    bool release()
    {
        if (process.state() == QProcess::NotRunning)
            return true;
        process.write("done\n");
        process.closeWriteChannel();
        if (process.waitForFinished(5000))
            return true;
        process.kill();
        process.waitForFinished();
        return false;
    }
};
