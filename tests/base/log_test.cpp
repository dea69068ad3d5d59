/*
 * Checks the log functions by writing to a temporary file and reading it back as raw bytes. The
 * open log, its size limit and the registered secrets are shared by the whole process, so the
 * LogFile fixture closes the log after each test and the rotation test resets the limit. Logging
 * has an effect only between OpenLogFile and CloseLogFile, and it may come from several threads at
 * once.
 */
#include "base/log.h"

#include "base/uithread.h"
#include "support/testutil.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class LogFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + QStringLiteral("/log.txt");
    }
    // Runs even after a failed assertion, so an open log never reaches the next test. The file is
    // also closed before the temporary folder is deleted.
    void TearDown() override { CloseLogFile(); }
    // Opens the file separately from the logger, so it also works while the log is open. A file
    // that cannot be opened reads as empty.
    QByteArray content() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(LogFile, NothingBeforeOpenOrAfterClose)
{
    Log(QStringLiteral("too early"));
    EXPECT_FALSE(QFile::exists(path));
    OpenLogFile(path);
    Log(QStringLiteral("inside"));
    CloseLogFile();
    Log(QStringLiteral("too late"));
    // Lines logged before opening are dropped, not held back and written later.
    const QByteArray c = content();
    EXPECT_TRUE(c.contains("inside"));
    EXPECT_FALSE(c.contains("too early"));
    EXPECT_FALSE(c.contains("too late"));
}

TEST_F(LogFile, NewFileStartsWithMarkAndLinesAreTimedUtf8CrLf)
{
    OpenLogFile(path);
    Log(QString::fromUtf8("Grüße"));
    const QByteArray c = content(); // flushed per line: readable while still open
    ASSERT_TRUE(c.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the UTF-8 mark, so the pattern can cover the entire content as
    // exactly one line.
    const QString text = QString::fromUtf8(c.mid(3));
    EXPECT_TRUE(
        QRegularExpression(QString::fromUtf8("^\\d\\d:\\d\\d:\\d\\d - Grüße\r\n$")).match(text).hasMatch())
        << text.toStdString();
}

TEST_F(LogFile, AppendsToAnExistingFileWithoutSecondMark)
{
    OpenLogFile(path);
    Log(QStringLiteral("one"));
    CloseLogFile();
    OpenLogFile(path);
    Log(QStringLiteral("two"));
    CloseLogFile();
    const QByteArray c = content();
    EXPECT_EQ(c.count("\xEF\xBB\xBF"), 1);
    EXPECT_LT(c.indexOf("one"), c.indexOf("two"));
}

TEST_F(LogFile, SecretsAreMaskedAlsoFormEncoded)
{
    RegisterLogSecret(QStringLiteral("s3cr&t pw"));
    RegisterLogSecret(QStringLiteral("abc")); // too short to mask safely
    OpenLogFile(path);
    Log(QStringLiteral("login with s3cr&t pw ok"));
    // In form encoding the ampersand becomes %26 and the space becomes a plus sign, so the masking
    // has to know this spelling of the secret too.
    Log(QStringLiteral("body password=s3cr%26t+pw&x=1"));
    Log(QStringLiteral("abc stays"));
    const QByteArray c = content();
    EXPECT_FALSE(c.contains("s3cr"));
    // One mask for each of the two lines; "abc" adds none.
    EXPECT_EQ(c.count("***"), 2);
    EXPECT_TRUE(c.contains("abc stays"));
}

TEST_F(LogFile, ManyThreadsWriteEveryLineWholeOnce)
{
    OpenLogFile(path);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < 50; ++i)
                Log(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        }));
        threads.back()->start();
    }
    Log(QStringLiteral("from ui"));
    for (auto& th : threads)
        ASSERT_TRUE(th->wait(10000));
    CloseLogFile();
    const QStringList lines
        = QString::fromUtf8(content().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Four threads with 50 lines each plus the one from this thread make 201. Two lines run
    // together or one torn apart would change the count.
    EXPECT_EQ(lines.size(), 201);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral(" - thread %1 line %2$").arg(t).arg(i)))
                          .size(),
                1);
}

// The UI thread waiting for a worker that logs must not hang (a disconnect joins its
// connection threads this way).
TEST_F(LogFile, UiThreadWaitingOnALoggingThreadDoesNotDeadlock)
{
    OpenLogFile(path);
    std::unique_ptr<QThread> worker(QThread::create([] { Log(QStringLiteral("worker while ui waits")); }));
    worker->start();
    // The time limit turns a deadlock into a failed check instead of a hanging test run.
    EXPECT_TRUE(worker->wait(5000)); // no event loop runs meanwhile
    EXPECT_TRUE(content().contains("worker while ui waits"));
}

TEST_F(LogFile, AFullFileIsRotatedAndOnlyAFewAreKept)
{
    SetLogFileLimit(4096);
    OpenLogFile(path);
    const QString line(100, QLatin1Char('x'));
    // A line takes at most 116 bytes: 11 for time and separator, 100 for the x's, up to 3 digits
    // and 2 for the line end. The margin of 130 below therefore allows a file to pass the limit by
    // one line.
    for (int i = 0; i < 1000; ++i)
        Log(line + QString::number(i));
    CloseLogFile();
    SetLogFileLimit(0);
    qint64 total = 0;
    // Goes one number past the last kept file to prove that nothing older is left behind.
    for (int n = 0; n <= kKeptLogFiles + 1; ++n) {
        const QString name = n == 0 ? path : path + QLatin1Char('.') + QString::number(n);
        SCOPED_TRACE(name.toStdString());
        if (n == kKeptLogFiles + 1) {
            EXPECT_FALSE(QFile::exists(name));
            continue;
        }
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray c = f.readAll();
        EXPECT_TRUE(c.startsWith("\xEF\xBB\xBF")); // each file a whole log of its own
        EXPECT_LE(c.size(), 4096 + 130);
        total += c.size();
    }
    EXPECT_LE(total, (kKeptLogFiles + 1) * (4096 + 130));
    // Oldest to newest, the kept files hold the last lines without a gap.
    QList<int> numbers;
    // The highest number is the oldest file and the plain path the newest, so counting down reads
    // the lines in the order they were written.
    for (int n = kKeptLogFiles; n >= 0; --n) {
        QFile f(n == 0 ? path : path + QLatin1Char('.') + QString::number(n));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Splitting at the line feed leaves a carriage return behind the number, which trimmed
        // removes before the conversion.
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.contains('x'))
                numbers << l.mid(l.lastIndexOf('x') + 1).trimmed().toInt();
    }
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_EQ(numbers.last(), 999);
    for (int i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
}

} // namespace
