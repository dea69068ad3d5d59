#pragma once
// The day and week calendar of day and week schedules: an hour grid (15 px an hour) with one
// coloured block per switching time, blocks of one weekday and hour side by side, and the hours
// a continuing action stays in force shaded in its light colour. One painted canvas in a scroll
// area; clicks on a block or on an empty hour are reported. The geometry is a pure function.
#include "base/types.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QFontMetrics;
class QScrollArea;
class SchedulerTime;
class TzarvoLanguages;

// One block: what the editor fills in for a switching time.
struct TCalItem {
    int wday = 1; // 1 Monday ... 7 Sunday; 0 counts as Sunday
    int hour = 0;
    int minute = 0;
    bool sunrise = false;
    bool sunset = false;
    int mindiff = 0;
    int action = 0;
    TAlphaColor color = 0xFFFF0000u;
    QString actionname;
    SchedulerTime* stime = nullptr; // not owned
    TAlphaColor continues = 0; // shade colour after the block; 0 none
};

inline constexpr int kCalHourHeight = 15;
inline constexpr int kCalDayHeight = 24 * kCalHourHeight;
inline constexpr int kCalHourColumn = 40;
inline constexpr int kCalDayWidth = 65;
inline constexpr int kCalSingleDayWidth = 215;
inline constexpr int kCalHeaderHeight = 25;

// Where the blocks go and which hour cells are shaded, in canvas coordinates (the hour column
// at x 0, the first day column at x 40).
struct TCalLayout {
    std::vector<QRectF> blocks; // one per item, in item order
    std::array<TAlphaColor, 7 * 24> shade {}; // (column - 1) * 24 + hour; 0 unshaded
};
// dayView: one 215-wide column; otherwise seven 65-wide weekday columns.
TCalLayout LayoutCalendar(bool dayView, const std::vector<TCalItem>& items);
// The block a tap at `at` means, by index: one under the finger (the last drawn of several);
// else the one whose touch area (its rectangle grown about its centre to at least 44 x 44) holds
// the tap, the nearest by centre; -1 for none. Blocks are drawn 15 px high: a finger beside one
// still reaches it, and an empty hour next to a block is the block's.
int CalendarBlockAt(const std::vector<QRectF>& blocks, const QPointF& at);
// The place of a click on an empty part of the canvas: column x 100 + hour in the week view,
// the hour in the day view; -1 outside the day columns. The hour stays within 0..23.
int CalendarClickPlace(bool dayView, double x, double y);
// The week view's caption of a day (1 Monday ... 7 Sunday): its name, or its short name where
// the name is wider than the room (a column is narrow for some languages' names).
QString CalendarDayCaption(const TzarvoLanguages& words, int day, const QFontMetrics& fm, int room);

class TCalView : public QWidget {
    Q_OBJECT
public:
    // SType 0: the week view, 1: the day view.
    TCalView(int stype, const TzarvoLanguages& words, QWidget* parent = nullptr);
    int SType() const { return ftype; }

    std::vector<TCalItem> Items;
    int sunrisetime = 0;
    int sunsettime = 0;
    STICProc onTimeItemClick;
    TIProc onTimeClick;

    TCalItem& addItem();
    void removeAllItems();
    // Lays the blocks out again after the items changed.
    void updateLayout();
    // Scrolls to the middle of the day (at once, and again at the next resize).
    void setTo8h();
    const TCalLayout& layout() const { return layout_; }
    QWidget* canvas() const { return canvas_; }
    QScrollArea* scrollArea() const { return sv_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    friend class TCalCanvas;
    const TzarvoLanguages& words_;
    void paintCanvas(QPainter& p, const QRect& clip);
    void canvasClicked(QPointF at);

    int ftype;
    bool tocenter = true;
    QScrollArea* sv_ = nullptr;
    QWidget* canvas_ = nullptr;
    TCalLayout layout_;
    bool iconsLoaded_ = false;
    QImage sunriseIcon_, sunsetIcon_;
};
