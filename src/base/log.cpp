#include "base/log.h"

#include "base/folders.h"
#include "base/text.h"

#include <QFile>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unistd.h>

// Lines are written under one mutex by whichever thread logs. A hand-over to the UI thread
// with a wait (the original design) deadlocks as soon as the UI thread itself waits on the
// logging thread (a disconnect joining its connection threads); the mutex is held only for
// the masking and one file write and no other lock is ever taken inside it, so it cannot.
namespace {

struct LogState {
    std::mutex lock;
    std::unique_ptr<QFile> file;
    QString path;
    qint64 maxBytes = kDefaultMaxLogBytes;
    QStringList secrets;
};

LogState& state()
{
    static LogState s;
    return s;
}

QString maskSecrets(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets)
        text.replace(s, QStringLiteral("***"));
    return text;
}

std::unique_ptr<QFile> openForAppend(const QString& path)
{
    // Only a regular file: a FIFO there would hold the start (or any logging thread) for ever.
    const int fd = OpenRegularFileForAppend(path);
    if (fd < 0)
        return nullptr;
    auto f = std::make_unique<QFile>();
    if (!f->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    if (f->size() == 0) {
        f->write("\xEF\xBB\xBF");
        f->flush();
    }
    return f;
}

QString rotatedName(const QString& path, int n)
{
    return path + QLatin1Char('.') + QString::number(n);
}

// Under the lock: the full file becomes "log.txt.1", older ones move up, the oldest goes.
void rotate(LogState& st)
{
    st.file->close();
    st.file.reset();
    QFile::remove(rotatedName(st.path, kKeptLogFiles));
    for (int n = kKeptLogFiles - 1; n >= 1; --n)
        QFile::rename(rotatedName(st.path, n), rotatedName(st.path, n + 1));
    QFile::rename(st.path, rotatedName(st.path, 1));
    st.file = openForAppend(st.path);
}

} // namespace

void OpenLogFile(const QString& path)
{
    auto f = openForAppend(path);
    if (!f)
        return;
    LogState& st = state();
    std::lock_guard g(st.lock);
    st.file = std::move(f);
    st.path = path;
}

void SetLogFileLimit(qint64 maxBytes)
{
    LogState& st = state();
    std::lock_guard g(st.lock);
    st.maxBytes = maxBytes > 0 ? maxBytes : kDefaultMaxLogBytes;
}

void CloseLogFile()
{
    LogState& st = state();
    std::unique_ptr<QFile> f;
    {
        std::lock_guard g(st.lock);
        f = std::move(st.file);
    }
    if (f)
        f->close();
}

void Log(const QString& text)
{
    LogState& st = state();
    std::lock_guard g(st.lock);
    if (!st.file)
        return;
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ")
        + maskSecrets(text, st.secrets) + QStringLiteral("\r\n");
    st.file->write(line.toUtf8());
    st.file->flush();
    if (st.file->size() >= st.maxBytes)
        rotate(st);
}

QStringList TLogOnChange::take(const QString& line)
{
    if (line == last_) {
        ++repeats_;
        return {};
    }
    QStringList out;
    if (repeats_ > 0)
        // Quoted, since other lines may have been written in between.
        out << QStringLiteral("(\"%1\" came %2 more times)").arg(last_, QString::number(repeats_));
    out << line;
    last_ = line;
    repeats_ = 0;
    return out;
}

void RegisterLogSecret(const QString& secret)
{
    if (secret.size() < 4)
        return;
    LogState& st = state();
    std::lock_guard g(st.lock);
    // Also the form-encoded spelling: secrets travel in form bodies that get logged.
    for (const QString& s : {secret, URLEncodeForm(secret)}) {
        if (!st.secrets.contains(s))
            st.secrets.append(s);
    }
    // Longest first, so a secret that contains another is masked whole.
    std::sort(st.secrets.begin(), st.secrets.end(),
        [](const QString& a, const QString& b) { return a.size() > b.size(); });
}
