/*
 * Drives the demo device through its write and read calls and checks what it pushes and answers. A
 * write stores its value in a numbered slot at once and queues a status line, which goes out only
 * when the manual clock advances, so the tests call waitPushes() or drain() before they look at
 * pushed. Reads are answered inside the call and need no time to pass. The tables of write cases
 * build a new device per case, because slot values and recorded lines outlast a write.
 */
#include "base/clock.h"
#include "controller/democontroller.h"
#include "controller/demoscenes.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

// A demo device with its pushes, reads and answers recorded.
struct DeviceFixture {
    // Declared before device, so the manual clock is in place before the device is built and
    // outlives it.
    TManualClockScope clock; // the device pushes on the program's clock
    TDemoController device;
    QStringList pushed;
    struct Read {
        QObject* sender;
        QString group, value;
        int tag;
    };
    QList<Read> reads;
    QObject cell;

    DeviceFixture()
    {
        device.locale = QLocale::c();
        device.onStatusData = [this](const QString& s) { pushed << s; };
        device.onValueRead = [this](QObject* sender, const QString& g, const QString& v, int tag) {
            reads.append({sender, g, v, tag});
        };
    }
    // The device's time passes until n lines were pushed, a minute at most.
    bool waitPushes(int n)
    {
        // 600 steps of 100 ms make 60 s. The loop stops at the first step that reaches n, so
        // further pushes may still be queued.
        for (int i = 0; i < 600 && pushed.size() < n; ++i)
            clock.advance(100);
        return pushed.size() >= n;
    }
    // The device's time passes until every queued push went out.
    bool drain()
    {
        // Needs no expected count, so a test that compares the whole list afterwards also notices
        // surplus lines.
        for (int i = 0; i < 600 && device.pendingPushes() > 0; ++i)
            clock.advance(100);
        return device.pendingPushes() == 0;
    }
    void write(const char* value, const char* group, int demo = 1)
    {
        device.setDemoValue(
            QLatin1String(value), QLatin1String(group), QStringLiteral("1.001"), nullptr, demo);
    }
    QString read(const QString& group)
    {
        reads.clear();
        device.getDemoValue(group, &cell, 0, 1);
        return reads.isEmpty() ? QStringLiteral("<none>") : reads.front().value;
    }
};

QString line(int slot, const char* kind, const QString& value)
{
    // Kind and value are filled in by one arg() call, so a percent sign in the value is not taken
    // for a place marker. line(22, "I", "37") gives "S 22 I 37" and a line feed.
    return QStringLiteral("S %1 %2 %3\n").arg(slot).arg(QLatin1String(kind), value);
}

} // namespace

TEST(DemoDevice, WriteIsPushedLaterNotAtOnce)
{
    DeviceFixture f;
    f.device.setDemoValue(QStringLiteral("1"), QStringLiteral("0/0/8"), QStringLiteral("1.001"), nullptr, 1);
    EXPECT_TRUE(f.pushed.isEmpty()) << "the push waits for its timer";
    ASSERT_TRUE(f.waitPushes(1));
    EXPECT_EQ(f.pushed, QStringList {QStringLiteral("S 1 F 1\n")});
    EXPECT_EQ(f.read(QStringLiteral("1")), QStringLiteral("1"));
}

TEST(DemoDevice, GroupTableWritesPushTheirSlot)
{
    struct Case {
        const char* group;
        const char* value;
        QString expected;
    };
    const Case cases[] = {
        {"1/3/30", "37", line(22, "I", QStringLiteral("37"))},
        {"0/0/8", "55", line(1, "F", QStringLiteral("55"))},
        {"1/3/12", "12,5", line(68, "F", QStringLiteral("12,5"))}, // pushed as written
        {"5/0/3", "200", line(87, "I", QStringLiteral("200"))},
        {"2/1/12", "1", line(58, "I", QStringLiteral("1"))},
    };
    for (const Case& c : cases) {
        DeviceFixture f;
        f.device.setDemoValue(QLatin1String(c.value), QLatin1String(c.group), QString(), nullptr, 1);
        ASSERT_TRUE(f.waitPushes(1)) << c.group;
        EXPECT_EQ(f.pushed.front(), c.expected) << c.group;
    }
}

TEST(DemoDevice, SceneGroupCallsSceneOnlyWhereItExists)
{
    struct Case {
        const char* group;
        const char* value;
        int demo;
        QStringList expected;
    };
    // Slot 23 reports the scene number first, then the scene's parts follow. "3" on 3/1/0 becomes
    // 47 in demo 3; in demo 1 it stays 3, which is no scene, so slot 23 is pushed alone. In demo
    // 3, "20" on 0/0/0 becomes 23. Text that is no number pushes nothing.
    const Case cases[] = {
        // Demo 3 numbers its scene buttons differently: "3" stands for scene 47.
        {"3/1/0", "3", 3,
            {line(23, "I", "47"), line(3, "F", "40"), line(1, "F", "40"), line(9, "F", "0"),
                line(75, "I", "0")}},
        {"3/1/0", "3", 1, {line(23, "I", "3")}},
        {"0/0/0", "24", 2,
            {line(23, "I", "24"), line(3, "F", "50"), line(1, "F", "60"), line(9, "F", "80"),
                line(75, "I", "1")}},
        {"0/0/0", "20", 3,
            {line(23, "I", "23"), line(4, "F", "40"), line(2, "F", "50"), line(68, "F", "30"),
                line(22, "I", "0")}},
        {"0/0/0", "abc", 1, {}},
    };
    for (const Case& c : cases) {
        DeviceFixture f;
        f.write(c.value, c.group, c.demo);
        ASSERT_TRUE(f.drain());
        EXPECT_EQ(f.pushed, c.expected) << c.group << " " << c.value << " demo " << c.demo;
    }
}

TEST(DemoDevice, SpecialGroups)
{
    struct Case {
        const char* group;
        const char* value;
        int count;
        QStringList first; // leading lines checked
        QString last;
    };
    // On 4/0/3 the values 4 and 0 also set slot 67, to 12.0 or 19.0; 9 pushes slot 78 only. For
    // the long runs just the count, the leading lines and the last line are pinned, while the five
    // lines of 4/0/8 are covered completely.
    const Case cases[] = {
        {"4/0/3", "4", 2, {line(78, "I", "4"), line(67, "F", "12.0")}, line(67, "F", "12.0")},
        {"4/0/3", "0", 2, {line(78, "I", "0"), line(67, "F", "19.0")}, line(67, "F", "19.0")},
        {"4/0/3", "9", 1, {line(78, "I", "9")}, line(78, "I", "9")},
        {"4/0/3", "x", 0, {}, {}},
        {"4/0/2", "22.5", 1, {line(67, "F", "22.5")}, line(67, "F", "22.5")},
        {"4/0/7", "1", 33, {line(2, "F", "0"), line(4, "F", "0")}, line(78, "I", "3")},
        {"4/0/4", "1", 14, {line(2, "F", "0")}, line(78, "I", "3")},
        {"4/0/5", "1", 11, {line(1, "F", "0")}, line(78, "I", "3")},
        {"4/0/6", "1", 4, {line(14, "F", "0")}, line(38, "I", "0")},
        {"4/0/8", "1", 5, {line(4, "F", "50"), line(2, "F", "30"), line(1, "F", "30"), line(3, "F", "30")},
            line(78, "I", "1")},
        {"9/9/9", "1", 0, {}, {}},
    };
    for (const Case& c : cases) {
        DeviceFixture f;
        f.write(c.value, c.group);
        ASSERT_TRUE(f.drain());
        // Has to stop the test on a mismatch, because the loop below indexes pushed by the length
        // of first.
        ASSERT_EQ(f.pushed.size(), c.count) << c.group << " " << c.value;
        for (int n = 0; n < c.first.size(); ++n)
            EXPECT_EQ(f.pushed[n], c.first[n]) << c.group;
        if (c.count > 0) {
            EXPECT_EQ(f.pushed.back(), c.last) << c.group;
        }
    }
}

TEST(DemoDevice, IntegerSlotRefusesText)
{
    DeviceFixture f;
    f.write("37", "1/3/30");
    // Neither a fraction nor an empty string counts as an integer. Such a write queues no line and
    // leaves the stored 37 alone.
    f.write("3.5", "1/3/30");
    f.write("", "1/3/30");
    ASSERT_TRUE(f.drain());
    EXPECT_EQ(f.pushed, QStringList {line(22, "I", "37")});
    EXPECT_EQ(f.read(QStringLiteral("22")), QStringLiteral("37"));
}

TEST(DemoDevice, ReadsAnswerOnlySlotNumbers)
{
    DeviceFixture f;
    struct Case {
        const char* group;
        QString expected;
    };
    // Float slots print 15 significant digits, so the float nearest to 17.14 reads as
    // 17.1399993896484. Slots 0, 24 and 100 do answer, but with an empty string; 101, -1, a group
    // address and an empty name get no answer.
    const Case cases[] = {
        {"59", QStringLiteral("17.1399993896484")}, // single precision, read back as stored
        {"64", QStringLiteral("2.20000004768372")},
        {"60", QStringLiteral("9139")},
        {"88", QStringLiteral("101122")},
        {"85", QStringLiteral("140")},
        {"87", QStringLiteral("255")},
        {"24", QString()}, // a slot without type
        {"0", QString()},
        {"100", QString()},
        {"101", QStringLiteral("<none>")},
        {"-1", QStringLiteral("<none>")},
        {"3/1/0", QStringLiteral("<none>")},
        {"", QStringLiteral("<none>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.read(QLatin1String(c.group)), c.expected) << c.group;

    f.reads.clear();
    f.device.getDemoValue(QStringLiteral("59"), nullptr, 0, 1);
    EXPECT_TRUE(f.reads.isEmpty()) << "no sender, no answer";

    f.device.getDemoValue(QStringLiteral("85"), &f.cell, 7, 1);
    ASSERT_EQ(f.reads.size(), 1);
    EXPECT_EQ(f.reads.front().sender, &f.cell);
    EXPECT_EQ(f.reads.front().group, QStringLiteral("85"));
    EXPECT_EQ(f.reads.front().tag, 7);
}

TEST(DemoDevice, FloatReadsUseTheLocaleDecimalMark)
{
    DeviceFixture f;
    f.device.locale = QLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(f.read(QStringLiteral("59")), QStringLiteral("17,1399993896484"));
    EXPECT_EQ(f.read(QStringLiteral("61")), QStringLiteral("82452")) << "no digit grouping";
    f.device.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(f.read(QStringLiteral("65")), QStringLiteral("21.2999992370605"));

    // Unset, the locale in force at the time of the read counts.
    f.device.locale.reset();
    // A default-built QLocale copies the current default. setDefault() acts on the whole process,
    // so the old one is put back before the result is checked.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    const QString read = f.read(QStringLiteral("64"));
    QLocale::setDefault(saved);
    EXPECT_EQ(read, QStringLiteral("2,20000004768372"));
}

TEST(DemoDevice, FloatWritesAcceptEitherDecimalMark)
{
    DeviceFixture f;
    f.write("12,5", "1/3/12");
    EXPECT_EQ(f.read(QStringLiteral("68")), QStringLiteral("12.5"));
    // A float slot takes text it cannot parse as 0, where an integer slot keeps its old value.
    // Neither read waits for the push, since the write has already stored the value.
    f.write("nonsense", "1/3/12");
    EXPECT_EQ(f.read(QStringLiteral("68")), QStringLiteral("0"));
}

TEST(DemoDevice, StateLastsAcrossDemos)
{
    DeviceFixture f;
    f.write("70", "1/3/2", 1);
    // Written under demo 2 but read back under demo 1, which read() passes: the slots belong to
    // the device and not to a demo.
    f.write("1", "3/1/0", 2);
    EXPECT_EQ(f.read(QStringLiteral("4")), QStringLiteral("70"));
    EXPECT_EQ(f.read(QStringLiteral("23")), QStringLiteral("1"));
}
