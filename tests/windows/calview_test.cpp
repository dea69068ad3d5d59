// The day and week calendar: where blocks go, which hours a continuing action shades, what a
// click reports, and that out-of-range times stay inside the grid.
#include "base/languages.h"
#include "base/listitems.h"
#include "windows/calview.h"

#include <QApplication>

#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Weekdays count from Monday as 1 to Sunday as 7. With continues left at 0 the item shades nothing
// and does not end the shading of another.
TCalItem at(int wday, int hour, int minute = 0, TAlphaColor continues = 0)
{
    TCalItem it;
    it.wday = wday;
    it.hour = hour;
    it.minute = minute;
    it.continues = continues;
    return it;
}

// The shaded hours of one weekday column as "first-last" runs.
QString shadedRuns(const TCalLayout& l, int column)
{
    // The loop goes one step past the last hour so that a run reaching 23 is closed too: a full
    // column gives "0-23". The test h < 24 stands first, which keeps hour 24 from reading a cell
    // of the next column or past the end. Colours are not told apart, so two touching runs of
    // different colours read as one.
    QStringList runs;
    int start = -1;
    for (int h = 0; h <= 24; ++h) {
        const bool on = h < 24 && l.shade[size_t((column - 1) * 24 + h)] != 0;
        if (on && start < 0)
            start = h;
        if (!on && start >= 0) {
            runs << QStringLiteral("%1-%2").arg(start).arg(h - 1);
            start = -1;
        }
    }
    return runs.join(u',');
}

TEST(CalendarLayout, TimesOfOneHourShareItsRowSideBySide)
{
    const std::vector<TCalItem> items {at(1, 7, 0), at(1, 7, 20), at(1, 7, 40), at(2, 7)};
    const TCalLayout l = LayoutCalendar(false, items);
    ASSERT_EQ(l.blocks.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // The three blocks split the 65 px column, 21.67 px each, but their left edges step by
        // whole pixels: 40, 61 and 82. The top is 7 rows of 15 px.
        EXPECT_DOUBLE_EQ(l.blocks[size_t(i)].width(), 65.0 / 3) << i;
        EXPECT_DOUBLE_EQ(l.blocks[size_t(i)].top(), 105) << i;
        EXPECT_DOUBLE_EQ(l.blocks[size_t(i)].left(), 40 + 21 * i) << "list order, left to right";
    }
    EXPECT_DOUBLE_EQ(l.blocks[3].left(), 105) << "Tuesday's own column";
    EXPECT_DOUBLE_EQ(l.blocks[3].width(), 65);

    const TCalLayout day = LayoutCalendar(true, {at(5, 7), at(1, 7)});
    // Friday's and Monday's items share the one 215 px column, so each gets half of it, in list
    // order and not by weekday.
    EXPECT_DOUBLE_EQ(day.blocks[0].width(), 107.5) << "the day view has one column for every weekday";
    EXPECT_DOUBLE_EQ(day.blocks[1].left(), 40 + 107);
}

TEST(CalendarLayout, OutOfRangeDaysAndHoursStayInTheGrid)
{
    // Days 0 and 9 both land in the seventh column, whose left edge is 40 + 6 * 65 = 430. Hour 25
    // is held at row 23 and hour -3 at row 0.
    const TCalLayout l = LayoutCalendar(false, {at(0, 25, 10, 0xFF00FF00u), at(9, -3)});
    EXPECT_DOUBLE_EQ(l.blocks[0].left(), 7 * 65 - 25) << "weekday 0 is Sunday";
    EXPECT_DOUBLE_EQ(l.blocks[0].top(), 23 * 15) << "a sun time past midnight stays in the last row";
    EXPECT_DOUBLE_EQ(l.blocks[1].left(), 7 * 65 - 25);
    EXPECT_DOUBLE_EQ(l.blocks[1].top(), 0);
}

TEST(CalendarLayout, ContinuingActionShadesUntilItsNextTime)
{
    const TAlphaColor light = 0xFF7BC7F5u;
    {
        const TCalLayout l = LayoutCalendar(false, {at(2, 22, 0, light)});
        for (int d = 1; d <= 7; ++d)
            EXPECT_EQ(shadedRuns(l, d), "0-23") << "a single time wraps round the whole week, day " << d;
        // Cells are stored by day and then by hour, both from 0: Tuesday 21 is 1 * 24 + 21 = 45,
        // the last cell before the item's own time comes round again.
        EXPECT_EQ(l.shade[size_t(1 * 24 + 21)], light) << "up to Tuesday 21 after the wrap";
    }
    {
        // Monday 7 -> Wednesday 10 -> (wrap) Monday 7, with an unrelated block between.
        const TCalLayout l = LayoutCalendar(false, {at(1, 7, 0, light), at(2, 9), at(3, 10, 0, 0xFFF9616Au)});
        // Tuesday's 9:00 item has no colour and does not stop Monday's run, which goes on to
        // Wednesday 9.
        EXPECT_EQ(shadedRuns(l, 1), "0-23");
        EXPECT_EQ(shadedRuns(l, 2), "0-23");
        EXPECT_EQ(l.shade[size_t(2 * 24 + 9)], light) << "Wednesday before 10 in the first colour";
        EXPECT_EQ(l.shade[size_t(2 * 24 + 10)], 0xFFF9616Au) << "from 10 in the second";
        EXPECT_EQ(l.shade[size_t(0 * 24 + 6)], 0xFFF9616Au) << "wrapping to Monday 6";
        EXPECT_EQ(l.shade[size_t(0 * 24 + 7)], light);
    }
    {
        const TCalLayout l = LayoutCalendar(true, {at(0, 8, 0, light), at(0, 12, 0, 0xFFF9616Au)});
        EXPECT_EQ(l.shade[8], light);
        EXPECT_EQ(l.shade[11], light);
        EXPECT_EQ(l.shade[12], 0xFFF9616Au);
        // In the day view the wrap is at midnight: the 12:00 colour runs through 23 and on from 0
        // to 7, until the 8:00 item takes over.
        EXPECT_EQ(l.shade[7], 0xFFF9616Au);
        EXPECT_EQ(shadedRuns(l, 2), "") << "the day view shades its one column only";
    }
    const TCalLayout none = LayoutCalendar(false, {});
    for (TAlphaColor c : none.shade)
        EXPECT_EQ(c, 0u);
}

TEST(CalendarLayout, DayCaptionsFitTheirColumnInEveryLanguage)
{
    QFont f = QApplication::font();
    f.setPixelSize(10);
    const QFontMetrics fm(f);
    const int room = kCalDayWidth - 2;
    TzarvoLanguages words;
    for (const char* code : {"de", "fr", "nl", "it", "es", "sv", "ru", "en"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(words.load(QString::fromLatin1(code)));
        for (int day = 1; day <= 7; ++day) {
            const QString caption = CalendarDayCaption(words, day, fm, room);
            EXPECT_LE(fm.horizontalAdvance(caption), room) << caption.toStdString();
            // Width alone would also pass for a name cut short with an ellipsis, so that is ruled
            // out separately.
            EXPECT_FALSE(caption.contains(QChar(0x2026))) << caption.toStdString();
            // The name wherever it fits; the short name only where it does not.
            static const char* const names[]
                = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
            const QString name = words.text(QLatin1String(names[day - 1]));
            // Days here count from Monday, while DayShortName counts from Sunday as 1: day % 7 + 1
            // turns Monday 1 into 2, Saturday 6 into 7 and Sunday 7 into 1.
            EXPECT_EQ(caption, fm.horizontalAdvance(name) <= room ? name : DayShortName(words, day % 7 + 1));
        }
        // A column a pixel too narrow for a name: its short name, Sunday's counted from Sunday.
        const int narrow = fm.horizontalAdvance(words.text(QStringLiteral("Monday"))) - 1;
        EXPECT_EQ(CalendarDayCaption(words, 1, fm, narrow), DayShortName(words, 2));
        EXPECT_EQ(
            CalendarDayCaption(words, 7, fm, fm.horizontalAdvance(words.text(QStringLiteral("Sunday"))) - 1),
            DayShortName(words, 1));
    }
    // Day 0 is no weekday here and gets an empty caption; it is not taken for Sunday as in the
    // layout.
    EXPECT_EQ(CalendarDayCaption(words, 0, fm, room), QString());
}

TEST(CalendarLayout, ClickPlaces)
{
    struct Case {
        bool day;
        double x, y;
        int place;
    } cases[] = {
        {false, 3 * 65 - 25 + 10, 100, 306},
        {true, 100, 100, 6},
        {false, 40, 0, 100},
        {false, 494, 359.9, 723},
        {true, 60, 400, 23},
        {false, 20, 100, -1},
        {true, 300, 100, -1},
    };
    // A place is the weekday times 100 plus the hour; the day view gives the hour alone. In the
    // first case x is 180, so (180 - 40) / 65 falls in the third column, and 100 / 15 in row 6:
    // 306. A y of 400 is below the grid and is held at hour 23. Left of x = 40, or right of the
    // day view's column, which ends at 255, the answer is -1.
    for (const Case& c : cases)
        EXPECT_EQ(CalendarClickPlace(c.day, c.x, c.y), c.place) << c.x << "," << c.y;
}

// Blocks are 15 px high: a finger just above or below one still reaches it, the nearest of
// neighbours wins, and a tap clear of every block's 44 px is a place.
TEST(CalendarLayout, BlocksTakeAFingerBesideThem)
{
    const TCalLayout l = LayoutCalendar(false, {at(1, 7), at(1, 7), at(1, 7), at(3, 10)});
    const std::vector<QRectF>& b = l.blocks;
    ASSERT_EQ(b.size(), 4u);
    struct Case {
        QPointF tap;
        int block;
    } cases[] = {
        {b[1].center(), 1}, // on a block
        {QPointF(b[0].center().x(), b[0].top() - 8), 0}, // above the first third
        {QPointF(b[2].center().x(), b[2].bottom() + 12), 2}, // below the last third
        {QPointF(b[3].center().x(), b[3].top() - 14), 3}, // the hour above Wednesday's 10:00
        {QPointF(b[3].center().x(), b[3].top() - 30), -1}, // two hours above: a place
        {QPointF(b[3].right() + 30, b[3].center().y()), -1}, // Thursday beside it: a place
    };
    // Wednesday's block is centred at y = 157.5, so a 44 px target reaches from 135.5 to 179.5.
    // The tap 14 px above its top is at 136 and counts, the one 30 px above is at 120 and does
    // not. The block is already wider than 44 px, so nothing is added at its sides.
    for (const Case& c : cases)
        EXPECT_EQ(CalendarBlockAt(b, c.tap), c.block) << c.tap.x() << "," << c.tap.y();
}

TEST(CalendarView, ClicksReportTheBlockOrThePlace)
{
    const TzarvoLanguages words;
    TCalView view(0, words);
    view.show();
    SchedulerTime st;
    TCalItem& it = view.addItem();
    it.wday = 3;
    it.hour = 6;
    it.stime = &st;
    // Has to follow the filling in of the item: addItem hands it out before its day and hour are
    // set, and the clicks are matched with the blocks laid out here.
    view.updateLayout();
    view.scrollArea()->ensureVisible(0, 0);
    QList<int> places;
    QList<SchedulerTime*> times;
    view.onTimeClick = [&](int t) { places << t; };
    view.onTimeItemClick = [&](SchedulerTime* t) { times << t; };
    // The first click, at (175, 95), is inside Wednesday's 6:00 block and reports its stime
    // pointer. The second, at (305, 100), is in Friday's empty row 6 and reports 506. Each reaches
    // just one of the two callbacks.
    QTest::mouseClick(view.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(3 * 65 - 20, 6 * 15 + 5));
    QTest::mouseClick(view.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(5 * 65 - 20, 100));
    EXPECT_EQ(times, QList<SchedulerTime*>({&st}));
    EXPECT_EQ(places, QList<int>({506}));
    view.removeAllItems();
    EXPECT_TRUE(view.layout().blocks.empty());
}

} // namespace
