/*
 * Checks the alert list's file format and the overlay that displays alerts. One builder makes the
 * expected list in memory, and the cache tests compare it with stored fixture files in both
 * directions, writing and reading, then try unsupported, missing and cut-off input. The overlay
 * tests first check the box layout as plain arithmetic, then drive a real widget through a message
 * with a picture, the picture's arrival, a plain message and the OK click, where each step starts
 * from the state the last one left.
 */
#include "base/folders.h"
#include "base/languages.h"
#include "base/typedvalue.h"
#include "model/alerts.h"
#include "pages/alertframe.h"

#include "support/testutil.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TzarvoAlert> alert(int id, const QString& name, const QString& message, int page,
    const QString& action, const QString& sound, int maxEvery)
{
    auto a = std::make_unique<TzarvoAlert>();
    a->ServiceID = id;
    a->Name = name;
    a->Message = message;
    a->gotoPage = page;
    a->Action = action;
    a->Sound = sound;
    a->maxEvery = maxEvery;
    return a;
}

// The definitions the Free Pascal fixture program writes.
TzarvoAlerts fixtureAlerts(bool old)
{
    // With old set, opt1 is 3 and each maxEvery is -1, the values expected after loading the
    // old-format file. ID 7 occurs twice on purpose, and 300 and 1040 are too large for one byte,
    // so changing these values weakens the tests below.
    TzarvoAlerts l;
    l.opt1 = old ? 3 : 0;
    l.alerts.push_back(alert(7, QString::fromUtf8("T\xc3\xbcr"), QStringLiteral("Door [x] at [t]"), 3,
        QStringLiteral("cam=1"), QStringLiteral("bell"), old ? -1 : 2));
    l.alerts.push_back(alert(1040, QStringLiteral("Alarm"), QStringLiteral("-"), -1, {}, {}, -1));
    l.alerts.push_back(alert(
        7, QStringLiteral("Second"), QStringLiteral("."), 300, {}, QStringLiteral("gong"), old ? -1 : 9));
    return l;
}

QString fixture(const char* name)
{
    return testutil::fixturePath(QStringLiteral("typedvalue/") + QLatin1String(name));
}

} // namespace

TEST(AlertsCache, WriterMatchesFreePascalGolden)
{
    QByteArray golden;
    ASSERT_EQ(ReadTypedValueFile(fixture("alerts_v1.zcf"), golden), TCacheRead::Ok);
    // Comparing as hex keeps a mismatch readable in the test output.
    EXPECT_EQ(fixtureAlerts(false).SaveToBytes().toHex(), golden.toHex());
}

TEST(AlertsCache, ReadsVersionedAndOldRecords)
{
    for (bool old : {false, true}) {
        TzarvoAlerts l;
        QString error;
        // A failed load ends the test here, so alerts[0] below is not read from an empty list.
        ASSERT_TRUE(l.LoadFromFile(fixture(old ? "alerts_old.zcf" : "alerts_v1.zcf"), &error))
            << error.toStdString();
        EXPECT_TRUE(l.sameDefinitions(fixtureAlerts(old))) << old;
        // Loading leaves lastDone invalid: a freshly read alert carries no time of a previous run.
        EXPECT_FALSE(l.alerts[0]->lastDone.isValid());
    }
}

TEST(AlertsCache, UnsupportedVersionFails)
{
    TzarvoAlerts l;
    QString error;
    EXPECT_FALSE(l.LoadFromFile(fixture("alerts_v9.zcf"), &error));
    EXPECT_EQ(error, QStringLiteral("unsupported version"));
}

TEST(AlertsCache, EmptyListAndFindFirst)
{
    TzarvoAlerts empty;
    EXPECT_EQ(empty.SaveToBytes().toHex(), "02000100"); // integer 0, start of list, end of list
    const TzarvoAlerts l = fixtureAlerts(false);
    // Two alerts share ID 7; the first in list order wins, so "Second" is not returned.
    EXPECT_EQ(l.FindAlert(7)->Name, QString::fromUtf8("T\xc3\xbcr"));
    EXPECT_EQ(l.FindAlert(1040)->Message, QStringLiteral("-"));
    EXPECT_EQ(l.FindAlert(8), nullptr);
}

TEST(AlertsCache, RoundTripMissingAndTruncated)
{
    const QString path = AppDataFolder() + QStringLiteral("alerts.test.zcf");
    ASSERT_TRUE(fixtureAlerts(false).SaveToFile(path));
    TzarvoAlerts back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_TRUE(back.sameDefinitions(fixtureAlerts(false)));
    QFile::remove(path);
    TzarvoAlerts none;
    // A file that does not exist loads successfully as an empty list, unlike an unsupported
    // version, which returns false.
    EXPECT_TRUE(none.LoadFromFile(path));
    EXPECT_TRUE(none.alerts.empty());

    const QByteArray whole = fixtureAlerts(false).SaveToBytes();
    // Cuts the data at each length from 0 to one byte short of the whole; even empty input must
    // throw rather than yield a partial list.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        TzarvoAlerts partial;
        EXPECT_THROW(partial.LoadFromBytes(whole.left(n)), ZarvoReadError) << n;
    }
}

TEST(AlertsCache, RepeatLimits)
{
    // Codes 6 and 7 both give a day, while 0 and -1 give 0 seconds. -1 is also what alerts from
    // the old format carry.
    const std::pair<int, int> cases[]
        = {{1, 60}, {2, 300}, {3, 900}, {4, 3600}, {5, 10800}, {6, 86400}, {7, 86400}, {0, 0}, {-1, 0}};
    for (auto [code, seconds] : cases)
        EXPECT_EQ(AlertRepeatLimitSeconds(code), seconds) << code;
}

TEST(AlertOverlay, BoxGeometry)
{
    // The box is 80% of the window, at most 400x250, or 1000x800 with a picture, and at least
    // 150x100. For 100x50 that minimum exceeds the window, so centring gives (100 - 150) / 2 =
    // -25. The picture starts 5 pixels below the label and ends 85 above the box's bottom: 800 -
    // 75 - 85 = 640, and never less than 0.
    const struct {
        int w, h;
        bool image;
        const char* message;
        QRect box, label, imageArea;
    } cases[] = {
        {300, 200, false, "one", QRect(30, 20, 240, 160), QRect(20, 30, 200, 40), QRect(20, 75, 200, 0)},
        {2000, 1500, false, "", QRect(800, 625, 400, 250), QRect(20, 30, 360, 40), QRect(20, 75, 360, 90)},
        {2000, 1500, true, "", QRect(500, 350, 1000, 800), QRect(20, 30, 960, 40), QRect(20, 75, 960, 640)},
        // Three lines: a label of 80 pixels and the picture 115 pixels down the box.
        {1000, 1000, true, "a\nb\nc", QRect(100, 100, 800, 800), QRect(20, 30, 760, 80),
            QRect(20, 115, 760, 600)},
        {100, 50, false, "", QRect(-25, -25, 150, 100), QRect(20, 30, 110, 40), QRect(20, 75, 110, 0)},
    };
    for (const auto& c : cases) {
        const TAlertGeometry g = AlertFrameGeometry(c.w, c.h, c.image, QString::fromLatin1(c.message));
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(g.box, c.box);
        EXPECT_EQ(g.label, c.label);
        EXPECT_EQ(g.image, c.imageArea);
        EXPECT_EQ(g.okButton, QRect(c.box.width() / 2 - 50, c.box.height() - 50, 100, 30));
    }
}

TEST(AlertOverlay, MessagesPictureAndOk)
{
    // Declared before the overlay so that it is destroyed after it; otherwise the parent would try
    // to delete a child that lives on the stack.
    QWidget host;
    host.resize(1000, 800);
    const TzarvoLanguages words;
    TzarvoAlertFrame overlay(words, &host);
    overlay.setGeometry(0, 0, 1000, 800);
    // An explicit hide keeps the child hidden when the host is shown, so the visibility seen below
    // comes from ShowMessageWI.
    overlay.hide();
    host.show();

    overlay.ShowMessageWI(QStringLiteral("<b>Door</b> open"));
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_TRUE(overlay.hasimage);
    EXPECT_FALSE(overlay.imageLabel()->isHidden());
    EXPECT_EQ(overlay.box()->geometry(), QRect(100, 80, 800, 640));
    // Configuration text is shown as it is, never as markup.
    EXPECT_EQ(overlay.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(overlay.messageLabel()->text(), QStringLiteral("<b>Door</b> open"));

    QImage snap(320, 240, QImage::Format_RGB32);
    snap.fill(Qt::red);
    overlay.setImage(snap);
    EXPECT_FALSE(overlay.spinnerRunning());
    ASSERT_FALSE(overlay.imageLabel()->pixmap().isNull());
    const QSize shown = overlay.imageLabel()->pixmap().size();
    // Cross-multiplying avoids division: 320x240 is 4:3, so a 640x480 result would give 1920 on
    // both sides.
    EXPECT_EQ(shown.width() * 3, shown.height() * 4); // aspect kept

    // A new message replaces the old one and its picture state.
    overlay.ShowMessage(QStringLiteral("Line 1\nLine 2"));
    EXPECT_FALSE(overlay.hasimage);
    EXPECT_TRUE(overlay.imageLabel()->isHidden());
    EXPECT_EQ(overlay.Mess, QStringLiteral("Line 1\nLine 2"));
    EXPECT_EQ(overlay.box()->geometry(), QRect(300, 275, 400, 250));
    // Two lines need 60 pixels, between the 40 for one line and 80 for three.
    EXPECT_EQ(overlay.messageLabel()->height(), 60);

    overlay.okButton()->click();
    EXPECT_FALSE(overlay.isVisible());
}
