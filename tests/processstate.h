#pragma once
// What a running program is doing, read from /proc: tests wait on it instead of sleeping.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <csignal>

/// The signals the process catches, from the SigCgt line of /proc/<pid>/status.
inline quint64 caughtSignals(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

/// True once the process has its SIGTERM handler, so the signal no longer kills it outright.
inline bool catchesTerm(qint64 pid) {
    return (caughtSignals(pid) & (quint64(1) << (SIGTERM - 1))) != 0;
}
