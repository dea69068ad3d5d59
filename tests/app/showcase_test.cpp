// The showcase: its fragments and assembled profile, the device answering it, and the real main
// window connected to that device over loopback, showing and operating the value pages.
#include "app/mainform.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/clockcell.h"
#include "cells/flextextcell.h"
#include "cells/freecontrolcell.h"
#include "cells/freevaluecell.h"
#include "controller/mivo.h"
#include "controller/mivofakes.h"
#include "controller/profileparser.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "model/pagecomponent.h"
#include "pages/cellfactory.h"
#include "pages/flexlabel.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "support/deviceprogram.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Page numbers of every component of a fragment.
QList<int> fragmentPages(const QString& xml)
{
    // The fragment is scanned as text, not parsed, so the list keeps document order and repeats a
    // page once per component on it. Text without a match gives an empty list, which the caller
    // treats as a failure.
    QList<int> pages;
    static const QRegularExpression re(QStringLiteral("<page>(\\d+)</page>"));
    for (auto it = re.globalMatch(xml); it.hasNext();)
        pages << it.next().captured(1).toInt();
    return pages;
}

// A file that cannot be opened gives an empty string instead of an error. In the fragment test
// that still shows up, because an empty document is an XML error and has no pages.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Showcase, FragmentsAreWellFormedAndKeepToTheirOwnersPages)
{
    const QStringList files = ShowcaseFragmentFiles();
    ASSERT_FALSE(files.isEmpty());
    // Declared outside the loop so that it remembers pages across files; a clash can only be seen
    // against fragments handled earlier.
    QHash<int, QString> owner;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString xml = readFile(file);
        QXmlStreamReader r(xml);
        // atEnd() also turns true on a parse error, so malformed XML ends the loop too, and
        // hasError() afterwards tells the two endings apart.
        while (!r.atEnd())
            r.readNext();
        EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
        // Two digits, a dash, then lower-case letters or digits, as in 10-a.xml. With a fixed
        // two-digit prefix, sorting by name is the same as sorting by number.
        EXPECT_TRUE(QFileInfo(file).fileName().contains(
            QRegularExpression(QStringLiteral("^\\d\\d-[a-z0-9]+\\.xml$"))));
        const QList<int> pages = fragmentPages(xml);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_GE(ShowcaseFirstPage(xml), 100);
        for (int p : pages) {
            EXPECT_GE(p, 100);
            EXPECT_LE(p, 449);
            // No page belongs to two fragments.
            EXPECT_EQ(owner.value(p, file), file) << p;
            // The lookup above falls back to the current file for a page not seen before, so a
            // first claim passes, and so does a repeat within one file. If 10-a.xml had claimed
            // page 100, the same page in 20-b.xml would fail.
            owner.insert(p, file);
        }
    }
}

TEST(Showcase, ProfileParsesWithAStartPageListingEveryFragment)
{
    const QString xml = ShowcaseProfileXML();
    TProfileParseResult r = parseProfileXML(xml.toUtf8());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Both checks are fatal because the lines below go through basePage, which is only of use
    // after a full parse.
    ASSERT_TRUE(r.complete());
    EXPECT_EQ(r.settings.md5, ShowcaseChecksum(xml));
    EXPECT_EQ(r.settings.md5.size(), 32);
    TzarvoPageComponent* start = r.basePage->getSection(0)->child(0);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->name(), QStringLiteral("Showcase"));
    // Only the subpage cells of the start page are gathered, each by the page number it leads to;
    // other cells there are passed over.
    QList<int> listed;
    const TzarvoPageComponent* startCells = start->getSection(0);
    for (int i = 0; i < startCells->getNumberOfCells(); ++i)
        if (startCells->getCell(i)->componentType() == QLatin1String("subpage"))
            listed << startCells->getCell(i)->nodeValue().toInt();
    QList<int> firsts;
    for (const QString& file : ShowcaseFragmentFiles())
        firsts << ShowcaseFirstPage(readFile(file));
    // Comparing whole lists checks order as well as content: a missing, extra, repeated or
    // misplaced link fails.
    EXPECT_EQ(listed, firsts);
    // The value pages, each with its cells.
    QList<TzarvoPageComponent*> path = r.basePage->findPage(151, 0, 20);
    // This has to stop the test, since last() on an empty list is undefined.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(path.last()->name(), QStringLiteral("Set points"));
    EXPECT_GT(path.last()->getSection(0)->getNumberOfCells(), 5);
}

TEST(Showcase, FragmentsOfAFolderInNameOrderWithPlaceholders)
{
    QTemporaryDir dir;
    // ASSERT_TRUE needs a function returning void, which this lambda is. The file closes when the
    // lambda returns, so its text is on disk before the profile is assembled.
    auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Written first although its name sorts second, so creation order cannot pass for name order.
    // It also brings its own XML declaration, one placeholder that gets a value and one that gets
    // none.
    write("20-b.xml",
        "<?xml version=\"1.0\"?>\n<fragment><component><page>200</page><order>1</order>"
        "<type>page</type><desc>B {{PORT}} {{NOPE}}</desc></component></fragment>");
    // The switch on page 101 stands before the page component on 100, so the link in the start
    // page must come out as 100, not 101.
    write("10-a.xml",
        "<fragment><component><page>101</page><order>1</order><type>switch</type></component>"
        "<component><page>100</page><order>1</order><type>page</type><desc>A</desc></component>"
        "<devicevalue group=\"1/1/1\">on</devicevalue></fragment>");
    write("notes.txt", "not a fragment");
    // The variable holds for the whole process, so it is set just before the assembly and removed
    // right after it; otherwise later tests would read this temporary folder.
    qputenv("ZARVO_SHOWCASE_DIR", dir.path().toLocal8Bit());
    const QString xml = ShowcaseProfileXML({{QStringLiteral("PORT"), QStringLiteral("8080")}});
    qunsetenv("ZARVO_SHOWCASE_DIR");
    EXPECT_TRUE(xml.contains(QStringLiteral("B 8080 {{NOPE}}")));
    // An XML declaration is allowed only at the very start of a document, so the one inside a
    // fragment must not be carried into the middle of the profile.
    EXPECT_FALSE(xml.contains(QStringLiteral("<?xml version=\"1.0\"?>")));
    EXPECT_LT(xml.indexOf(QStringLiteral("<desc>A</desc>")), xml.indexOf(QStringLiteral("B 8080")));
    // The first "page" component counts, not the first component.
    EXPECT_TRUE(xml.contains(QStringLiteral("<type>subpage</type><desc></desc><statusgroup></statusgroup>"
                                            "<sendgroup></sendgroup><value>100</value>")));
    EXPECT_EQ(ShowcaseDeviceValues(xml).value(QStringLiteral("1/1/1")), QStringLiteral("on"));
    TProfileParseResult r = parseProfileXML(xml.toUtf8());
    EXPECT_TRUE(r.ok && r.complete()) << r.error.toStdString();
}

TEST(Showcase, DeviceAnswersReadsAndWritesLikeAController)
{
    TShowcaseDevice device;
    // Reads, single and gathered; unknown ids stay unanswered.
    EXPECT_EQ(device.answer("/iphone/status", "username=u\r\nmd5=x\r\nid=1/5/1\r\n\r\n"),
        QByteArray("statusgroup:1/5/1\nvalue: 12345\n"));
    // Four ids are asked and two are answered: 9/9/9 and 0 leave no lines at all, not even an
    // empty value. The answers keep the order of the questions.
    EXPECT_EQ(device.answer("/iphone/mstatus", "md5=x\r\nid=1/5/2\r\nid=9/9/9\r\nid=1/5/6\r\nid=0\r\n"),
        QByteArray("id: 1/5/2\r\nvalue: 3.5\r\nid: 1/5/6\r\nvalue: 21.5\r\n"));
    EXPECT_TRUE(device.answer("/iphone/proxygeturl", "\r\n/iphone/getconfigproxy.php?Profile=0\r\n\r\n")
                    .startsWith("<?xml"));
    EXPECT_EQ(device.answer("/iphone/proxygeturl", "\r\n/iphone/getprofilesproxy.php\r\n\r\n"),
        QByteArray("0 Showcase\r\n"));
    // A write to a send group moves the status groups that follow it.
    EXPECT_EQ(device.statusGroupsOfWrite("1/6/21"), (QStringList {"1/6/21", "1/5/21"}));
    // The write names only 1/6/21, yet 1/5/21 reads 100 afterwards, because it is among the status
    // groups that follow that send group.
    device.answer("/iphone/send", "md5=x\r\ngroup=1/6/21\r\neis=5.001\r\nvalue=100\r\n");
    device.answer("/iphone/msend",
        "md5=x\r\ngroup=1/1/1\r\neis=1\r\nvalue=1\r\ngroup=1/1/2\r\neis=1\r\n"
        "value=0\r\nEND\r\n");
    // A gathered write is recorded as one entry per group, in order of arrival, with the eis field
    // left out.
    EXPECT_EQ(device.writes(), (QStringList {"1/6/21=100", "1/1/1=1", "1/1/2=0"}));
    EXPECT_EQ(device.value("1/5/21"), QStringLiteral("100"));
    // Null, not merely empty, marks a group the device has no value for.
    EXPECT_TRUE(device.value("7/7/7").isNull());
    // Extra answers come first.
    device.answerPath("/iphone/status", [](const QString& body) { return body.toUtf8(); });
    // The same path gave a statusgroup answer earlier in this test; now the added handler echoes
    // the body instead.
    EXPECT_EQ(device.answer("/iphone/status", "id=1/5/1"), QByteArray("id=1/5/1"));
    const auto acc = device.account();
    EXPECT_EQ(acc->LocalHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(acc->LocalPort, device.port());
    EXPECT_EQ(acc->appcert, device.fingerprint());
}

// The pages of these tests: photo pages and the device cells.
void DevicePageParts(TzarvoPageParts& parts)
{
    RegisterPageKinds(parts);
    RegisterDeviceCells(parts);
}

// The set point as shown: between the buttons in design one, below the title in the classic one.
QString setPointText(const TzarvoFreeControlCell& c)
{
    return c.DesignOne() ? c.valLabel2->text() : c.valLabel->text();
}

// The device cells on photo pages; questions are answered yes: the first one offers the device's
// configuration.
class ShowcaseProgram : public TDeviceProgram<> {
protected:
    ShowcaseProgram()
        : TDeviceProgram({.pageParts = DevicePageParts})
    {
    }
};

TEST_F(ShowcaseProgram, ConnectsLoadsTheShowcaseAndOperatesTheValuePages)
{
    // Values from the device's reads.
    gotoPage(150);
    // Kept outside the lambda for use after the wait, but looked up afresh on every try, as the
    // cell may not be showing yet when polling starts.
    TzarvoFreeValueCell* energy = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            energy = shownCell<TzarvoFreeValueCell>("1/5/1");
            return energy && energy->rightLabel->text() == QStringLiteral("12.345 kWh");
        },
        15000));
    auto* humid = shownCell<TzarvoFreeValueCell>("1/5/11");
    ASSERT_TRUE(humid);
    EXPECT_EQ(humid->rightLabel->text(), QStringLiteral("55.00 %"));

    // A value the device pushes reaches the cell.
    device.setValue("1/5/1", "23456");
    // The page stays open here, so the new reading has to arrive without navigation: 23456 is
    // shown divided by 1000, as 23.456 kWh.
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            energy = shownCell<TzarvoFreeValueCell>("1/5/1");
            return energy && energy->rightLabel->text() == QStringLiteral("23.456 kWh");
        },
        15000));

    // A plus tap on a set point reaches the device, which reports the new set point back.
    gotoPage(151);
    TzarvoFreeControlCell* sp = nullptr;
    // The tap below is only meaningful from a known start, so the test first waits for 99.50; one
    // plus step then gives 100.
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            sp = shownCell<TzarvoFreeControlCell>("1/5/21");
            return sp && setPointText(*sp) == QStringLiteral("99.50");
        },
        15000))
        << (sp ? setPointText(*sp).toStdString() : std::string("no cell"));
    // Taps right after the page scrolled are refused, as a finger ending a drag.
    ASSERT_TRUE(testutil::waitUntil([&] { return !form->pageUI().scrollGuard().scrolledRecently(); }, 5000));
    // The click is sent to the cell, not to the button, at the button's centre as given by
    // geometry(), which is in the parent's coordinates.
    QTest::mouseClick(sp, Qt::LeftButton, {}, sp->plusButton->geometry().center());
    // The cell is found by its status group 1/5/21, but the write must go out on the send group
    // 1/6/21.
    ASSERT_TRUE(
        testutil::waitUntil([&] { return device.writes().contains(QStringLiteral("1/6/21=100")); }, 15000))
        << device.writes().join(',').toStdString();
    EXPECT_EQ(device.value("1/5/21"), QStringLiteral("100"));
    EXPECT_EQ(setPointText(*sp), QStringLiteral("100.00"));

    // The clock and the text pages show the device's values.
    gotoPage(152);
    TzarvoClockCell* clock = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            clock = shownCell<TzarvoClockCell>("1/5/46");
            // Only the text up to the minute is compared, so the seconds may differ without
            // failing the test.
            return clock && clock->rightLabel->text().startsWith(QStringLiteral("19-01-2038     03:14:"));
        },
        15000))
        << (clock ? clock->rightLabel->text().toStdString() : std::string("no cell"));
    gotoPage(153);
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            // The pointer stays local to the lambda because nothing after the wait uses the cell.
            auto* text = shownCell<TzarvoFlexTextCell>("1/5/50");
            return text && text->FLabel->text() == QStringLiteral("Level42%");
        },
        15000));
}

} // namespace
