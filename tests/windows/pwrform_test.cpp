/*
 * Checks the energy window, which pairs a chart page in a web view with a list of consumers.
 * Opening sends one request for each, and the replies come back as energyPageLoaded and
 * energyJsonLoaded, together with the sender they are meant for. Markers in the page text decide
 * whether the phase button shows and which view it asks for next. The rules are tested as plain
 * functions first, then the same replies go through the form, up to the close that disconnects
 * both signals.
 */
#include "media/browserframe.h"
#include "media/pwrelementcell.h"
#include "pages/scrollboxfix.h"
#include "support/englishwords.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "windows/pwrform.h"

#include <QJsonObject>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(PWRRules, PhaseButtonByMarkers)
{
    struct Case {
        const char* page;
        bool previous;
        bool shown;
        bool split;
        const char* text;
    };
    // The button names the view a tap leads to, so a page marked SPLIT offers the combined phases.
    // The second column is the split state before the page came; it counts when GRID3 is missing.
    // Markers are matched with their case, so grid3 is none.
    const Case cases[] = {
        {"<!-- GRID3 --><!-- SPLIT -->", false, true, true, "Combined phases"},
        {"<!-- GRID3 -->", true, true, false, "Split phases"},
        // Without the three-phase marker: no button, and the split state stays.
        {"<!-- SPLIT -->", false, false, false, ""},
        {"", true, false, true, ""},
        {"<!-- grid3 -->", false, false, false, ""},
    };
    for (const Case& c : cases) {
        const TPWRPhaseButton b = PWRPhaseButtonFor(QString::fromLatin1(c.page), c.previous);
        EXPECT_EQ(b.shown, c.shown) << c.page;
        EXPECT_EQ(b.split, c.split) << c.page;
        EXPECT_STREQ(b.textKey, c.text) << c.page;
    }
}

TEST(PWRRules, ChartPageWrapsAndInsertsTheColoursAtEveryMarker)
{
    const QString page = PWRChartPage(QStringLiteral("a<!-- INSERT -->b<!-- INSERT -->"));
    EXPECT_TRUE(page.startsWith(
        QStringLiteral("<HTML><BODY><meta name=\"viewport\" content=\"width=320, shrink-to-fit=YES\">a")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</BODY></HTML>")));
    // Two markers give two colour blocks, so replacing just the first would fail here; a page
    // without a marker gets none.
    EXPECT_EQ(page.count(QStringLiteral("const colors = { production: { fill: '#A2D6A2'")), 2);
    EXPECT_FALSE(PWRChartPage(QStringLiteral("plain")).contains(QStringLiteral("const colors")));
    EXPECT_EQ(PWRChartPage(QString()),
        QStringLiteral(
            "<HTML><BODY><meta name=\"viewport\" content=\"width=320, shrink-to-fit=YES\"><style>body { "
            "background-color: #fff; }; </style></BODY></HTML>"));
}

TEST(PWRRules, ConsumerListReplies)
{
    EXPECT_FALSE(PWRConsumerListReply(QString()).has_value()) << "a failed request keeps the list";
    EXPECT_FALSE(PWRConsumerListReply(QStringLiteral("ERROR")).has_value());
    // The reply has two layers. An empty outer value means no usable answer, and the list stays;
    // an empty inner one means text that is no JSON, and the list goes. A list without elements
    // fills both layers, so it differs from either failure.
    const auto empty = PWRConsumerListReply(QStringLiteral("[]"));
    ASSERT_TRUE(empty && *empty);
    EXPECT_TRUE((*empty)->isEmpty());
    const auto broken = PWRConsumerListReply(QStringLiteral("["));
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->has_value()) << "no valid JSON drops the list";
    // The element is written as plain ASCII: the umlaut and the line break become escapes, which
    // the raw string spells out character by character.
    EXPECT_EQ(PWRElementText(QJsonObject {{"name", QStringLiteral("Wärme\n")}}),
        QStringLiteral(R"({"name":"W\u00e4rme\n"})"));
}

class PWRFormTest : public ::testing::Test {
protected:
    TFakeController door;
    TFakeDialogs dialogs;
    const TEnglishWords words;
    TTestCellKit cells {door, dialogs, words};
    std::unique_ptr<TPWRForm> form = std::make_unique<TPWRForm>(cells.kit);
    int done = 0;

    // Opens the window for each test, so both requests are already recorded when a test body
    // starts; tests that look at later requests clear the door first.
    void SetUp() override
    {
        form->hooks.done = [this] { ++done; };
        form->FormShow();
    }
    // Tells consumer rows from other rows by their type, so the loading row counts as 0.
    int consumers() const
    {
        int n = 0;
        for (TzarvoBaseCell* c : form->cells)
            n += qobject_cast<TzarvoPWRElementCell*>(c) != nullptr;
        return n;
    }
    bool loadingRow() const { return form->cells.size() == 1 && consumers() == 0; }
};

TEST_F(PWRFormTest, OpeningAsksForTheChartAndTheListAndShowsLoading)
{
    // The leading 1 asks for the combined view and 0 for the split one, as the button test below
    // shows.
    EXPECT_EQ(door.calls, (QStringList {"getPWRhtml 1 0 0", "getPWRjson 0"}));
    EXPECT_TRUE(loadingRow());
    EXPECT_TRUE(form->SplitButton->isHidden());
    EXPECT_EQ(form->webv->currentPageText(), PWRChartPage(QString()));
}

TEST_F(PWRFormTest, TheSplitButtonAsksForTheOtherPhaseView)
{
    emit door.firmwareEvents.energyPageLoaded(
        form.get(), QStringLiteral("<!-- GRID3 --><!-- SPLIT --><p>chart</p>"));
    EXPECT_FALSE(form->SplitButton->isHidden());
    EXPECT_EQ(form->SplitButton->text(), QStringLiteral("Combined phases"));
    door.clear();
    form->SplitButton->click();
    // The button hides until the next page says which view it holds, so it cannot be tapped again
    // while the request is under way.
    EXPECT_TRUE(form->SplitButton->isHidden());
    EXPECT_EQ(door.calls, QStringList {"getPWRhtml 1 0 0"});

    emit door.firmwareEvents.energyPageLoaded(form.get(), QStringLiteral("<!-- GRID3 --><p>chart</p>"));
    EXPECT_EQ(form->SplitButton->text(), QStringLiteral("Split phases"));
    door.clear();
    form->SplitButton->click();
    EXPECT_EQ(door.calls, QStringList {"getPWRhtml 0 0 0"});

    // A failed chart request: the blank page and no button.
    emit door.firmwareEvents.energyPageLoaded(form.get(), QString());
    EXPECT_TRUE(form->SplitButton->isHidden());
    EXPECT_EQ(form->webv->currentPageText(), PWRChartPage(QString()));
}

TEST_F(PWRFormTest, ConsumerListRepliesFillOrKeepTheList)
{
    emit door.firmwareEvents.energyJsonLoaded(form.get(),
        QStringLiteral(R"([{"id":5,"name":"Dishwasher","subtype":3},7,{"id":6,"name":"Heat pump"}])"));
    ASSERT_EQ(consumers(), 2) << "an element that is no object is skipped";
    auto* first = qobject_cast<TzarvoPWRElementCell*>(form->cells[0]);
    EXPECT_EQ(first->npcid, 5u);
    EXPECT_EQ(first->topLabel->text(), QStringLiteral("Dishwasher"));
    EXPECT_GT(first->width(), 0);
    // Takes the loaded list through the other replies in turn: a failed request keeps both rows,
    // an empty list removes them, and broken JSON brings back the loading row.
    emit door.firmwareEvents.energyJsonLoaded(form.get(), QString());
    EXPECT_EQ(consumers(), 2);
    emit door.firmwareEvents.energyJsonLoaded(form.get(), QStringLiteral("[]"));
    EXPECT_TRUE(form->cells.empty());
    emit door.firmwareEvents.energyJsonLoaded(form.get(), QStringLiteral("["));
    EXPECT_TRUE(loadingRow());
}

TEST_F(PWRFormTest, RepliesToOtherSendersAreNotTheWindows)
{
    // The signals reach whoever listens, so the window has to compare the sender with itself; this
    // object stands for another one that asked.
    QObject cell;
    emit door.firmwareEvents.energyJsonLoaded(&cell, QStringLiteral(R"([{"id":5,"name":"Dishwasher"}])"));
    emit door.firmwareEvents.energyPageLoaded(&cell, QStringLiteral("<!-- GRID3 --><!-- SPLIT --><p>x</p>"));
    EXPECT_TRUE(loadingRow());
    EXPECT_TRUE(form->SplitButton->isHidden());
}

TEST_F(PWRFormTest, RepliesAfterTheCloseReachNothing)
{
    emit door.firmwareEvents.energyJsonLoaded(
        form.get(), QStringLiteral(R"([{"id":5,"name":"Dishwasher"}])"));
    // Kept before the close, which empties the cells. Afterwards the pointer serves for comparison
    // alone and must not be followed.
    TzarvoBaseCell* cell = form->cells.front();
    form->OKButton->click();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(door.firmwareEvents.listened(&TzarvoFirmwareResults::energyJsonLoaded));
    EXPECT_FALSE(door.firmwareEvents.listened(&TzarvoFirmwareResults::energyPageLoaded));
    EXPECT_TRUE(door.removedSenders.contains(form.get()));
    EXPECT_TRUE(door.removedSenders.contains(cell));
    EXPECT_TRUE(form->cells.empty());

    // Opening again starts clean.
    form->FormShow();
    EXPECT_TRUE(loadingRow());
    EXPECT_TRUE(form->SplitButton->isHidden());
}

TEST_F(PWRFormTest, TheMainWindowTakingTheBoxBackClosesTheWindow)
{
    QWidget host;
    form->ScrollBox->setParent(&host);
    // Giving the box back to the form is what closes the window. It also takes the box away from
    // host, which would otherwise delete it as its child at the end of the test.
    form->ScrollBox->setParent(form.get());
    EXPECT_FALSE(form->isOpen());
    EXPECT_FALSE(door.firmwareEvents.listened(&TzarvoFirmwareResults::energyJsonLoaded));
}

} // namespace
