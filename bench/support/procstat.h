#pragma once
// The processes of the machine as /proc tells them, for benchmarks that count what a program
// started.
#include <QDir>
#include <QFile>
#include <QHash>

// Every process's parent, by process id.
inline QHash<int, int> ProcessParents()
{
    QHash<int, int> parent;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the fields after the last ')'.
        const QByteArray stat = f.readAll();
        parent.insert(pid, stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt());
    }
    return parent;
}
