// Damaged pushed status and value replies fed to the photo page, its icons, the list page and
// the rules that read them: nothing may crash or hang, and the documented fallbacks hold.
#include "controller/profileparser.h"
#include "model/alerts.h"
#include "pages/alertframe.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pagecell.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/photoicon.h"
#include "pages/photopage.h"
#include "pages/photoroute.h"
#include "pages/photorules.h"
#include "pages/statusroute.h"

#include "controller/mutations.h"
#include "pages/pagestestkit.h"
#include "phototestkit.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pagestest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

// Values as the controller might damage them, one token each.
QStringList badValues()
{
    // Many of these sit at the edge of a type: 2147483647 is the largest 32-bit int and 2147483648
    // one past it, 9223372036854775807 is the largest 64-bit one, 4.9e-324 the smallest double
    // above zero, and 1e999 is too large for a double. The first entry is an empty value.
    QStringList v {QString(), QStringLiteral("nan"), QStringLiteral("-nan"), QStringLiteral("inf"),
        QStringLiteral("-inf"), QStringLiteral("1e308"), QStringLiteral("-1e308"), QStringLiteral("1e999"),
        QStringLiteral("4.9e-324"), QStringLiteral("2147483647"), QStringLiteral("2147483648"),
        QStringLiteral("-2147483648"), QStringLiteral("-2147483649"),
        QStringLiteral("99999999999999999999999"), QStringLiteral("9223372036854775807"),
        QStringLiteral("0x7fffffff"), QStringLiteral("1,5"), QStringLiteral("-"), QStringLiteral("."),
        QStringLiteral("e5"), QStringLiteral("\"unterminated"), QStringLiteral("iconState"),
        QStringLiteral("====")};
    // Values that break text handling: an embedded NUL, line ends inside the value, bytes that are
    // not valid UTF-8, very long runs, Base64 of out-of-range or cut-off content, and text that is
    // not well-formed Base64. Pushed as part of a block, the one with line ends splits its own
    // line.
    v << QString(QChar(0)) + QStringLiteral("1") << QStringLiteral("1\r2\n3")
      << QString::fromUtf8("\xff\xfe\xc3(\xed\xa0\x80") << QString(20000, u'9') << QString(20000, u'A')
      << QString::fromLatin1(QByteArray("iconState=9999999,heatCoolState=-2147483648").toBase64())
      << QString::fromLatin1(QByteArray("{\"a\":").toBase64()) << QStringLiteral("QUJD=")
      << QStringLiteral("Q");
    return v;
}

// A realistic status block: every line kind the pages read, for the ids of the photo page below.
const char kBlock[] = "S 1/1/1 1.001 1\r\nS 1/1/2 5.001 40\r\nS 3/1/1 9.001 21.5\r\nS 3/1/2 14.000 1234.5\r\n"
                      "S 4/1/1 10.001 1714996800\r\nS 4/1/2 16.001 door open\r\nG 1/1/2 5.001 40\r\n"
                      "S 5/1/1 9.001 20\r\nS 5/1/9 9.001 19.5\r\nS 6/1/1 5.001 255\r\nS 6/1/2 5.001 12\r\n"
                      "S 6/1/3 5.001 0\r\nS rtc7 16.000 aWNvblN0YXRlPTIsaGVhdENvb2xTdGF0ZT0x\r\n"
                      "S 8/1/1 5.001 3\r\nS cid844424930131972 16.000 e30=\r\nS cid1125899906842799 16.000 "
                      "Charging\r\nS sonosext-RINCON_1 16.000 eyJzdGF0ZSI6InBsYXkifQ==\r\nA 7 0 Open\r\n"
                      "A1 7 0 55 2 Open\r\nS 44 1.001 1\r\n";

// The tests share one photo page whose cells follow the ids in kBlock. show() builds the widgets
// for it, the tests feed status through pushStatus() or straight into the page, and drawAll() then
// makes the icons paint what they hold.
class PhotoStatusMutation : public PageKitFixture {
protected:
    Tree tree;
    TzarvoPageComponent* photo = nullptr;
    phototest::SourcePictures pictures {pagePictures};
    // Held by the fixture because show() returns a bare pointer to a page inside it. That pointer
    // is good until the layout is reset or show() is called again.
    std::unique_ptr<TzarvoLayout> layout;
    // A fixed local noon on 6 May 2024, which the alert test relies on for the times and dates in
    // its expected message.
    TManualClockScope clock {QDateTime(QDate(2024, 5, 6), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch()};

    void SetUp() override
    {
        PageKitFixture::SetUp();
        installPages();
        photo = tree.addPage(1, QStringLiteral("Ground floor"));
        photo->setIexKind(1);
        // Nineteen cells are added from here on, the count that the first test asserts. The two
        // dimmers share 1/1/2 but differ in background, so one status value drives both ways of
        // drawing a level.
        add("switch", "1/1/1", "pfgicon0=5-0-0,pfgicon1=6-0-0");
        add("dimmer", "1/1/2");
        add("dimmer", "1/1/2", "pbgicon=2");
        add("tempc", "3/1/1", "decimals=2,posx=100,posy=100");
        add("freevalue", "3/1/2", "units=*s;kWh,preunits=*e;,decimals=3,factor=0.001,shift=-1");
        // These two carry damaged settings rather than damaged values: decimals below zero and at
        // the int limit, a factor large enough to overflow a double, and a factor that is no
        // number.
        add("freevalue", "3/1/2", "decimals=-7,factor=1e308,shift=-1e308");
        add("freevalue", "3/1/2", "decimals=2147483647,factor=nan");
        add("time", "4/1/1", "secs=0,US=1,24h=0");
        // Both flextext cells follow 4/1/2 with different descriptions, so a status of "closed"
        // gives the text "Gate: closed" on the second one alone.
        add("flextext", "4/1/2", "desc=Gate [x] *comma* now,kind=knx");
        add("flextext", "4/1/2", "desc=Gate: ");
        add("tempcontrol", "5/1/1", "ct=5/1/9,decimals=1");
        add("rgb", "", "RSt=6/1/1,GSt=6/1/2,BSt=6/1/3");
        add("rtc", "", "", "7");
        // Two conditions on the same id: the 3 that kBlock sends for 8/1/1 meets the first,
        // "eq-3", and not the second, "eq-2.5".
        add("iconrow", "",
            "nroficons=2,icon0stat=8/1/1-eq-3-i,icon0icim=4-0-0,icon1stat=8/1/1-eq-2.5-f,"
            "icon1icim=5-0-0");
        add("pwrelement", "0");
        add("pwrelement", "12");
        add("ocppcharger", "7");
        add("albumcover", "4/1/2");
        add("weatherinfo", "4/1/2");
    }
    void TearDown() override
    {
        // The widgets go first, while the kit and the component tree they were built from still
        // exist.
        layout.reset();
        PageKitFixture::TearDown();
    }
    void add(const char* type, const char* group, const char* extra = "", const char* value = "")
    {
        TzarvoPageComponent* c = Tree::addCell(photo, QString::fromLatin1(type), QStringLiteral("Icon"),
            QString::fromLatin1(group), QString::fromLatin1(extra), QString::fromLatin1(value));
        c->setRawOptions(c->options());
    }
    TzarvoPhotoPage* show()
    {
        layout = std::make_unique<TzarvoLayout>(
            kit(), nullptr, TzarvoFrame::fromData(*pageFrame(10, 1)), tree.root.get());
        layout->resize(1000, 850);
        layout->show();
        TzarvoFrame* f = layout->frame ? layout->frame->getFrameById(10) : nullptr;
        TzarvoPages* s = f ? f->page : nullptr;
        // A step missing on the way to the photo page gives null instead of a crash, and the tests
        // assert on the result.
        TzarvoPhotoPage* p
            = s && s->top() ? qobject_cast<TzarvoPhotoPage*>(s->top()->photopage.data()) : nullptr;
        if (p) {
            p->doLayout(nullptr);
        }
        return p;
    }
    // Lays out, ticks and paints every icon, so damaged values reach the drawing code too.
    static void drawAll(TzarvoPhotoPage* p)
    {
        // Layout comes before painting so that the icons are drawn where the current status puts
        // them. The grabbed pictures are dropped, since reaching the end is the check.
        p->doLayout(nullptr);
        for (TzarvoPhotoIcon* i : p->icons) {
            i->tickTime();
            (void)i->grab();
        }
    }
};

} // namespace

TEST_F(PhotoStatusMutation, DamagedBlocksReachEveryIconWithoutHarm)
{
    TzarvoPhotoPage* p = show();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->icons.size(), 19);
    // A good block goes in first, so the damaged ones fall on icons that already hold values.
    pushStatus(QString::fromLatin1(kBlock));
    drawAll(p);
    int n = 0;
    for (const Mutation& m : Mutations(QByteArray(kBlock), 400, 4242u)) {
        SCOPED_TRACE(m.what.toStdString());
        // The same bytes are pushed in two readings. As UTF-8, invalid sequences turn into
        // replacement characters; as Latin-1, each byte stays a character of its own, so the
        // parser sees different text.
        pushStatus(QString::fromUtf8(m.bytes));
        pushStatus(QString::fromLatin1(m.bytes));
        // Painting nineteen icons is the costly part, so it is done after every fortieth mutation
        // and once more at the end.
        if (++n % 40 == 0)
            drawAll(p);
    }
    drawAll(p);
    // The page still follows a good block afterwards.
    pushStatus(QStringLiteral("S 4/1/2 16.001 closed\r\n"));
    int gates = 0;
    for (TzarvoPhotoIcon* i : p->icons)
        if (i->traits.cType == QLatin1String("flextext") && i->text() == QStringLiteral("Gate: closed"))
            ++gates;
    EXPECT_EQ(gates, 1);
}

TEST_F(PhotoStatusMutation, BadValuesForEveryIdAndTag)
{
    TzarvoPhotoPage* p = show();
    ASSERT_NE(p, nullptr);
    // The ids the icons follow, then one that no cell here is set up with and an empty one. The
    // values go straight to processStatusString(), past the line parser, so one with line ends
    // arrives in one piece. With 18 ids and 8 tags that is 144 calls for each value.
    const QStringList ids {QStringLiteral("1/1/1"), QStringLiteral("1/1/2"), QStringLiteral("3/1/1"),
        QStringLiteral("3/1/2"), QStringLiteral("4/1/1"), QStringLiteral("4/1/2"), QStringLiteral("5/1/1"),
        QStringLiteral("5/1/9"), QStringLiteral("6/1/1"), QStringLiteral("6/1/2"), QStringLiteral("6/1/3"),
        QStringLiteral("rtc7"), QStringLiteral("8/1/1"), QStringLiteral("cid844424930131972"),
        QStringLiteral("cid1125899906842799"), QStringLiteral("sonosext-RINCON_1"), QStringLiteral("nothing"),
        QString()};
    for (const QString& v : badValues()) {
        // Some values are 20000 characters long, so the trace shows the first 40.
        SCOPED_TRACE(v.left(40).toStdString());
        for (const QString& id : ids)
            for (int tag : {-1, 0, 1, 2, 3, 15, 98, 99})
                p->processStatusString(id, v, tag);
        drawAll(p);
    }
}

TEST_F(PhotoStatusMutation, DimmerLevelsOutOfRangeDrawAsFullOrNone)
{
    TzarvoPhotoPage* p = show();
    ASSERT_NE(p, nullptr);
    // The bar of the plain background and the arc of the round one.
    std::vector<TzarvoPhotoIcon*> dimmers;
    for (TzarvoPhotoIcon* i : p->icons)
        if (i->traits.cType == QLatin1String("dimmer"))
            dimmers.push_back(i);
    ASSERT_EQ(dimmers.size(), 2u);
    // Sends one level to the group both dimmers follow and returns their pictures in the order of
    // the dimmers list, so that index k means the same icon in the results and in the references.
    auto shown = [&](const char* v) {
        p->processStatusString(QStringLiteral("1/1/2"), QString::fromLatin1(v), 0);
        std::vector<QImage> out;
        for (TzarvoPhotoIcon* i : dimmers)
            out.push_back(i->grab().toImage());
        return out;
    };
    // The pictures at 100 and 0 are the references. 0 is taken last, so 101 below has to move both
    // icons from empty to full, and -1, coming after a full level, has to empty them again.
    const std::vector<QImage> full = shown("100");
    const std::vector<QImage> off = shown("0");
    const struct {
        const char* value;
        const std::vector<QImage>& expected;
    } cases[] = {{"101", full}, {"1000", full}, {"2147483647", full}, {"-1", off}, {"-2147483648", off}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::vector<QImage> got = shown(c.value);
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_TRUE(got[k] == c.expected[k]) << "dimmer " << k;
    }
}

TEST_F(PhotoStatusMutation, IconMadeAfterAnOutOfRangeReplyShowsItsLevelHeld)
{
    // The node kept the reply's number as it came; the icon made later reads it from there.
    const struct {
        // A fraction is cut off, not rounded (42.7 gives 42), levels outside 0 to 100 are held at
        // the nearer end, and text that is no number counts as 0.
        const char* reply;
        int level;
    } cases[] = {{"42.7", 42}, {"1e308", 100}, {"-1e308", 0}, {"250", 100}, {"x", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The replies are set on the nodes while no layout exists, so no icon can take them as a
        // status change. The icons that show() makes next have the node as their source.
        for (TzarvoPageComponent* n : photo->getSection(0)->children())
            if (n->componentType() == QLatin1String("dimmer"))
                n->setValue(QString::fromLatin1(c.reply), QString(), 0);
        TzarvoPhotoPage* p = show();
        ASSERT_NE(p, nullptr);
        for (TzarvoPhotoIcon* i : p->icons)
            if (i->traits.cType == QLatin1String("dimmer")) {
                EXPECT_EQ(i->dimstatus, c.level);
            }
        // Drops this round's icons before the next reply is set, so that the following round
        // starts with new ones.
        layout.reset();
    }
}

TEST_F(PhotoStatusMutation, DamagedAlertLinesLeaveAlertsWorking)
{
    int raised = 0;
    mivo->onAlert = [&raised] { ++raised; };
    mivo->Alerts = std::make_unique<TzarvoAlerts>();
    // The first message uses each placeholder and ends in an unclosed "[x", which has to come out
    // as it stands. The page numbers include one with no page in this tree and a negative one.
    const struct {
        int id;
        const char* message;
        int page;
    } defs[] = {{7, "Door [x] at [t] [T] on [d] [D] [x", 999}, {8, ".", 1}, {9, "-", -1}};
    for (const auto& d : defs) {
        auto a = std::make_unique<TzarvoAlert>();
        a->ServiceID = d.id;
        a->Message = QString::fromLatin1(d.message);
        a->gotoPage = d.page;
        a->Sound = QStringLiteral("bell");
        mivo->Alerts->alerts.push_back(std::move(a));
    }
    // The page itself is not needed here, but the layout that show() keeps in the fixture is: its
    // alertframe is read at the end.
    ASSERT_NE(show(), nullptr);
    // Besides well-formed lines for services 7, 8 and 9, the block has one for service 4, which is
    // not defined, one with negative numbers and an ordinary status line in between.
    const QByteArray good("A 7 0 Open\r\nA1 7 0 55 2 Open\r\nA 8 12 x\r\nA1 9 0 56 1\r\nA 4 0 none\r\n"
                          "S 1/1/2 5.001 40\r\nA1 8 -5 -1 -9 y\n");
    for (const Mutation& m : Mutations(good, 300, 31337u)) {
        SCOPED_TRACE(m.what.toStdString());
        pushStatus(QString::fromUtf8(m.bytes));
        // Clears the recorded time, so that each damaged block meets alerts with no last time set.
        for (TzarvoAlert* a :
            {mivo->Alerts->FindAlert(7), mivo->Alerts->FindAlert(8), mivo->Alerts->FindAlert(9)})
            a->lastDone = QDateTime();
    }
    // The bad value stands once where the text belongs and once where a number is expected.
    for (const QString& v : badValues())
        pushStatus(QStringLiteral("A 7 0 ") + v + QStringLiteral("\nA1 7 ") + v + QStringLiteral(" 1 2 x\n"));
    // A damaged value is put in as it came and never scanned for placeholders again.
    raised = 0;
    // The value "[t]" replaces "[x]" and stays "[t]" in the result, while the message's own "[t]"
    // becomes 12:00. Had the value been scanned again, the text would start with "Door 12:00".
    pushStatus(QStringLiteral("A 7 0 [t]\n"));
    EXPECT_EQ(raised, 1);
    ASSERT_TRUE(layout->alertframe);
    EXPECT_EQ(layout->alertframe->Mess, QStringLiteral("Door [t] at 12:00 12:00:00 on 06-05 06-05-2024 [x"));
}

namespace {

void collect(TzarvoPageComponent* c, QList<TzarvoPageComponent*>& nodes)
{
    // Parents come before their children. The list holds bare pointers, so it is good only as long
    // as the tree is.
    nodes << c;
    for (TzarvoPageComponent* k : c->children())
        collect(k, nodes);
}

} // namespace

TEST_F(PhotoStatusMutation, DemoConfigurationPagesTakeDamagedBlocks)
{
    QFile f(QDir::cleanPath(testutil::fixturePath(QStringLiteral("../../resources/builtin/Demo1en.xml"))));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The parse result owns the component tree that the node list and the layout point into, so it
    // has to outlive both uses.
    TProfileParseResult r = parseProfileXML(f.readAll(), {1, QStringLiteral("Stop demo"), {}});
    ASSERT_TRUE(r.complete()) << r.error.toStdString();
    QList<TzarvoPageComponent*> nodes;
    collect(r.basePage.get(), nodes);
    // A block of every status id the demo's cells follow, with the value types they expect.
    QByteArray good;
    QList<TzarvoPageComponent*> pages;
    for (TzarvoPageComponent* n : std::as_const(nodes)) {
        if (n->componentType() == QLatin1String("page"))
            pages << n;
        // Nodes without a status group add no line. The marker 21.5 is also what the loop over the
        // bad values replaces later.
        if (!n->statusGroup().isEmpty())
            good += "S " + n->statusGroup().toUtf8() + " 5.001 "
                + (n->componentType() == QLatin1String("flextext") ? "Open" : "21.5") + "\r\n";
    }
    ASSERT_GT(pages.size(), 3);
    ASSERT_FALSE(good.isEmpty());
    // Every third node shows only while id 44 is on, so lines of one block rebuild the pages under
    // the loop that hands them out.
    for (qsizetype i = 0; i < nodes.size(); i += 3) {
        // The option text is set first and then read by initVisEn(); setting it alone would leave
        // that step undone.
        nodes[i]->setRawOptions(QStringLiteral("vis=2,viscid=44"));
        nodes[i]->initVisEn();
    }
    // Copied before the lines for id 44 and the alert are added, so replacing 21.5 touches just
    // the cells' values.
    const QString plain = QString::fromLatin1(good);
    // Turns 44 on, off and on again around two full copies of the block, so that values arrive
    // after a change in either direction.
    good = "S 44 1.001 1\r\n" + good + "S 44 1.001 0\r\n" + good + "S 44 1.001 1\r\nA 7 0 Open\r\n";
    layout = std::make_unique<TzarvoLayout>(
        kit(), nullptr, TzarvoFrame::fromData(*r.startFrame), r.basePage.get());
    layout->resize(1000, 850);
    layout->show();
    // Made once and used for each page in turn, so the pages all face the same damage.
    const std::vector<Mutation> bad = Mutations(good, 24, 2024u);
    for (TzarvoPageComponent* page : std::as_const(pages)) {
        SCOPED_TRACE(page->name().toStdString());
        layout->GotoPage(nullptr, page, -1);
        pushStatus(QString::fromLatin1(good));
        for (const Mutation& m : bad)
            pushStatus(QString::fromUtf8(m.bytes));
        for (const QString& v : badValues())
            pushStatus(QString(plain).replace(QLatin1String("21.5"), v));
        (void)layout->grab();
    }
    // The layout is a fixture member and would outlive the local parse result, whose tree it
    // shows, so it is destroyed here and not left to TearDown().
    layout.reset();
}

// --- the rules ---

TEST(StatusRulesMutation, ValueTextsOfExtremeNumbersStayShortAndKeepTheirUnits)
{
    const double values[] = {kNaN, kInf, -kInf, kMax, -kMax, 1e-320, -1e-320, 0.0, -0.0, 999999.995, -0.5,
        0.5, 123.456, 1e15, -1e15};
    // 18 is the largest number of decimals shown, as the last checks spell out, so 18 and 19 stand
    // on either side of that limit.
    const int decimals[]
        = {std::numeric_limits<int>::min(), -5, 0, 2, 18, 19, 1000, std::numeric_limits<int>::max()};
    const double factors[] = {1, 0, -1, 1e308, -1e308, kNaN, kInf};
    const char* types[]
        = {"tempc", "tempcontrol", "humid", "press", "inten", "wind", "freevalue", "freecontrol"};
    // The text and unit kinds come from the program's own registration, so the rules run with the
    // traits that the real cells have.
    TzarvoCellKinds kinds;
    RegisterProgramCellKinds(kinds);
    for (const char* t : types) {
        TPhotoIconTraits s;
        s.cType = QString::fromLatin1(t);
        s.text = kinds.photo(s.cType).text;
        s.unit = kinds.photo(s.cType).unit;
        s.units = QStringLiteral(" kWh");
        s.preunits = QStringLiteral("\u20AC");
        const bool free = s.cType.startsWith(QLatin1String("free"));
        for (double v : values)
            for (int d : decimals)
                for (double f : factors) {
                    s.decimals = d;
                    s.factor = f;
                    // With a factor of 1 the value is left unshifted. Otherwise the shift has the
                    // factor's size and the opposite sign, so the extreme factors bring extreme
                    // shifts with them.
                    s.shift = f == 1 ? 0 : -f;
                    const std::optional<QString> text = PhotoValueText(s, v, u',');
                    ASSERT_TRUE(text) << t;
                    // The largest double has 309 digits before the separator. A sign, the
                    // separator, 18 decimals, the one-character prefix and the four characters of
                    // " kWh" bring that to 334, below the limit of 400.
                    EXPECT_LT(text->size(), 400) << t << " " << v << " " << d << " " << f;
                    if (free) {
                        EXPECT_TRUE(text->startsWith(s.preunits)) << text->toStdString();
                        EXPECT_TRUE(text->endsWith(s.units)) << text->toStdString();
                    }
                }
    }
    // Decimals out of range are held to what can be shown.
    EXPECT_EQ(PhotoFixedText(1.25, -5, u'.'), QStringLiteral("1"));
    EXPECT_EQ(
        PhotoFixedText(2.5, std::numeric_limits<int>::max(), u'.'), QStringLiteral("2.500000000000000000"));
    EXPECT_EQ(PhotoFixedText(kNaN, 2, u'.'), QStringLiteral("nan"));
    EXPECT_EQ(PhotoFixedText(-kInf, 2, u'.'), QStringLiteral("-inf"));
}

TEST(StatusRulesMutation, ClockTextsOfAnyTimeAreMadeAndShort)
{
    // Limits of the integer types, then the edges of the calendar: 253402300799 is the last second
    // of the year 9999 in UTC, and -62135596800 the first of the year 1. Each is paired with the
    // second just beyond it.
    const qint64 times[] = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
        std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 0, 253402300799, 253402300800,
        -62135596800, -62135596801, 1714996800};
    const char* extras[] = {"", "secs=0", "24h=0", "date=0", "time=0", "US=1", "date=0,time=0"};
    for (const char* e : extras) {
        const QString f = PhotoTimeFormat(QString::fromLatin1(e));
        for (qint64 t : times) {
            const QString text = FormatPhotoTime(t, f);
            // Text is empty exactly when the format is. A time that no calendar can show still has
            // to give some text.
            EXPECT_EQ(text.isEmpty(), f.isEmpty()) << e << " " << t;
            EXPECT_LT(text.size(), 64) << e << " " << t;
        }
    }
    // 1714996800 is noon UTC on 6 May 2024. US puts the month first, and the 12-hour form writes
    // noon as 12 PM, not 0.
    EXPECT_EQ(FormatPhotoTime(1714996800, PhotoTimeFormat(QStringLiteral("US=1,24h=0"))),
        QStringLiteral("05-06-2024     12:00:00 PM"));
}

TEST(StatusRulesMutation, StatusAndAlertLinesOfDamagedBlocks)
{
    const QByteArray good(kBlock);
    for (const Mutation& m : Mutations(good, 600, 777u)) {
        SCOPED_TRACE(m.what.toStdString());
        // Both readings of the bytes are parsed, as in the page tests. The checks then hold that
        // no line end is left inside a parsed field.
        for (const QString& text : {QString::fromUtf8(m.bytes), QString::fromLatin1(m.bytes)}) {
            for (const TStatusLine& l : ParseStatusLines(text)) {
                EXPECT_FALSE(l.id.contains(u'\n'));
                EXPECT_FALSE(l.value.contains(u'\r'));
            }
            for (const TPhotoStatusLine& l : ParsePhotoStatusLines(text))
                EXPECT_FALSE(l.value.contains(u'\n'));
            for (const TAlertEvent& e : ParseAlertLines(text))
                (void)FormatAlertMessage(QStringLiteral("[x] at [t] [T] [d] [D] [x"), e.value,
                    QDateTime(QDate(2024, 5, 6), QTime(12, 0)));
        }
    }
}

TEST(StatusRulesMutation, AlertLinesWithDamagedFieldsAreRefused)
{
    // Missing fields, words where numbers belong, numbers too large for an int and stray control
    // or non-ASCII characters. The snapshot field of an A1 line is among the strict ones, as
    // "snap" shows.
    const char* refused[]
        = {"A", "A ", "A 7", "A x 0 Open", "A 7 y Open", "A 99999999999 0 Open", "A 7 99999999999 Open",
            "A1 7 0 snap 2 Open", "A1 7 0 99999999999", "A1", "A1 7", "A 7\x01 0", "A \xff 0"};
    for (const char* line : refused)
        EXPECT_FALSE(ParseAlertLine(QString::fromLatin1(line))) << line;
    // A damaged camera number falls back to camera 0 and keeps the alert.
    const auto e = ParseAlertLine(QStringLiteral("A1 7 0 55 cam Open"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->camera, 0);
    // The word "cam" is used up as the camera field and does not become part of the text.
    EXPECT_EQ(e->value, QStringLiteral("Open"));
    const QString huge = QStringLiteral("A 7 0 ") + QString(200000, u'x');
    const auto h = ParseAlertLine(huge);
    ASSERT_TRUE(h);
    // The text is kept whole, with no limit on its length.
    EXPECT_EQ(h->value.size(), 200000);
}

TEST(StatusRulesMutation, Base64GarbageIsRefused)
{
    // Decoding is strict: surplus, misplaced or lone padding, spaces, line ends, foreign
    // characters and data after the padding are refused, not skipped. Empty text is valid and
    // gives empty bytes.
    for (const char* bad :
        {"QUJD=", "QU=D", "====", "QUJD\nQUJD", "Q UJD", "\xff\xfe", "QUJD!", "QUJDRA==QQ=="})
        EXPECT_FALSE(PhotoDecodeBase64(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(PhotoDecodeBase64(QStringLiteral("QUJD")), QByteArray("ABC"));
    EXPECT_EQ(PhotoDecodeBase64(QString()), QByteArray());
}

// --- the list page ---

TEST_F(PhotoStatusMutation, ListPageCellsTakeDamagedBlocks)
{
    // Put in place before the page is built, because the page makes its cells through these
    // makers. That is why the cast to RecordingCell below can succeed.
    RecordingMakers makers(pageParts, {kSwitchCell, kDimmerCell, kFreeValueCell});
    TzarvoPageComponent* list = tree.addPage(3, QStringLiteral("Hall"));
    Tree::addCell(list, QStringLiteral("switch"), QStringLiteral("Lamp"), QStringLiteral("1/1/1"));
    Tree::addCell(list, QStringLiteral("dimmer"), QStringLiteral("Spot"), QStringLiteral("1/1/2"));
    Tree::addCell(list, QStringLiteral("freevalue"), QStringLiteral("Meter"), QStringLiteral("3/1/2"),
        QStringLiteral("decimals=-3,factor=nan"));
    TzarvoListPage page(kit(), nullptr, list);
    ASSERT_EQ(page.cells.size(), 3);
    for (const Mutation& m : Mutations(QByteArray(kBlock), 300, 99u))
        pushStatus(QString::fromUtf8(m.bytes));
    for (const QString& v : badValues())
        pushStatus(QStringLiteral("S 1/1/1 1.001 ") + v + QStringLiteral("\nG 1/1/2 5.001 ") + v);
    pushStatus(QStringLiteral("S 1/1/1 1.001 1\n"));
    auto* lamp = dynamic_cast<RecordingCell*>(page.cells[0]);
    ASSERT_NE(lamp, nullptr);
    // The record reads as line kind, id, value and type, so the last good line must have arrived
    // undamaged.
    EXPECT_EQ(lamp->status.last(), QStringLiteral("S:1/1/1=1/1.001"));
}
