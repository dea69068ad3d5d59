#pragma once
// The log file "log.txt": safe from any thread, written by the UI thread.
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The file is rotated by size: once it reaches the limit it becomes "log.txt.1" (the older ones
// "log.txt.2" and "log.txt.3", the oldest is dropped) and a new file starts.
inline constexpr qint64 kDefaultMaxLogBytes = 2 * 1024 * 1024;
inline constexpr int kKeptLogFiles = 3;
void OpenLogFile(const QString& path);
void CloseLogFile();
// The size at which the file is rotated (tests); 0 or less: the default.
void SetLogFileLimit(qint64 maxBytes);
// Appends "time - text" CR LF; nothing happens while no log file is open.
void Log(const QString& text);

// A line that comes again and again (a retry failing the same way every 2 s) is written once:
// the repeats are counted and told before the next different line.
class TLogOnChange {
public:
    // The lines to write for this one: none for a repeat, else the count of the repeats before
    // (when any) and the line itself.
    QStringList take(const QString& line);
    const QString& last() const { return last_; }

private:
    QString last_;
    int repeats_ = 0;
};

// Secrets (passwords, shared keys, app tokens, relay hashes) never reach the log: every
// registered text is masked in each line. Empty texts and texts under 4 characters are ignored.
void RegisterLogSecret(const QString& secret);
