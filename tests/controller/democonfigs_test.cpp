// The built-in demonstration configurations: their shape, and that every id and group they use
// is one the demo device answers.
#include "base/builtin.h"
#include "base/localimages.h"
#include "base/text.h"
#include "controller/democontroller.h"
#include "controller/demoscenes.h"
#include "controller/profileparser.h"

#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The codes are also the endings of the configuration file names. English serves as the reference
// to which the other languages are compared.
const QStringList languages = {"en", "de", "fr", "nl", "it", "es", "sv", "ru"};

// Climbs two levels from the fixtures folder to the source root. For example, /src/tests/fixtures/
// with "resources/x" becomes /src/resources/x.
QString sourcePath(const QString& rel)
{
    // Lexically: the fixtures folder need not exist.
    return QDir::cleanPath(testutil::fixturePath(QStringLiteral("../../") + rel));
}

// Demo 2 in German is read from Demo2de.xml. A file that cannot be opened gives empty text, which
// the shape test asserts against before it parses.
QByteArray configText(int demo, const QString& lang)
{
    QFile f(sourcePath(QStringLiteral("resources/builtin/Demo%1%2.xml").arg(demo).arg(lang)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds one component element as plain text and numbers. A missing element leaves an empty string
// or 0, so a page or order of 0 means the component is not placed.
struct Component {
    int page = 0;
    int order = 0;
    QString type, desc, status, send, value, extra, raw;
    int iex = 0;
};

// For id, target and page, -1 means that the element is absent, which keeps it apart from a
// written 0. For baseframeid an absent element and a written 0 look the same.
struct Frame {
    QString type, pt;
    int id = -1, target = -1, page = -1, baseframeid = 0;
    std::vector<Frame> children;
};

// The rows of type page are stored twice, in the components list and again in the map by page
// number. That is why the shape test subtracts the number of pages to count the cells.
struct Config {
    int startpage = 0;
    std::vector<Frame> topFrames;
    std::vector<Component> components;
    std::map<int, Component> pages; // page number -> its page component
};

// In pugixml a missing child is a null node whose text is empty, so no check is needed before the
// call. The bytes are UTF-8 and have to be decoded as such for the translated names.
QString childText(pugi::xml_node n, const char* name)
{
    return QString::fromUtf8(n.child(name).text().get());
}

Frame readFrame(pugi::xml_node n)
{
    Frame f;
    f.type = childText(n, "type");
    f.pt = childText(n, "pt");
    // The node is tested first because as_int gives 0 for a missing element, and 0 could be taken
    // for a real id.
    f.id = n.child("id") ? n.child("id").text().as_int() : -1;
    f.target = n.child("target") ? n.child("target").text().as_int() : -1;
    f.page = n.child("page") ? n.child("page").text().as_int() : -1;
    f.baseframeid = n.child("baseframeid").text().as_int();
    // Nested frames sit inside a "frames" element. Without that element the loop runs over a null
    // node and does nothing, which ends the recursion.
    for (pugi::xml_node c : n.child("frames").children("frame"))
        f.children.push_back(readFrame(c));
    return f;
}

// Reads what the profile parser reads, with the test's own walk.
Config readConfig(const QByteArray& text, QString* error)
{
    Config c;
    pugi::xml_document doc;
    const auto r = doc.load_buffer(text.constData(), size_t(text.size()));
    // The error text is set only on failure, so callers pass in an empty string and test whether
    // it stayed empty. Empty input is refused too, since a document needs a root element.
    if (!r) {
        *error = QString::fromLatin1(r.description());
        return c;
    }
    const pugi::xml_node root = doc.document_element();
    c.startpage = root.child("startpage").text().as_int();
    for (pugi::xml_node f : root.children("frame"))
        c.topFrames.push_back(readFrame(f));
    // Keeps the order of the file. The language comparison relies on this when it pairs the rows
    // of two files by their index.
    for (pugi::xml_node n : root.children("component")) {
        Component k;
        k.page = n.child("page").text().as_int();
        k.order = n.child("order").text().as_int();
        k.type = childText(n, "type");
        k.desc = childText(n, "desc");
        k.status = childText(n, "statusgroup");
        k.send = childText(n, "sendgroup");
        k.value = childText(n, "value");
        k.extra = childText(n, "extra");
        k.raw = childText(n, "rawextra");
        k.iex = n.child("iex").text().as_int();
        c.components.push_back(k);
        // A second page row with the same number replaces the first in the map, while both stay in
        // the components list.
        if (k.type == QLatin1String("page"))
            c.pages[k.page] = k;
    }
    return c;
}

// The status ids the device answers with a value, and the groups it acts on.
QSet<QString> typedSlots()
{
    // Asks a real device object for every slot number instead of keeping a list here, so the set
    // follows the device. The numbers become text because the configurations store status ids as
    // text.
    TDemoController device;
    QSet<QString> s;
    for (int n = 0; n < TDemoController::SlotCount; ++n) {
        if (device.statusInfo(n).t != TStatusInfo::None)
            s.insert(QString::number(n));
    }
    return s;
}

QSet<QString> knownGroups()
{
    // Combines the device's group table with a few addresses added by hand. Two of these, 3/1/0
    // and 0/0/0, appear again below, where a sendvalue cell uses them to run a scene.
    QSet<QString> g;
    for (const auto& row : demodevice::groupTable())
        g.insert(QLatin1String(row.group));
    for (const char* special :
        {"3/1/0", "0/0/0", "4/0/2", "4/0/3", "4/0/4", "4/0/5", "4/0/6", "4/0/7", "4/0/8"})
        g.insert(QLatin1String(special));
    return g;
}

// The demo picture ids of the image cache.
const std::set<int> demoPictures = {100001, 19, 22, 100002, 100003, 100004, 100005, 100006, 100007, 100008,
    100009, 100010, 16, 20, 18, 21, 400001, 400019, 300011, 400007, 400009, 400015, 400011, 400016};

// The cell types a demo may use. A component of a type not listed here fails the shape test, so a
// new type has to be added here first.
const QSet<QString> cellTypes = {"emptystartup", "switch", "dimmer", "page", "subpage", "sendvalue", "tempc",
    "inten", "wind", "press", "humid", "tempcontrol", "rgb", "camera", "time", "freevalue", "freecontrol",
    "flextext", "iconrow", "text", "sonos", "rtc", "url", "graph", "groupheader", "albumcover", "staticimage",
    "weatherinfo", "ocppcharger", "pwrelement"};

} // namespace

// The parameter is the demo number. The values are given in the instantiation further down, and
// each test loads the files it needs from that number.
class DemoConfig : public ::testing::TestWithParam<int> { };

TEST_P(DemoConfig, EveryLanguageHasTheDemoShape)
{
    const int demo = GetParam();
    for (const QString& lang : languages) {
        const QByteArray text = configText(demo, lang);
        ASSERT_FALSE(text.isEmpty()) << "Demo" << demo << lang.toStdString();
        QString error;
        const Config c = readConfig(text, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const std::string where = "demo " + std::to_string(demo) + " " + lang.toStdString();

        // Pages 1..N without gaps, each named; the start page among them.
        const int pages = int(c.pages.size());
        EXPECT_GE(pages, 11) << where;
        EXPECT_LE(pages, 14) << where;
        // The map has as many entries as the loop has steps, so finding every number from 1 up
        // also rules out others. With pages 1, 2 and 4 the count is 3 and the check fails at page
        // 3.
        for (int p = 1; p <= pages; ++p) {
            ASSERT_TRUE(c.pages.count(p)) << where << " page " << p;
            EXPECT_FALSE(c.pages.at(p).desc.isEmpty()) << where << " page " << p;
        }
        EXPECT_GE(c.startpage, 1);
        EXPECT_LE(c.startpage, pages);
        // Page rows are components as well, so they are taken off here, while the upper limit
        // below counts all rows. A file with 11 pages and 80 cells has 91 rows, inside that limit.
        const int cells = int(c.components.size()) - pages;
        EXPECT_GE(cells, 80) << where;
        EXPECT_LE(int(c.components.size()), 147) << where;

        // One horizontal frame holding two page frames; navigation targets that exist.
        ASSERT_EQ(c.topFrames.size(), 1u) << where;
        const Frame& top = c.topFrames.front();
        EXPECT_EQ(top.type, QStringLiteral("h"));
        ASSERT_EQ(top.children.size(), 2u);
        // The set starts with the top frame's own id, so the base frame and the navigation targets
        // may name the horizontal frame or either of its two children.
        std::set<int> ids = {top.id};
        for (const Frame& f : top.children) {
            EXPECT_EQ(f.type, QStringLiteral("p"));
            EXPECT_TRUE(f.children.empty());
            EXPECT_TRUE(f.page >= 1 && f.page <= pages) << where;
            ids.insert(f.id);
        }
        EXPECT_TRUE(ids.count(top.baseframeid)) << where;
        for (const Frame& f : top.children)
            EXPECT_TRUE(f.target == -1 || ids.count(f.target)) << where;

        // Every component is placed (the parser drops those without page, order or type).
        QSet<QString> kinds;
        for (const Component& k : c.components) {
            EXPECT_GT(k.page, 0) << where;
            EXPECT_GT(k.order, 0) << where;
            EXPECT_TRUE(cellTypes.contains(k.type)) << where << " " << k.type.toStdString();
            kinds.insert(k.type);
            // The value of a subpage cell is the number of the page it opens. Text that is not a
            // number converts to 0, which is below the first page and fails the range check.
            if (k.type == QLatin1String("subpage")) {
                const int target = k.value.toInt();
                EXPECT_TRUE(target >= 1 && target <= pages) << where << " subpage " << k.value.toStdString();
            }
        }
        // Every demo has to show each of these kinds at least once, in every language. A
        // temperature may be shown by either of two kinds, so that one is checked separately.
        for (const char* kind : {"switch", "dimmer", "sendvalue", "time", "tempcontrol", "iconrow", "camera",
                 "graph", "rgb", "subpage"})
            EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << where << " has no " << kind;
        EXPECT_TRUE(kinds.contains("freevalue") || kinds.contains("tempc")) << where;
    }
}

TEST_P(DemoConfig, UsesOnlyWhatTheDemoDeviceKnows)
{
    const int demo = GetParam();
    const QSet<QString> slotIds = typedSlots();
    const QSet<QString> groups = knownGroups();
    TDemoController device;
    std::set<int> scenes;
    for (const TSceneinfo& s : device.sceneList())
        scenes.insert(s.sid);

    // The English file stands for all languages here: LanguagesDifferOnlyInTexts holds the others
    // to the same groups and values, and to the same options except in rows with a "yname".
    QString error;
    const Config c = readConfig(configText(demo, QStringLiteral("en")), &error);
    ASSERT_TRUE(error.isEmpty());
    for (const Component& k : c.components) {
        const std::string where = "demo " + std::to_string(demo) + " page " + std::to_string(k.page) + " "
            + k.type.toStdString() + " " + k.desc.toStdString();
        const bool isPage = k.type == QLatin1String("page");
        // Clocks have no time slot in the demo device: they show the time since the page opened.
        if (!k.status.isEmpty() && k.type != QLatin1String("rgb")) {
            EXPECT_TRUE(slotIds.contains(k.status)) << where << " status " << k.status.toStdString();
        }
        if (!k.send.isEmpty()) {
            EXPECT_TRUE(groups.contains(k.send)) << where << " group " << k.send.toStdString();
        }
        // These two cells both show a state and change it, so they need a status id as well as a
        // send group.
        if (k.type == QLatin1String("switch") || k.type == QLatin1String("dimmer")) {
            EXPECT_FALSE(k.status.isEmpty()) << where;
            EXPECT_FALSE(k.send.isEmpty()) << where;
        }
        // An rgb cell keeps a status id and a send group for each colour in its options. They are
        // checked here, which is why the general status check leaves this type out.
        if (k.type == QLatin1String("rgb")) {
            for (const char* key : {"RSt", "GSt", "BSt"})
                EXPECT_TRUE(slotIds.contains(GetExtraValue(k.extra, QLatin1String(key)))) << where << key;
            for (const char* key : {"RSg", "GSg", "BSg"})
                EXPECT_TRUE(groups.contains(GetExtraValue(k.extra, QLatin1String(key)))) << where << key;
        }
        if (k.type == QLatin1String("tempcontrol") || k.type == QLatin1String("freecontrol")) {
            // The option may be missing altogether. The found argument tells a missing key from
            // one that is present with an empty value, and only a present one is looked up.
            bool found = false;
            const QString ct = GetExtraValue(k.extra, QStringLiteral("ct"), &found);
            if (found) {
                EXPECT_TRUE(slotIds.contains(ct)) << where;
            }
        }
        if (k.type == QLatin1String("iconrow")) {
            const int icons = GetExtraValue(k.extra, QStringLiteral("nroficons")).toInt();
            EXPECT_GT(icons, 0) << where;
            // The icons count from 0, so nroficons=3 means the prefixes icon0, icon1 and icon2,
            // and the first background is looked up as "icon0bgcu".
            for (int i = 0; i < icons; ++i) {
                const QString p = QStringLiteral("icon%1").arg(i);
                EXPECT_FALSE(GetExtraValue(k.extra, p + "bgcu").isEmpty())
                    << where << " icon " << i << " hidden";
                const QStringList stat = GetExtraValue(k.extra, p + "stat").split(u'-');
                // Only an entry of four parts is taken to name a status slot, in its first part.
                // For "12-0-1-1" the slot to look up is 12.
                if (stat.size() == 4) {
                    EXPECT_TRUE(slotIds.contains(stat[0])) << where;
                }
                for (const char* g : {"slgr", "usgr"}) {
                    bool found = false;
                    const QString group = GetExtraValue(k.extra, p + g, &found);
                    if (found) {
                        EXPECT_TRUE(groups.contains(group)) << where;
                    }
                }
                bool isScene = false;
                const QString scene = GetExtraValue(k.extra, p + "sceneid", &isScene);
                if (isScene) {
                    // Scene numbers of demo 3 are translated before they are sent, so the
                    // translated number is the one the device must know. The other demos send the
                    // number as written.
                    const QString sent = demo == 3 ? demodevice::demo3SceneValue(scene) : scene;
                    EXPECT_TRUE(scenes.count(sent.toInt())) << where << " scene " << scene.toStdString();
                }
            }
        }
        if (k.type == QLatin1String("sendvalue")) {
            bool isScene = false;
            // The first five characters are the value type and not a list item, so they are
            // skipped before the key lookup.
            const QString scene = GetExtraValue(k.extra.mid(5), QStringLiteral("sceneID"), &isScene);
            // A sceneID option wins. Without it the cell's value counts as a scene only if the
            // cell sends to one of the two scene groups.
            QString sent;
            if (isScene)
                sent = scene;
            else if (k.send == QLatin1String("3/1/0") || k.send == QLatin1String("0/0/0"))
                sent = k.value;
            if (!sent.isEmpty()) {
                if (demo == 3)
                    sent = demodevice::demo3SceneValue(sent);
                EXPECT_TRUE(scenes.count(sent.toInt())) << where << " runs no scene";
            } else {
                // Without a scene the cell has to send its value somewhere, so an empty send group
                // would leave it with no effect.
                EXPECT_FALSE(k.send.isEmpty()) << where;
            }
        }
        if (k.type == QLatin1String("camera")) {
            // Demo cameras point nowhere outside: a demo video number and a size only.
            for (const char* key : {"url", "urlex", "rtspurl", "rtspurlex", "image-path"})
                EXPECT_FALSE(k.extra.contains(QLatin1String(key) + QLatin1Char('='))) << where;
            EXPECT_TRUE(k.extra.contains(QStringLiteral("demonr="))) << where;
            EXPECT_TRUE(k.extra.contains(QStringLiteral("size="))) << where;
        }
        // The value is the statistics id of the chart, which the next test uses to find the
        // recording.
        if (k.type == QLatin1String("graph")) {
            EXPECT_GT(k.value.toInt(), 0) << where;
        }
        // Pictures by id come from the demo picture table.
        for (const char* key : {"fgImageID", "bgImageID", "IconID"}) {
            bool found = false;
            const QString id = GetExtraValue(k.extra, QLatin1String(key), &found);
            if (found) {
                EXPECT_TRUE(demoPictures.count(id.toInt())) << where << " " << key << " " << id.toStdString();
            }
        }
        // Pages with iex 1 must name a foreground picture; the navigation test below treats the
        // same pages as photo pages.
        if (isPage && k.iex == 1) {
            EXPECT_FALSE(GetExtraValue(k.extra, QStringLiteral("fgImageID")).isEmpty()) << where;
        }
    }
}

TEST_P(DemoConfig, EveryPeriodOfAChartShowsItsOwnQuantity)
{
    // What each recording holds; a chart's statistic ids, whichever period button chose them,
    // must all be answered with recordings of one quantity.
    const std::map<QString, QString> quantityOf
        = {{"DEMOSTATS1", "room temperature"}, {"DEMOSTATS2", "outside temperature"}, {"DEMOSTATS3", "power"},
            {"DEMOSTATS4", "humidity"}, {"DEMOSTATS5", "wind"}, {"DEMOSTATS6", "outside temperature"},
            {"DEMOSTATS7", "room temperature"}, {"DEMOSTATS8", "power"}};
    const int demo = GetParam();
    for (const QString& lang : languages) {
        QString error;
        const Config c = readConfig(configText(demo, lang), &error);
        ASSERT_TRUE(error.isEmpty());
        for (const Component& k : c.components) {
            if (k.type != QLatin1String("graph"))
                continue;
            const std::string where
                = "demo " + std::to_string(demo) + " " + lang.toStdString() + " " + k.desc.toStdString();
            // Starts from the chart's main id and adds the ids of the period buttons and the
            // second series. Being a set, it counts a period that repeats the main id once.
            std::set<int> ids = {k.value.toInt()};
            for (const char* key : {"EIH", "EID", "EIW", "EIM", "EIY", "2ndSID"}) {
                bool found = false;
                const QString id = GetExtraValue(k.extra, QLatin1String(key), &found);
                if (found)
                    ids.insert(id.toInt());
            }
            std::set<QString> quantities;
            std::set<QString> resources;
            for (int id : ids) {
                const QString resource = demodevice::statsSourceFor(id, 0).resource;
                // A resource missing from the table above would make the at call throw, so a new
                // recording must be entered there with its quantity first.
                ASSERT_TRUE(quantityOf.count(resource)) << where << " " << id;
                quantities.insert(quantityOf.at(resource));
                resources.insert(resource);
            }
            // DEMOSTATS2 and DEMOSTATS6 may share a chart, as both hold the outside temperature.
            // DEMOSTATS2 with DEMOSTATS3 would give two quantities, temperature and power, and
            // fail.
            EXPECT_EQ(quantities.size(), 1u) << where;
            // Two periods of one chart are two recordings, not one shown twice.
            EXPECT_EQ(resources.size(), ids.size()) << where;
        }
    }
}

TEST_P(DemoConfig, OptionsAreWrittenAsTheCellsReadThem)
{
    // A key lookup ignores an item without "=", so only the flags the cells find as plain
    // substrings may stand alone.
    const QRegularExpression flag(
        QStringLiteral("^(RO|Inv|TextTop|TextBottom|TextCenter|TextRight|Extended|OE|"
                       "SW[0-9]{3}|Step:[0-9]{3})$"));
    QString error;
    const Config c = readConfig(configText(GetParam(), QStringLiteral("en")), &error);
    for (const Component& k : c.components) {
        QString options = k.extra;
        if (k.type == QLatin1String("sendvalue")) {
            // Five characters of value type, then an optional icon ("IM" and three digits, "left").
            options = k.extra.mid(5);
            static const QRegularExpression icon(QStringLiteral("^IM[0-9]{3}( left)?(,|$)"));
            options.remove(icon);
        }
        // Empty parts are skipped, so a comma at the end or two in a row do not count as an
        // option.
        for (const QString& item : options.split(u',', Qt::SkipEmptyParts)) {
            if (!item.contains(u'=')) {
                EXPECT_TRUE(flag.match(item).hasMatch())
                    << k.type.toStdString() << " " << k.desc.toStdString() << ": option \""
                    << item.toStdString() << "\" is never read";
            }
        }
    }
}

TEST_P(DemoConfig, LanguagesDifferOnlyInTexts)
{
    const int demo = GetParam();
    QString error;
    const Config en = readConfig(configText(demo, QStringLiteral("en")), &error);
    for (const QString& lang : languages) {
        const Config other = readConfig(configText(demo, lang), &error);
        // The loop below uses one index for both files, so the counts must agree before any row is
        // compared.
        ASSERT_EQ(other.components.size(), en.components.size()) << lang.toStdString();
        int translated = 0;
        for (size_t i = 0; i < en.components.size(); ++i) {
            const Component& a = en.components[i];
            const Component& b = other.components[i];
            EXPECT_EQ(a.type, b.type);
            EXPECT_EQ(a.page, b.page);
            EXPECT_EQ(a.status, b.status);
            EXPECT_EQ(a.send, b.send);
            EXPECT_EQ(a.value, b.value);
            // Rows whose options hold a "yname" may differ between languages. In all other rows
            // the options must be the same to the character.
            if (!a.extra.contains(QLatin1String("yname"))) {
                EXPECT_EQ(a.extra, b.extra);
            }
            if (a.desc != b.desc)
                ++translated;
        }
        // English is in the list too and is compared with itself, which gives no translated row,
        // so it is exempt. For the others more than half must differ: with 101 rows the limit is
        // 50, so at least 51.
        if (lang != QLatin1String("en")) {
            EXPECT_GT(translated, int(en.components.size()) / 2)
                << lang.toStdString() << " looks untranslated";
        }
    }
}

TEST_P(DemoConfig, ParsesIntoATreeWithStartPageAndFrames)
{
    const int demo = GetParam();
    for (const QString& lang : languages) {
        const std::string where = "demo " + std::to_string(demo) + " " + lang.toStdString();
        // With these options the parser adds the cell that ends the demo and gives it this name,
        // which is looked for on the start page below.
        TProfileParseOptions options;
        options.demo = demo;
        options.stopDemoName = QStringLiteral("Stop demo");
        const TProfileParseResult r = parseProfileXML(configText(demo, lang), options);
        ASSERT_TRUE(r.ok) << where << " " << r.error.toStdString();
        ASSERT_TRUE(r.complete()) << where;
        EXPECT_TRUE(r.images.empty()) << "a demo keeps no image list";

        // Root "base" whose section starts with the start page, then every other page.
        const TzarvoPageComponent* root = r.basePage.get();
        EXPECT_EQ(root->componentType(), QStringLiteral("page"));
        EXPECT_EQ(root->name(), QStringLiteral("base"));
        EXPECT_EQ(root->nodeValue(), QStringLiteral("-1"));
        // The tree alternates between components and sections: the base page holds a section whose
        // cells are the pages, and each page holds a section with its own cells.
        const TzarvoPageComponent* pages = root->getSection(0);
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->getNumberOfCells(), r.pageCount) << where;
        const TzarvoPageComponent* start = pages->getCell(0);
        EXPECT_EQ(start->nodeValue(), QString::number(r.settings.startpage));
        // Names are collected from all pages before any navigation cell is checked, since a cell
        // on the start page may lead to a page that comes later in the list.
        std::map<QString, QString> pageNames;
        for (int n = 0; n < pages->getNumberOfCells(); ++n) {
            const TzarvoPageComponent* page = pages->getCell(n);
            EXPECT_EQ(page->componentType(), QStringLiteral("page"));
            EXPECT_FALSE(page->name().isEmpty()) << where << " page " << page->nodeValue().toStdString();
            // Ends the test if a page has no section, because the start page's section is
            // dereferenced below without a further check.
            ASSERT_NE(page->getSection(0), nullptr);
            pageNames[page->nodeValue()] = page->name();
        }

        // The start page ends with the cell that stops the demo; its navigation cells show
        // their target pages' names.
        const TzarvoPageComponent* section = start->getSection(0);
        const TzarvoPageComponent* last = section->getCell(section->getNumberOfCells() - 1);
        EXPECT_EQ(last->componentType(), QStringLiteral("sendvalue"));
        EXPECT_EQ(last->name(), QStringLiteral("Stop demo"));
        EXPECT_EQ(last->options(), QStringLiteral("stopdemo=1"));
        for (int n = 0; n < section->getNumberOfCells(); ++n) {
            const TzarvoPageComponent* cell = section->getCell(n);
            if (cell->componentType() == QLatin1String("subpage")) {
                // Looking up a page number that is not in the map gives an empty name, so a cell
                // that leads nowhere fails here as soon as it has a name of its own.
                EXPECT_EQ(cell->name(), pageNames[cell->nodeValue()]) << where;
            }
        }

        // One horizontal frame holding two page frames.
        const TzarvoFrameData& frame = *r.startFrame;
        EXPECT_EQ(frame.frameType, QStringLiteral("h"));
        ASSERT_EQ(frame.childeren.size(), 2u) << where;
        for (const auto& child : frame.childeren)
            EXPECT_EQ(child->frameType, QStringLiteral("p"));
    }
}

namespace {

// Glyph name of every numbered icon, from the icon table the pictures are drawn from.
std::map<int, QString> iconGlyphs()
{
    // Takes lines of the form number, then glyph name, and passes over all others. If the file
    // cannot be opened the map stays empty, which the navigation test catches by asking for more
    // than 900 entries.
    std::map<int, QString> glyphs;
    QFile f(sourcePath(QStringLiteral("resources/icons/icons.map")));
    if (!f.open(QIODevice::ReadOnly))
        return glyphs;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // simplified turns runs of spaces and tabs into single spaces, so a table aligned in
        // columns splits into clean words.
        const QList<QByteArray> words = line.simplified().split(' ');
        bool number = false;
        // Short lines never reach the conversion, so number stays false and they are skipped like
        // lines that start with a word.
        const int n = words.size() >= 2 ? words[0].toInt(&number) : 0;
        if (number)
            glyphs[n] = QString::fromLatin1(words[1]);
    }
    return glyphs;
}

// The pictures that fit a page, by a word of its English name; a name may match several.
const std::vector<std::pair<const char*, QSet<QString>>>& fittingIcons()
{
    // The words are searched for as parts of the lower-case name, so "kitchen" also covers
    // "Kitchenette". An entry that starts with "picture:" is matched against the form shownIcon
    // gives for icon 999.
    static const std::vector<std::pair<const char*, QSet<QString>>> topics = {
        {"home", {"house", "home", "cottage", "cabin", "bungalow"}},
        {"apartment", {"apartment", "domain"}},
        {"office", {"business", "corporate_fare", "domain", "desk", "person", "groups", "business_center"}},
        {"floor plan", {"map", "picture:demo1_icon_fp"}},
        {"living", {"weekend", "living", "chair"}},
        {"lounge", {"weekend", "living", "chair", "coffee"}},
        {"kitchen", {"countertops", "kitchen", "restaurant", "soup_kitchen", "coffee", "dining"}},
        {"bedroom", {"bed", "king_bed", "bedtime"}},
        {"bath", {"bathtub", "bathroom", "shower"}},
        {"washroom", {"wc", "bathroom", "wash"}},
        {"garden", {"yard", "grass", "deck", "park"}},
        {"hall", {"house", "door_front"}},
        {"blinds", {"blinds", "roller_shades", "curtains"}},
        {"climate", {"thermostat", "device_thermostat", "heat_pump", "ac_unit", "hvac"}},
        {"energy", {"bolt", "electric_bolt", "solar_power"}},
        {"camera", {"videocam", "camera", "photo_camera"}},
        {"scene", {"auto_awesome", "dashboard", "tune", "celebration"}},
        {"central", {"dashboard", "tune", "apps"}},
        {"reception", {"room_service", "desk", "door_front"}},
        {"meeting", {"meeting_room", "groups"}},
        {"director", {"person", "business_center"}},
        {"server", {"dns", "storage", "lan"}},
        {"security", {"security", "shield", "lock"}},
        {"colour", {"color_lens", "palette"}},
        {"mood", {"color_lens", "palette", "mood"}},
        {"weather",
            {"sunny", "wb_sunny", "cloud", "wb_cloudy", "partly_cloudy_day", "thunderstorm", "umbrella"}},
    };
    return topics;
}

// What a page or navigation entry shows as its picture: a numbered icon's glyph, or the named
// picture of icon 999.
QString shownIcon(
    const QString& options, const QString& raw, bool onPhotoPage, const std::map<int, QString>& glyphs)
{
    // On such a page the picture number is the part of pfgicon0 before the first dash: "57-1"
    // gives 57. The ordinary Image option is not looked at.
    if (onPhotoPage) {
        const int n = GetExtraValue(raw, QStringLiteral("pfgicon0")).section(u'-', 0, 0).toInt();
        return glyphs.count(n) ? glyphs.at(n) : QStringLiteral("icon %1").arg(n);
    }
    const QString image = GetExtraValue(options, QStringLiteral("Image"));
    // Skips the two leading letters, so "IM012" gives 12.
    const int n = image.mid(2).toInt();
    if (n == 999)
        return QStringLiteral("picture:")
            + TLocalImages::demoPictureName(GetExtraValue(options, QStringLiteral("IconID")).toInt());
    // A number without a glyph comes back as "icon" and its text. No topic lists such a name, so
    // it is reported as a misfit and not passed over.
    return glyphs.count(n) ? glyphs.at(n) : QStringLiteral("icon ") + image;
}

// Empty when the picture fits one of the topics the English name names.
std::string iconMisfit(const QString& englishName, const QString& icon)
{
    // One matching topic is enough. "Office floor plan" contains both "office" and "floor plan",
    // and the glyph "map" passes through the second although the first does not list it.
    const QString name = englishName.toLower();
    bool anyTopic = false;
    for (const auto& [word, fitting] : fittingIcons()) {
        if (!name.contains(QLatin1String(word)))
            continue;
        anyTopic = true;
        if (fitting.contains(icon))
            return {};
    }
    // A name that matches no topic counts as a misfit too. A new page name therefore needs an
    // entry in the list before its icon can pass.
    if (!anyTopic)
        return "no fitting icons are listed for \"" + englishName.toStdString() + "\"";
    return "\"" + englishName.toStdString() + "\" shows " + icon.toStdString();
}

} // namespace

TEST(DemoIconCheck, NamesAPictureThatMeansSomethingElse)
{
    // Tests the check itself with pairs that must fail as well as pairs that must pass. "Garage"
    // fails even with a garage icon, because no topic word occurs in that name.
    struct Case {
        const char* name;
        const char* icon;
        bool fits;
    };
    // The pictures once shown in the demos, and their replacements.
    const Case cases[] = {{"Office floor plan", "tv_off", false}, {"Office floor plan", "map", true},
        {"Open office", "music_off", false}, {"Open office", "desk", true},
        {"Colour and mood", "power_settings_new", false}, {"Colour and mood", "color_lens", true},
        {"Weather", "bathtub", false}, {"Weather", "soup_kitchen", false}, {"Weather", "sunny", true},
        {"Kitchenette and washrooms", "coffee", true}, {"Garage", "garage", false}};
    for (const Case& c : cases)
        EXPECT_EQ(iconMisfit(QString::fromLatin1(c.name), QString::fromLatin1(c.icon)).empty(), c.fits)
            << c.name << " " << c.icon;
}

TEST_P(DemoConfig, NavigationIconsFitTheirPagesAndNoPageRepeatsALabel)
{
    const int demo = GetParam();
    const std::map<int, QString> glyphs = iconGlyphs();
    // With an empty or shortened icon table the icons would show up as bare numbers and every page
    // would seem wrong, so the table is checked before any page.
    ASSERT_GT(glyphs.size(), 900u);
    TProfileParseOptions options;
    options.demo = demo;
    options.stopDemoName = QStringLiteral("Stop demo");
    // English names say what a page is about; every language shows the same pictures in the same places.
    const TProfileParseResult english = parseProfileXML(configText(demo, QStringLiteral("en")), options);
    ASSERT_TRUE(english.ok);
    for (const QString& lang : languages) {
        const TProfileParseResult r = parseProfileXML(configText(demo, lang), options);
        ASSERT_TRUE(r.ok) << lang.toStdString();
        const TzarvoPageComponent* pages = r.basePage->getSection(0);
        const TzarvoPageComponent* englishPages = english.basePage->getSection(0);
        // The English name at the same position decides whether a picture fits, so pages, and
        // further down cells, must match in number before the indexes are shared.
        ASSERT_EQ(pages->getNumberOfCells(), englishPages->getNumberOfCells());
        for (int p = 0; p < pages->getNumberOfCells(); ++p) {
            const TzarvoPageComponent* page = pages->getCell(p);
            const TzarvoPageComponent* englishPage = englishPages->getCell(p);
            const std::string where = "demo " + std::to_string(demo) + " " + lang.toStdString() + " page "
                + englishPage->name().toStdString();
            // The page's own picture is read from its ordinary options even if it is a photo page.
            // That setting affects only the cells shown on the page, as in the call below.
            const std::string own = iconMisfit(
                englishPage->name(), shownIcon(page->options(), page->rawOptions(), false, glyphs));
            EXPECT_TRUE(own.empty()) << where << ": " << own;

            const TzarvoPageComponent* cells = page->getSection(0);
            const TzarvoPageComponent* englishCells = englishPage->getSection(0);
            ASSERT_EQ(cells->getNumberOfCells(), englishCells->getNumberOfCells()) << where;
            // A new set for each page: the same label may appear on two pages but not twice on
            // one. Cells without a name are left out, as several of them may stand on a page.
            QSet<QString> labels;
            for (int c = 0; c < cells->getNumberOfCells(); ++c) {
                const TzarvoPageComponent* cell = cells->getCell(c);
                if (!cell->name().isEmpty()) {
                    EXPECT_FALSE(labels.contains(cell->name()))
                        << where << ": \"" << cell->name().toStdString() << "\" twice";
                    labels.insert(cell->name());
                }
                // Only subpage cells lead to another page, so other cells take part in the label
                // check but not in the icon check.
                if (cell->componentType() != QLatin1String("subpage"))
                    continue;
                const std::string misfit = iconMisfit(englishCells->getCell(c)->name(),
                    shownIcon(cell->options(), cell->rawOptions(), page->iexKind() == 1, glyphs));
                EXPECT_TRUE(misfit.empty()) << where << ": " << misfit;
            }
        }
    }
}

// Without this line the parameterised tests above would have no values to run with. The resource
// tests below do not use it and have their own loops over the demo numbers.
INSTANTIATE_TEST_SUITE_P(AllDemos, DemoConfig, ::testing::Values(1, 2, 3));

namespace {

// QRect's bottom and right are the last row and column inside it, hence the "<=": a height of 4
// from row 0 covers rows 0 to 3. The rectangle must not be empty, as its area is the divisor.
double meanGrey(const QImage& img, const QRect& r)
{
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qGray(img.pixel(x, y));
    return sum / (double(r.width()) * r.height());
}

// Mean difference between column a and column b (rows when byRows).
double lineDifference(const QImage& img, int a, int b, bool byRows)
{
    // n is the length of one line: two rows are compared across the width, two columns down the
    // height. Dividing by it makes results for rows and columns comparable in grey levels.
    const int n = byRows ? img.width() : img.height();
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += std::abs(byRows ? qGray(img.pixel(i, a)) - qGray(img.pixel(i, b))
                               : qGray(img.pixel(a, i)) - qGray(img.pixel(b, i)));
    return sum / n;
}

} // namespace

TEST(DemoResources, TiledBackgroundsShowNoGridWhereTheirEdgesMeet)
{
    // Pages that tile their background (display type 4) repeat the picture edge to edge.
    std::set<QString> tiled;
    // Collects picture names in a set, so a background used on several pages or in several demos
    // is examined once.
    for (int demo = 1; demo <= 3; ++demo) {
        QString error;
        for (const Component& k : readConfig(configText(demo, QStringLiteral("en")), &error).components) {
            if (k.type == QLatin1String("page")
                && GetExtraValue(k.extra, QStringLiteral("bgImageDisplayType")) == QLatin1String("4"))
                tiled.insert(TLocalImages::demoPictureName(
                    GetExtraValue(k.extra, QStringLiteral("bgImageID")).toInt()));
        }
    }
    // Makes sure there is something to check. If the option were renamed in the files, the set
    // would be empty and the loop below would pass without looking at a picture.
    ASSERT_GE(tiled.size(), 5u);
    for (const QString& name : tiled) {
        SCOPED_TRACE(name.toStdString());
        const QImage img(sourcePath(QStringLiteral("resources/Images/") + name + QStringLiteral(".png")));
        ASSERT_FALSE(img.isNull());
        // For a picture 256 pixels wide bw is 32, and the middle patch runs from 96 to 159. It is
        // twice as wide and high as a corner patch, so it covers the same area as the four corners
        // together.
        const int w = img.width(), h = img.height(), bw = w / 8, bh = h / 8;
        // Where four copies meet, the corners together are as bright as the middle: a picture
        // that darkens towards its corners tiles into a grid of dark blotches.
        const double corners
            = (meanGrey(img, QRect(0, 0, bw, bh)) + meanGrey(img, QRect(w - bw, 0, bw, bh))
                  + meanGrey(img, QRect(0, h - bh, bw, bh)) + meanGrey(img, QRect(w - bw, h - bh, bw, bh)))
            / 4;
        const double middle = meanGrey(img, QRect(w / 2 - bw, h / 2 - bh, 2 * bw, 2 * bh));
        // A ratio is used so that dark and bright pictures are judged alike. Corners at 98 against
        // a middle of 100 pass, corners at 95 do not.
        EXPECT_NEAR(corners / middle, 1.0, 0.03) << corners << " against " << middle;
        // The last column runs into the first, the last row into the first, like neighbours inside.
        for (const bool byRows : {false, true}) {
            const int size = byRows ? h : w;
            // The picture sets its own limit: the greatest step between two neighbouring lines
            // inside it. The seam may exceed this by half a grey level, so a coarse texture is
            // allowed a stronger seam than a smooth one.
            double inside = 0;
            for (int i = 1; i < size; ++i)
                inside = std::max(inside, lineDifference(img, i - 1, i, byRows));
            EXPECT_LE(lineDifference(img, size - 1, 0, byRows), inside + 0.5)
                << (byRows ? "rows" : "columns");
        }
    }
}

TEST(DemoResources, BuiltInWhereTheMainWindowLooks)
{
    // The main window asks for "Demo" + number + language code, in any letter case.
    if (!BuiltinResourceExists(QStringLiteral("DEMO1EN")))
        GTEST_SKIP() << "built-in resources not linked into this test";
    for (int demo = 1; demo <= 3; ++demo) {
        for (const QString& lang : languages) {
            // The name is asked for in capitals although the source file is called Demo1en.xml, so
            // this also checks that letter case does not matter.
            const auto data = BuiltinResource(QStringLiteral("DEMO%1%2").arg(demo).arg(lang.toUpper()));
            ASSERT_TRUE(data.has_value()) << demo << lang.toStdString();
            // The built-in data must equal the source file byte for byte, so what the tests above
            // find in the files also holds for the built-in copies.
            EXPECT_EQ(*data, configText(demo, lang));
        }
    }
    // These names are asked for in small letters, against capitals in the loop above, to cover
    // both spellings of a name.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(BuiltinResourceExists(QStringLiteral("demostats%1").arg(n))) << n;
}

TEST(DemoResources, StatisticsHaveTheirRecordedShape)
{
    // Points and spacing give the span: 287 points 900 seconds apart cover 286 steps, or 71.5
    // hours. 263 hourly points cover 262 hours, which is 10 days and 22 hours.
    struct Case {
        int n, points, spacing;
        qint64 first;
    };
    // First points: 2013-05-14 06:45, 05-02 02:00, 05-14 05:30, 05-06 07:00, 05-06 07:00, then the
    // other periods' 05-14 06:45, 05-06 07:00, 05-06 07:00 (UTC).
    const Case cases[] = {{1, 287, 900, 1368513900}, {2, 365, 3600, 1367460000}, {3, 287, 900, 1368509400},
        {4, 263, 3600, 1367823600}, {5, 263, 3600, 1367823600}, {6, 287, 900, 1368513900},
        {7, 263, 3600, 1367823600}, {8, 263, 3600, 1367823600}};
    for (const Case& c : cases) {
        QFile f(sourcePath(QStringLiteral("resources/builtin/DEMOSTATS%1.xml").arg(c.n)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.n;
        // The resource follows the statistics header inside one "statgroup" element.
        const QByteArray whole = "<statgroup><id>1</id>" + f.readAll();
        pugi::xml_document doc;
        // The text put in front opens "statgroup" but does not close it, so parsing succeeds only
        // if the resource brings the closing tag itself.
        ASSERT_TRUE(doc.load_buffer(whole.constData(), size_t(whole.size()))) << c.n;
        std::vector<qint64> times;
        for (pugi::xml_node p : doc.child("statgroup").child("data").children("dpoint")) {
            times.push_back(p.child("time").text().as_llong());
            const double mean = p.child("mean").text().as_double();
            // The mean of a point has to lie between its smallest and greatest value; equal values
            // are allowed.
            EXPECT_LE(p.child("min").text().as_double(), mean) << c.n;
            EXPECT_GE(p.child("max").text().as_double(), mean) << c.n;
            // Looks at the text and not the number, because trailing zeros count: "21.500000" has
            // the six decimals required, "21.5" does not.
            EXPECT_EQ(QString::fromUtf8(p.child("mean").text().get()).section(u'.', 1).size(), 6) << c.n;
        }
        // Must come before the next line, since front may not be called on an empty list.
        ASSERT_EQ(int(times.size()), c.points) << c.n;
        EXPECT_EQ(times.front(), c.first) << c.n;
        // Every step must have the same length, so a missing or doubled point shows up here. The
        // check is fatal because one shifted point would otherwise be reported over and over.
        for (size_t i = 1; i < times.size(); ++i)
            ASSERT_EQ(times[i] - times[i - 1], c.spacing) << c.n;
    }
}

TEST(DemoResources, GeneratedFilesMatchTheirSources)
{
    // The generator is a Python script, so a machine without python3 skips this test and does not
    // fail it.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed";
    QProcess p;
    p.start(python, {sourcePath(QStringLiteral("tools/demo/gendemo.py")), QStringLiteral("--check")});
    // Allows two minutes. The wait also returns false if the program could not be started, so the
    // exit code below is read only after a run that ended.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString()
                               << "run tools/demo/gendemo.py and commit its outputs";
}
