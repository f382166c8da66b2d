#pragma once
// Runs VorpTool as a child process and kills it (SIGKILL on Unix, TerminateProcess on Windows) at
// a chosen moment: when a line of its output contains a marker, or after some milliseconds. For
// the tests of what a killed run leaves behind.
#include "tool/demo.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace glimra::test {

inline QString vorpToolProgram()
{
#ifdef Q_OS_WIN
    return programFile(QStringLiteral("VorpTool.exe"));
#else
    return programFile(QStringLiteral("VorpTool"));
#endif
}

struct ChildRun {
    bool started = false;
    bool killed = false; // false: it ended by itself before the moment came
    int exitCode = -1;
    QString output;
};

// marker: kill when a line of standard output contains it; empty: kill after `ms` milliseconds.
inline ChildRun runVorpToolAndKill(const QStringList &arguments, const QString &marker, int ms = 0)
{
    ChildRun r;
    QProcess p;
    p.setProgram(vorpToolProgram());
    p.setArguments(arguments);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    r.started = p.waitForStarted(10000);
    if (!r.started)
        return r;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    bool hit = false;
    while (!hit && p.state() == QProcess::Running) {
        if (marker.isEmpty()) {
            const qint64 left = ms - clock.elapsed();
            if (left <= 0 || !p.waitForFinished(int(left)))
                hit = p.state() == QProcess::Running;
            continue;
        }
        if (!p.waitForReadyRead(20))
            continue;
        pending += p.readAllStandardOutput();
        qsizetype nl;
        while (!hit && (nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            r.output += line + QLatin1Char('\n');
            hit = line.contains(marker);
        }
    }
    if (hit && p.state() == QProcess::Running) {
        p.kill();
        r.killed = true;
    }
    p.waitForFinished(30000);
    r.output += QString::fromUtf8(pending + p.readAllStandardOutput());
    r.exitCode = r.killed ? -1 : p.exitCode();
    return r;
}

} // namespace glimra::test
