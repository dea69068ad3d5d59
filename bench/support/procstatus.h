#pragma once
// The process's memory as the kernel counts it: a field of /proc/self/status in kB, and the
// reset of its peak (VmHWM), so a step's own peak can be read.
#include <QByteArray>
#include <QFile>

inline long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// False where the kernel does not allow it.
inline bool resetPeakMemory()
{
    QFile c(QStringLiteral("/proc/self/clear_refs"));
    return c.open(QIODevice::WriteOnly) && c.write("5") == 1;
}
