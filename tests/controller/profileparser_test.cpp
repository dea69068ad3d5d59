/*
 * Feeds small in-memory XML profiles to parseProfileXML and checks the result it returns: a root
 * page component holding the pages in one section, a tree of frames, and settings, alerts and
 * queued images. The helpers paste raw text into component elements and wrap them in a profile, so
 * a test can place entities, CDATA or broken numbers exactly where it wants them. A result can be
 * ok without being complete: ok means the document was read, while complete() also needs a frame
 * and a start page that exists. The later tests cover failures, odd spellings of fields, very deep
 * nesting and damaged copies of a bundled configuration, whose readable results must survive
 * saving and loading again.
 */
#include "mutations.h"

#include "base/localimages.h"
#include "base/valuestore.h"
#include "controller/profileparser.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "support/recordingbinding.h"
#include "support/testutil.h"

namespace {

// The values of one component element, filled by position in the tests, so the order of the
// members matters. Page, order and type have no default; a test that needs a late member such as
// iex has to spell out the empty strings before it.
struct Comp {
    int page;
    int order;
    const char* type;
    const char* desc = "";
    const char* value = "";
    const char* extra = "";
    const char* rawextra = "";
    int iex = 0;
    const char* statusgroup = "";
};

// The strings go into the XML unescaped, which lets a test put markup, entities or CDATA into a
// field. Text that must stay literal has to be escaped by the caller.
QByteArray component(const Comp& c)
{
    // QString::arg fills the lowest numbered markers still left, so the order of the calls decides
    // where a value goes: page to %1, order to both %2, the five strings together to %3 through
    // %7, then iex to %8 and the status group to %9. Order 2 therefore also yields the send group
    // s2. A field text must not hold a marker such as %1, as a later arg call would fill it.
    return QStringLiteral("<component><page>%1</page><order>%2</order><type>%3</type><desc>%4</desc>"
                          "<statusgroup>%9</statusgroup><sendgroup>s%2</sendgroup><value>%5</value>"
                          "<extra>%6</extra><rawextra>%7</rawextra><iex>%8</iex></component>")
        .arg(c.page)
        .arg(c.order)
        .arg(QString::fromUtf8(c.type), QString::fromUtf8(c.desc), QString::fromUtf8(c.value),
            QString::fromUtf8(c.extra), QString::fromUtf8(c.rawextra))
        .arg(c.iex)
        .arg(QString::fromUtf8(c.statusgroup))
        .toUtf8();
}

// The smallest frame the tests use. Together with a start page that exists it makes a result
// complete.
const QByteArray kFrame = "<frame><type>p</type><page>1</page></frame>";

// Whatever is passed as more replaces the default, frame and start page included, so a test that
// passes its own and wants a complete result must repeat both. It stands after the components, so
// the parser meets the start page when the pages have already been read.
QByteArray profile(
    std::initializer_list<Comp> comps, const QByteArray& more = kFrame + "<startpage>1</startpage>")
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><profile><components>";
    for (const Comp& c : comps)
        x += component(c);
    return x + "</components>" + more + "</profile>";
}

// Lists the children as type:name in their stored order, for example switch:Lamp, so one
// comparison checks kind, name and position. A placeholder page shows up as "page:" with nothing
// after the colon.
QStringList names(const TzarvoPageComponent* section)
{
    QStringList l;
    for (const TzarvoPageComponent* c : section->children())
        l << c->componentType() + QLatin1Char(':') + c->name();
    return l;
}

// Finds a page by its number, which the parser stores as the node's value. Placeholder pages have
// an empty value and are not found, so looking up a missing number returns null; most callers use
// the result unchecked and must ask for a page their profile contains.
const TzarvoPageComponent* page(const TProfileParseResult& r, const char* value)
{
    for (const TzarvoPageComponent* p : r.basePage->getSection(0)->children())
        if (p->nodeValue() == QLatin1String(value))
            return p;
    return nullptr;
}

class ProfileParser : public ::testing::Test {
protected:
    // The account number is the first part of the keys in the status value store, so nodes bound
    // here read keys that begin with "9.".
    void SetUp() override { binding.account = 9; }
    TRecordingBinding binding;
};

} // namespace

TEST_F(ProfileParser, RootShapeAndStartPageFirst)
{
    // The start page is neither the first page nor the first component, so its place at the front
    // can only come from the startpage element.
    const auto r = parseProfileXML(profile(
        {{1, 1, "page", "One"}, {2, 1, "page", "Two"}, {3, 1, "page", "Three"}, {2, 2, "switch", "Lamp"}},
        kFrame + "<startpage>2</startpage>"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.complete());
    const TzarvoPageComponent* root = r.basePage.get();
    EXPECT_EQ(root->componentType(), QStringLiteral("page"));
    EXPECT_EQ(root->name(), QStringLiteral("base"));
    EXPECT_EQ(root->nodeValue(), QStringLiteral("-1"));
    ASSERT_EQ(root->childCount(), 1);
    // Page 2 moves to the front and the others keep their number order: 2, 1, 3.
    EXPECT_EQ(names(root->getSection(0)), (QStringList {"page:Two", "page:One", "page:Three"}));
    EXPECT_EQ(r.pageCount, 3);
    const TzarvoPageComponent* two = page(r, "2");
    // A page holds its cells one level down, in a section that is its single child.
    ASSERT_EQ(two->childCount(), 1);
    EXPECT_EQ(names(two->getSection(0)), (QStringList {"switch:Lamp"}));
    const TzarvoPageComponent* lamp = two->getSection(0)->getCell(0);
    // The lamp was given order 2, from which the component helper made the send group s2.
    EXPECT_EQ(lamp->sendGroup(), QStringLiteral("s2"));
}

// A page is addressed by its number from the first component that mentions it. Cells may come
// before the page element, and a second page element for the same number replaces name and options
// but leaves the cells in place.
TEST_F(ProfileParser, CellsBeforeTheirPageAndRefilledPages)
{
    const auto r = parseProfileXML(
        profile({{1, 1, "switch", "A"}, {1, 2, "dimmer", "B"}, {1, 3, "page", "Living", "77", "bgColorR=1"},
            {1, 4, "text", "C"}, {1, 5, "page", "Living room", "", "bgColorB=9"}}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const TzarvoPageComponent* p = page(r, "1"); // value is the page number, not the value child
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name(), QStringLiteral("Living room"));
    EXPECT_EQ(p->options(), QStringLiteral("bgColorB=9"));
    EXPECT_TRUE(p->hasBgColor());
    // Only the blue part is given in the last options, so the other bytes stay FF and the lowest
    // becomes 09. Had bgColorR=1 of the first page element survived, one of the upper bytes would
    // read 01.
    EXPECT_EQ(p->backgroundColor(), 0xFFFFFF09u);
    // The text cell stands between the two page elements and still follows the two cells that came
    // before the first.
    EXPECT_EQ(names(p->getSection(0)), (QStringList {"switch:A", "dimmer:B", "text:C"}));
}

// Pages are kept for each number up to the highest, so with pages 4 and 2 the numbers 1 and 3 need
// fillers. With 4 as the start page the order is 4, 1, 2, 3.
TEST_F(ProfileParser, GapsBecomePlaceholderPages)
{
    const auto r = parseProfileXML(
        profile({{4, 1, "page", "Four"}, {2, 1, "page", "Two"}}, kFrame + "<startpage>4</startpage>"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(names(r.basePage->getSection(0)), (QStringList {"page:Four", "page:", "page:Two", "page:"}));
    // Index 1 is page 1, as the start page 4 was moved in front of it.
    const TzarvoPageComponent* placeholder = r.basePage->getSection(0)->child(1);
    EXPECT_TRUE(placeholder->nodeValue().isEmpty());
    // A filler still has its section, so code that walks from a page to its cells finds the usual
    // shape.
    EXPECT_EQ(placeholder->getNumberOfSections(), 1);
    // Found by number through the root, as the layout does.
    EXPECT_EQ(r.basePage->findPage(2, 0, 20).last()->name(), QStringLiteral("Two"));
}

// Page numbers and orders count from 1, and a component without a type has no kind to build. These
// components are dropped one by one while the parse goes on and succeeds.
TEST_F(ProfileParser, IgnoredComponents)
{
    const auto r = parseProfileXML(profile(
        {{1, 1, "page", "P"}, {0, 1, "switch", "page0"}, {1, 0, "switch", "order0"}, {1, 2, "", "notype"}}));
    ASSERT_TRUE(r.ok);
    // The dropped components must not create pages either, so page P stays the only one.
    EXPECT_EQ(r.pageCount, 1);
    EXPECT_TRUE(page(r, "1")->getSection(0)->childCount() == 0);
}

// A subpage cell whose value is the number of a real page takes that page's name and options. A
// target of 0, one past the last page or one that is no number leaves the cell with its own look.
TEST_F(ProfileParser, NavigationCellsTakeTheirTargetsLook)
{
    QStringList log;
    TProfileParseOptions o;
    // The callback captures the list by reference, so the list has to outlive the parse call.
    o.onLog = [&log](const QString& l) { log << l; };
    // Page 4 stands last in the document, behind the cells that point to it, so the link can be
    // made only once the components have been read. The highest page is 4, which puts 99 out of
    // range.
    const auto r = parseProfileXML(
        profile({{1, 1, "page", "Home"}, {1, 2, "subpage", "to4", "4", "own=1", "vis=2"},
            {1, 3, "subpage", "to0", "0", "own=2"}, {1, 4, "subpage", "to99", "99", "own=3"},
            {1, 5, "subpage", "tox", "x", "own=4"}, {2, 1, "page", "Photo", "", "", "", 1},
            {2, 2, "subpage", "photo4", "4", "own=5"}, {4, 1, "page", "Garden", "", "icon=7", "en=2"}}),
        o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const TzarvoPageComponent* home = page(r, "1")->getSection(0);
    const TzarvoPageComponent* to4 = home->getCell(0);
    EXPECT_EQ(to4->name(), QStringLiteral("Garden"));
    EXPECT_EQ(to4->options(), QStringLiteral("icon=7"));
    // The raw options are joined rather than replaced: the cell's own vis=2 comes first, then a
    // comma and the target's en=2. The plain options are replaced, so own=1 is gone.
    EXPECT_EQ(to4->rawOptions(), QStringLiteral("vis=2,en=2"));
    EXPECT_EQ(to4->nodeValue(), QStringLiteral("4"));
    EXPECT_EQ(to4->visibilityMode(), 2); // Init ran on the linked options
    EXPECT_EQ(to4->enableMode(), 2);
    // Cells 1 to 3 point to 0, 99 and x. Cell i was written with own=i+1, so cell 1 must still
    // show own=2 and cell 3 own=4.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(home->getCell(i)->options(), QStringLiteral("own=%1").arg(i + 1));
    // This cell points to the same page 4 as the first one, but it stands on a page with iex 1,
    // and there a cell keeps its own name.
    EXPECT_EQ(page(r, "2")->getSection(0)->getCell(0)->name(), QStringLiteral("photo4"));
    // The log line carries the name the cell had in the document, not the one taken from its
    // target.
    EXPECT_EQ(log.first(), QStringLiteral("subpage: to4 [4]"));
    // Five subpage cells were read, four on page 1 and one on page 2, and each leaves a line
    // whether or not its target exists.
    EXPECT_EQ(log.size(), 5);
}

TEST_F(ProfileParser, SettingsAndDefaults)
{
    // No settings element at all: the values checked here are what the rest of the program sees
    // for a profile that is silent about them.
    auto r = parseProfileXML(profile({{1, 1, "page", "P"}}, kFrame + "<startpage>1</startpage>"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.settings.md5, QString());
    EXPECT_EQ(r.settings.preferedProfile, -1);
    EXPECT_EQ(r.settings.returnpage, 0);
    EXPECT_EQ(r.settings.returnpageTime, 60);
    EXPECT_FALSE(r.settings.deviceHasPWRSetup);
    EXPECT_TRUE(r.settings.mainConfigPWREnabled);

    // Settings are recognised by element name at any depth, so the md5 inside the deep element
    // counts until the one outside settings replaces it.
    r = parseProfileXML(profile({{1, 1, "page", "P"}},
        kFrame
            + "<startpage>1</startpage><settings><pwrsetup/><disablepwr>no</disablepwr>"
              "<returnpage>3</returnpage><returnpagetime>120</returnpagetime>"
              "<design_pref>1004</design_pref><deep><md5>abc123</md5></deep></settings>"
              "<md5>def456</md5>"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.settings.md5, QStringLiteral("def456")); // a later occurrence wins
    EXPECT_EQ(r.settings.preferedProfile, 1004);
    EXPECT_EQ(r.settings.returnpage, 3);
    EXPECT_EQ(r.settings.returnpageTime, 120);
    EXPECT_TRUE(r.settings.deviceHasPWRSetup);
    // The element switches this off although its text reads no.
    EXPECT_FALSE(r.settings.mainConfigPWREnabled);

    r = parseProfileXML(
        profile({{1, 1, "page", "P"}}, kFrame + "<startpage>1</startpage><design_pref>abc</design_pref>"));
    ASSERT_TRUE(r.ok);
    // A design_pref that is no number falls back to -1 and the parse goes on. A bad returnpage, in
    // contrast, fails the whole parse, as the failure test further down shows.
    EXPECT_EQ(r.settings.preferedProfile, -1);
}

// A profile that lacks a usable frame or start page is still ok, so a caller has to look at
// complete() before it shows the pages.
TEST_F(ProfileParser, IncompleteConfigurations)
{
    // Added to each case to show that images are collected whether or not the rest is complete.
    const QByteArray img = "<limage><limageID>7</limageID></limage>";
    const struct {
        const char* what;
        QByteArray more;
        bool frame, start;
    } cases[] = {
        {"no start page", kFrame + img, true, false},
        {"no frame", "<startpage>1</startpage>" + img, false, true},
        {"start page beyond the pages", kFrame + "<startpage>5</startpage>" + img, true, false},
        {"start page 0", kFrame + "<startpage>0</startpage>" + img, true, false},
    };
    for (const auto& c : cases) {
        // There are two pages, so a start page of 5 lies beyond them and a start page of 0 lies
        // before the first. Both leave hasStartPage false, just as a missing element does.
        const auto r = parseProfileXML(profile({{1, 1, "page", "P"}, {2, 1, "page", "Q"}}, c.more));
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_FALSE(r.complete()) << c.what;
        EXPECT_EQ(bool(r.startFrame), c.frame) << c.what;
        EXPECT_EQ(r.hasStartPage, c.start) << c.what;
        EXPECT_EQ(r.images.size(), 1u) << c.what; // images are queued all the same
        EXPECT_EQ(r.pageCount, 2) << c.what;
    }
}

TEST_F(ProfileParser, FramesAndGroups)
{
    // The frames element inside a frame opens the group that takes the frames after it as
    // children. The outer frame leaves out pt and align, and the second inner frame leaves out
    // most fields, to show the defaults.
    const QByteArray frames = "<frame><type>h</type><baseframeid>5</baseframeid><id>1</id>"
                              "<frames>"
                              "<frame><type>p</type><pt>x</pt><pv>300</pv><pm>200</pm><id>5</id><page>1</"
                              "page><align>ml</align></frame>"
                              "<frame><type>p</type><id>6</id><target>5</target><page>2</page></frame>"
                              "</frames></frame>"
                              "<startpage>1</startpage>";
    const auto r = parseProfileXML(profile({{1, 1, "page", "P"}, {2, 1, "page", "Q"}}, frames));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(r.startFrame);
    const TzarvoFrameData& root = *r.startFrame;
    EXPECT_EQ(root.frameType, QStringLiteral("h"));
    EXPECT_EQ(root.baseframeid, 5);
    // The outer frame has no pt and no align element, so r and d are the defaults.
    EXPECT_EQ(root.framePt, QStringLiteral("r"));
    EXPECT_EQ(root.frameAlign, QStringLiteral("d"));
    ASSERT_EQ(root.childeren.size(), 2u);
    const TzarvoFrameData& a = *root.childeren[0];
    EXPECT_EQ(a.framePt, QStringLiteral("x"));
    EXPECT_EQ(a.framePv, 300);
    EXPECT_EQ(a.framePm, 200);
    EXPECT_EQ(a.frameId, 5);
    EXPECT_EQ(a.framePage, 1);
    EXPECT_EQ(a.frameAlign, QStringLiteral("ml"));
    // Without a target element the value is -1; the second child names frame 5, the id of the
    // first child.
    EXPECT_EQ(a.frameTarget, -1);
    EXPECT_EQ(root.childeren[1]->frameTarget, 5);
}

// Children are attached to the group opened last, and a closing tag does not change which group
// that is. The two cases show a frame with no group to join and one that joins a deeper group than
// the markup suggests.
TEST_F(ProfileParser, FrameGroupEdgeCases)
{
    // Two top-level frames without a group: the second belongs to no tree.
    auto r = parseProfileXML(profile(
        {{1, 1, "page", "P"}}, "<frame><id>1</id></frame><frame><id>2</id></frame><startpage>1</startpage>"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.startFrame->frameId, 1);
    EXPECT_TRUE(r.startFrame->childeren.empty());

    // A group does not end with its element: frames after an inner group join the innermost
    // group opened last.
    r = parseProfileXML(profile({{1, 1, "page", "P"}},
        "<frame><type>h</type><id>1</id><frames>"
        "<frame><type>v</type><id>2</id><frames><frame><id>3</id></frame></frames></frame>"
        "<frame><id>4</id></frame>"
        "</frames></frame><startpage>1</startpage>"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.startFrame->childeren.size(), 1u);
    const TzarvoFrameData& v = *r.startFrame->childeren[0];
    EXPECT_EQ(v.frameId, 2);
    // Frame 4 stands after the end of the inner frames element, yet it lands beside frame 3 under
    // frame 2. The outer frame is left with one child.
    ASSERT_EQ(v.childeren.size(), 2u);
    EXPECT_EQ(v.childeren[0]->frameId, 3);
    EXPECT_EQ(v.childeren[1]->frameId, 4);

    // Groups nested beyond any real layout are refused, not followed into a stack overflow.
    QByteArray deep = "<frame><id>0</id>";
    for (int i = 0; i < 200; ++i)
        deep += "<frames><frame><id>1</id>";
    r = parseProfileXML(profile({{1, 1, "page", "P"}}, deep + "<startpage>1</startpage>"));
    EXPECT_FALSE(r.ok);
}

TEST_F(ProfileParser, AlertsAndImages)
{
    // The first alert fills its fields and the second is an empty element. The image gives its URL
    // as pairs of hexadecimal digits, which the parser turns back into text.
    const QByteArray more = kFrame
        + "<startpage>1</startpage>"
          "<alerts><alert><alertservice>7</alertservice><alertname>Door</alertname>"
          "<alertmessage>Door [x] &amp; [t]</alertmessage><alertsound>bell</alertsound>"
          "<alertconnect>cam</alertconnect><alertgotopage>3</alertgotopage>"
          "<alertmaxevery>2</alertmaxevery></alert><alert/></alerts>"
          "<limage><limageID>12</limageID><limageLocalName>a.png</limageLocalName>"
          "<limageVersion>3</limageVersion><limageProfile>2</limageProfile>"
          "<limageType>1</limageType>"
          "<limageURL>687474703A2F2F3132372E302E302E312F612E706E67</limageURL></limage>";
    const auto r = parseProfileXML(profile({{1, 1, "page", "P"}}, more));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The empty alert element counts as an alert of its own.
    ASSERT_EQ(r.alerts->alerts.size(), 2u);
    const TzarvoAlert& a = *r.alerts->alerts[0];
    EXPECT_EQ(a.ServiceID, 7);
    EXPECT_EQ(a.Name, QStringLiteral("Door"));
    // The entity is decoded to a plain ampersand, while the bracketed parts stay as written.
    EXPECT_EQ(a.Message, QStringLiteral("Door [x] & [t]"));
    EXPECT_EQ(a.Sound, QStringLiteral("bell"));
    EXPECT_EQ(a.Action, QStringLiteral("cam"));
    EXPECT_EQ(a.gotoPage, 3);
    EXPECT_EQ(a.maxEvery, 2);
    const TzarvoAlert& empty = *r.alerts->alerts[1];
    // Numbers that are absent read -1, which tells them from a real 0.
    EXPECT_EQ(empty.ServiceID, -1);
    EXPECT_EQ(empty.gotoPage, -1);
    EXPECT_EQ(empty.maxEvery, -1);
    ASSERT_EQ(r.images.size(), 1u);
    const TImageInfo& i = *r.images[0];
    EXPECT_EQ(i.identifier, 12);
    EXPECT_EQ(i.localName, QStringLiteral("a.png"));
    EXPECT_EQ(i.version, 3);
    EXPECT_EQ(i.profile, 2);
    EXPECT_EQ(i.itype, 1);
    EXPECT_EQ(i.LoadURL, QStringLiteral("http://127.0.0.1/a.png"));
    // Parsing only describes the image; loading it is a later step.
    EXPECT_FALSE(i.loaded);
}

// One bad value anywhere fails the whole parse. The result then carries an error text and no tree,
// frame or image, while the alert list exists in any case.
TEST_F(ProfileParser, FailuresDropWhatWasBuiltButKeepAlertsRead)
{
    // Apart from the first, these documents are well formed and break on a single number. That
    // includes numbers inside option strings, such as bgColorR=red or vis=two, and a page number
    // so high that filling the gaps below it would be hopeless.
    const struct {
        const char* what;
        QByteArray xml;
    } cases[] = {
        {"not well-formed", "<profile><alert><alertservice>1</alertservice></alert><component>"},
        {"empty integer", profile({{1, 1, "page", "P"}}, kFrame + "<startpage></startpage>")},
        {"integer with letters", profile({{1, 1, "page", "P"}}, kFrame + "<returnpage>2x</returnpage>")},
        {"frame integer", profile({{1, 1, "page", "P"}}, "<frame><pv>wide</pv></frame>")},
        {"image integer", profile({{1, 1, "page", "P"}}, "<limage><limageID>x</limageID></limage>")},
        {"colour option", profile({{1, 1, "page", "P", "", "bgColorR=red"}})},
        {"condition option", profile({{1, 1, "switch", "S", "", "", "vis=two"}})},
        {"page number far too large", profile({{2000000000, 1, "switch", "S"}})},
    };
    for (const auto& c : cases) {
        // Puts an alert ahead of the profile, so something has been read before the failure. The
        // cut at the profile tag drops the XML declaration, which may stand only at the very start
        // of a document and would otherwise be an error of its own.
        const QByteArray xml = "<x><alert><alertservice>1</alertservice></alert>"
            + c.xml.mid(c.xml.indexOf("<profile>")) + "</x>";
        // The broken document is passed as it is, since it already carries an alert and has to
        // fail through its own missing end tags.
        const auto r = parseProfileXML(QByteArray(c.what) == QByteArray("not well-formed") ? c.xml : xml);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        EXPECT_FALSE(r.basePage) << c.what;
        EXPECT_FALSE(r.startFrame) << c.what;
        EXPECT_TRUE(r.images.empty()) << c.what;
        ASSERT_TRUE(r.alerts) << c.what;
    }
    // Alerts read before the failure stay.
    const auto r = parseProfileXML("<p><alert><alertservice>4</alertservice></alert>"
                                   "<alert><alertservice>x</alertservice></alert></p>");
    EXPECT_FALSE(r.ok);
    // The second alert, whose service number is x, is the one that fails, and it does not enter
    // the list. The one before it remains with its service 4.
    ASSERT_EQ(r.alerts->alerts.size(), 1u);
    EXPECT_EQ(r.alerts->alerts[0]->ServiceID, 4);
}

// In demo mode the start page gets one more cell, which lets the user leave the demo, and images
// are not queued. Pages and frames are read as usual.
TEST_F(ProfileParser, DemoAddsStopCellAndDropsImages)
{
    TProfileParseOptions o;
    o.demo = 2;
    o.stopDemoName = QStringLiteral("Demo beenden");
    const auto r = parseProfileXML(
        profile({{1, 1, "page", "Start"}, {1, 2, "switch", "Lamp"}},
            "<frame><type>h</type><frames><frame><page>1</page></frame><frame><page>2</page></frame></frames>"
            "</frame><startpage>1</startpage><limage><limageID>3</limageID></limage>"),
        o);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.complete());
    // The start page is the first in the root's section.
    const TzarvoPageComponent* start = r.basePage->getSection(0)->getCell(0);
    EXPECT_EQ(start->name(), QStringLiteral("Start"));
    // The extra cell is appended after the page's own cells, here behind Lamp.
    const TzarvoPageComponent* stop = start->getSection(0)->children().last();
    EXPECT_EQ(stop->componentType(), QStringLiteral("sendvalue"));
    EXPECT_EQ(stop->name(), QStringLiteral("Demo beenden"));
    EXPECT_EQ(stop->options(), QStringLiteral("stopdemo=1"));
    // The cell follows no status group, and its enable and visibility settings are checked as
    // well, because it does not come from a component element that could have set them.
    EXPECT_TRUE(stop->statusGroup().isEmpty());
    EXPECT_EQ(stop->enableMode(), 1);
    EXPECT_EQ(stop->visibilityValue(), kConditionUnknown);
    EXPECT_TRUE(r.images.empty());
    // Both frames stay, although the profile has no page 2.
    EXPECT_EQ(r.startFrame->childeren.size(), 2u);
}

// The current value of a node lives in a shared store under account, status group and value kind.
// A successful parse clears the first values of the groups it binds, so an old reading does not
// appear on a new page.
TEST_F(ProfileParser, ParsedNodesStartWithFreshCurrentValues)
{
    // The first three keys belong to account 9, the one the binding reports, and the last to
    // account 8, with the same group 4/4/4.
    SetStatusValue(QStringLiteral("9.4/4/4.I1"), QStringLiteral("12"));
    SetStatusValue(QStringLiteral("9.4/4/4.F1"), QStringLiteral("1.5"));
    SetStatusValue(QStringLiteral("9.4/4/4.I2"), QStringLiteral("13"));
    SetStatusValue(QStringLiteral("8.4/4/4.I1"), QStringLiteral("14"));
    TProfileParseOptions options;
    options.binding = &binding;
    const auto r = parseProfileXML(
        profile({{1, 1, "page", "P"}, {1, 2, "switch", "S", "", "", "", 0, "4/4/4"}}), options);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.basePage->binding(), &binding);
    const TzarvoPageComponent* sw = page(r, "1")->getSection(0)->getCell(0);
    // I1 and F1 held 12 and 1.5 before the parse and now read zero. The second value, I2, is left
    // alone and still gives 13.
    EXPECT_EQ(sw->currentIValue(), 0);
    EXPECT_EQ(sw->currentFValue(), 0.0);
    EXPECT_EQ(sw->currentIValue2(), 13);
    EXPECT_EQ(GetStatusValue(QStringLiteral("8.4/4/4.I1")), QStringLiteral("14")); // another account
    // A parse that fails leaves the values of the tree on screen as they are.
    SetStatusValue(QStringLiteral("9.4/4/4.I1"), QStringLiteral("3"));
    EXPECT_FALSE(parseProfileXML("<profile><component>").ok);
    // The node reads the store at the time of the call, so the 3 written after its parse shows up
    // here.
    EXPECT_EQ(sw->currentIValue(), 3);
}

// The text of a field is the first piece of text directly inside it. A child element, a comment or
// a further CDATA section ends that piece, and what follows is not added.
TEST_F(ProfileParser, TextsAsTheDocumentHoldsThem)
{
    // Text of blanks alone counts as none, while blanks around other text stay. An empty CDATA
    // section does count as the first piece, so the tail behind it is lost. The K\xc3\xbc strings
    // are split because the c that follows is a hexadecimal digit and would be read as part of the
    // escape.
    const struct {
        const char* xml;
        const char* text;
    } cases[] = {
        {"Caf&#233; &amp; Bar", "Caf\xc3\xa9 & Bar"},
        {"K\xc3\xbc"
         "che \xe2\x82\xac",
            "K\xc3\xbc"
            "che \xe2\x82\xac"},
        {"<![CDATA[a<b]]>", "a<b"},
        {"  spaced  ", "  spaced  "},
        {"   ", ""},
        {"ab<!--note-->cd", "ab"}, // the first text only
        {"<b>bold</b>tail", "tail"},
        {"ab<b>x</b>cd", "ab"},
        {"ab<![CDATA[cd]]>", "ab"},
        {"<!--note-->ab", "ab"},
        {"<b>x</b>", ""},
        {"<![CDATA[]]>tail", ""},
        {"line1\r\nline2", "line1\nline2"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // The text goes in as the cell's desc, so the name of the cell shows what was read.
        const auto r = parseProfileXML(profile({{1, 1, "page", "P"}, {1, 2, "switch", c.xml}}));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(page(r, "1")->getSection(0)->getCell(0)->name(), QString::fromUtf8(c.text));
    }
    // A type is compared as the text it holds, whatever its spelling in the document.
    const auto r = parseProfileXML(profile({{1, 1, "page", "P"}, {1, 2, "sw&#105;tch", "A"},
        {1, 3, "<![CDATA[dimmer]]>", "B"}, {1, 4, "Schalter\xc3\xa4", "C"}}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const TzarvoPageComponent* section = page(r, "1")->getSection(0);
    EXPECT_EQ(
        names(section), (QStringList {"switch:A", "dimmer:B", QString::fromUtf8("Schalter\xc3\xa4:C")}));
    // Three children but two cells: the component of a type the program does not know is kept as a
    // child and left out of the cell count.
    EXPECT_EQ(section->getNumberOfCells(), 2);
}

// A component's fields are collected by exact element name, whatever their order, and what lies
// between them is passed over. A field that is left out reads as empty or 0.
TEST_F(ProfileParser, FieldsInAnyOrderAndWithMoreInThem)
{
    // The last case mixes comments, CDATA and child elements into fields: order 2 followed by a
    // comment still reads 2, and iex 1 followed by an empty element still reads 1. Names that are
    // a letter short, a letter long or in another case must not overwrite the real field.
    const struct {
        const char* what;
        const char* body; // of a component on page 1
        const char* type;
        const char* desc;
        const char* status;
        const char* options;
        int iex;
    } cases[] = {
        {"as profiles write them",
            "<page>1</page><order>2</order><type>switch</type><desc>A</desc><statusgroup>1/1/1</statusgroup>"
            "<sendgroup>1/1/2</sendgroup><value>5</value><extra>x=1</extra><rawextra>r=1</rawextra>"
            "<iex>1</iex>",
            "switch", "A", "1/1/1", "x=1", 1},
        {"reversed",
            "<iex>1</iex><rawextra>r=1</rawextra><extra>x=1</extra><value>5</value>"
            "<sendgroup>1/1/2</sendgroup><statusgroup>1/1/1</statusgroup><desc>A</desc><type>switch</type>"
            "<order>2</order><page>1</page>",
            "switch", "A", "1/1/1", "x=1", 1},
        {"a repeated field: the last counts",
            "<page>1</page><order>2</order><type>text</type><desc>A</desc><desc>B</desc><extra>x=1</extra>"
            "<extra>x=2</extra>",
            "text", "B", "", "x=2", 0},
        {"loose text and other elements between fields",
            "<page>1</page>loose<note>n</note><order>2</order><type>switch</type>more<desc>A</desc>",
            "switch", "A", "", "", 0},
        {"names near a field's are no fields",
            "<page>1</page><order>2</order><type>switch</type><desc>A</desc><descx>B</descx><des>C</des>"
            "<Desc>D</Desc><statusgroupx>9</statusgroupx><statusgrou>8</statusgrou><pag>7</pag>",
            "switch", "A", "", "", 0},
        {"numbers and type with more in them",
            "<page><![CDATA[1]]></page><order>2<!--c--></order><type><!--t--><![CDATA[dimmer]]></type>"
            "<desc>A<b>bold</b></desc><iex>1<b/></iex>",
            "dimmer", "A", "", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Page 1 is written first and the body under test goes unchanged into a second component,
        // so the section should end up with exactly one child.
        const QByteArray xml = "<profile>" + kFrame
            + "<startpage>1</startpage>"
              "<component><page>1</page><order>1</order><type>page</type><desc>P</desc></component>"
              "<component>"
            + c.body + "</component></profile>";
        const auto r = parseProfileXML(xml);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const TzarvoPageComponent* section = page(r, "1")->getSection(0);
        ASSERT_EQ(section->childCount(), 1);
        const TzarvoPageComponent* cell = section->child(0);
        EXPECT_EQ(cell->componentType(), QLatin1String(c.type));
        EXPECT_EQ(cell->name(), QLatin1String(c.desc));
        EXPECT_EQ(cell->statusGroup(), QLatin1String(c.status));
        EXPECT_EQ(cell->options(), QLatin1String(c.options));
        EXPECT_EQ(cell->iexKind(), c.iex);
    }
}

// A component is finished before the elements nested in it are looked at. Inner components and
// settings therefore act as if they stood right behind the outer one.
TEST_F(ProfileParser, ElementsInsideAComponentCountAfterIt)
{
    // Elements of interest inside a component's children are read where they stand, after the
    // component itself is placed.
    const QByteArray xml = "<profile>" + kFrame
        + "<startpage>1</startpage>"
          "<component><page>1</page><order>1</order><type>page</type><desc>P</desc></component>"
          "<component><page>1</page><order>2</order><type>switch</type><desc>Outer</desc>"
          "<extra>x=1<md5>inside</md5></extra>"
          "<note><component><page>1</page><order>3</order><type>dimmer</type><desc>Inner</desc>"
          "</component></note><returnpage>4</returnpage></component>"
          "<component><page>1</page><order>4</order><type>text</type><desc>After</desc></component>"
          "</profile>";
    const auto r = parseProfileXML(xml);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const TzarvoPageComponent* section = page(r, "1")->getSection(0);
    // Inner sits in a note element of Outer and follows it directly, ahead of the component that
    // comes later in the document.
    EXPECT_EQ(names(section), (QStringList {"switch:Outer", "dimmer:Inner", "text:After"}));
    // The md5 element ends the text of the options, so its content does not leak into them; it is
    // read as the setting checked below.
    EXPECT_EQ(section->getCell(0)->options(), QStringLiteral("x=1"));
    EXPECT_EQ(r.settings.md5, QStringLiteral("inside"));
    EXPECT_EQ(r.settings.returnpage, 4);
}

TEST_F(ProfileParser, DeeplyNestedComponentsNeitherCrashNorLose)
{
    // Components nested far beyond any real configuration are walked without the stack.
    constexpr int kDepth = 200'000;
    // The page comes first, outside the nesting, so the deep cell has a place to go.
    QByteArray xml = "<profile>" + kFrame
        + "<startpage>1</startpage>"
          "<component><page>1</page><order>1</order><type>page</type><desc>P</desc></component>";
    // These wrappers have no page, order or type of their own and are dropped as such. A walk that
    // called itself once per level would need 200,000 stack frames here.
    for (int i = 0; i < kDepth; ++i)
        xml += "<component>";
    xml += "<component><page>1</page><order>2</order><type>switch</type><desc>Deep</desc></component>";
    for (int i = 0; i < kDepth; ++i)
        xml += "</component>";
    xml += "</profile>";
    const auto r = parseProfileXML(xml);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The one component with fields, at the bottom, is still found and placed.
    EXPECT_EQ(names(page(r, "1")->getSection(0)), (QStringList {"switch:Deep"}));
}

// Whatever the damage, there are two outcomes allowed: a refusal with a reason and no tree, or a
// result that can be saved and loaded again.
TEST_F(ProfileParser, DamagedCopiesOfARealConfigurationFailCleanly)
{
    QFile f(QDir::cleanPath(testutil::fixturePath(QStringLiteral("../../resources/builtin/Demo1en.xml"))));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // Counts the copies that could still be read. Were all of them refused, the checks at the end
    // of the loop would never run, and the final comparison catches that.
    int read = 0;
    for (const Mutation& m : Mutations(good, 1000)) {
        SCOPED_TRACE(m.what.toStdString());
        const auto r = parseProfileXML(m.bytes);
        // The alert list has to exist for a refused copy too.
        ASSERT_TRUE(r.alerts);
        if (!r.ok) {
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_FALSE(r.basePage);
            continue;
        }
        ++read;
        ASSERT_TRUE(r.basePage);
        // Whatever was read must come back from the account's caches.
        EXPECT_NO_THROW(TzarvoPageComponent().LoadFromBytes(r.basePage->SaveToBytes()));
        // A copy can be read and still lack a frame, since a missing frame makes a result
        // incomplete rather than failed.
        if (r.startFrame) {
            EXPECT_NO_THROW(TzarvoFrameData().LoadFromBytes(r.startFrame->SaveToBytes()));
        }
        EXPECT_NO_THROW(TzarvoAlerts().LoadFromBytes(r.alerts->SaveToBytes()));
    }
    EXPECT_GT(read, 0);
}
