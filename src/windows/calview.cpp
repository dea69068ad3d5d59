/*
 * Lays out, paints and hit-tests a schedule as blocks on an hour grid, for one day or a week.
 * Callers fill Items and then call updateLayout, which has LayoutCalendar work out one rectangle
 * per item and a shade colour per hour cell. paintCanvas draws from that stored layout, and
 * canvasClicked searches the same rectangles, so what is tapped is what was drawn. Items and
 * layout_ are matched by index, and both users stop at the shorter of the two. The scroll position
 * is kept centred through tocenter until the user takes over.
 */
#include "windows/calview.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "pages/touch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>

#include <algorithm>
#include <cmath>

namespace {

constexpr TAlphaColor kGridColour = 0x60000000u;
constexpr TAlphaColor kColumnColour = 0xFFCCCCCCu;

// The day view has a single column, so the weekday is ignored there. The result is used to index
// the shade array, which is why days out of range are forced into 1..7.
int dayOf(const TCalItem& it, bool dayView)
{
    if (dayView)
        return 1;
    return std::clamp(it.wday == 0 ? 7 : it.wday, 1, 7);
}

int hourOf(const TCalItem& it)
{
    return std::clamp(it.hour, 0, 23);
}

// The left edge of a day's column. Monday is 1 * 65 - 25 = 40, right after the hour column, and
// Sunday is 430.
double columnX(bool dayView, int day)
{
    return dayView ? kCalHourColumn : day * kCalDayWidth - 25;
}

QColor colour(TAlphaColor c)
{
    return QColor::fromRgba(c);
}

} // namespace

TCalLayout LayoutCalendar(bool dayView, const std::vector<TCalItem>& items)
{
    TCalLayout out;
    const double slot = dayView ? kCalSingleDayWidth : kCalDayWidth;
    out.blocks.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const int day = dayOf(items[i], dayView);
        const int hour = hourOf(items[i]);
        // samecount is the number of other items in the same cell, samenr how many of them come
        // earlier and so stand to the left.
        int samecount = 0;
        int samenr = 0;
        for (size_t j = 0; j < items.size(); ++j) {
            if (j == i || dayOf(items[j], dayView) != day || hourOf(items[j]) != hour)
                continue;
            ++samecount;
            if (j < i)
                ++samenr;
        }
        // Three items on Tuesday at 8 are each 65 / 3 = 21.67 wide and start at 105, 126 and 147,
        // with y at 120. The step is the whole number 21, not more than the width, so the last
        // block stays inside the column.
        const double width = slot / (samecount + 1);
        const double x = columnX(dayView, day) + (int(slot) / (samecount + 1)) * samenr;
        out.blocks.emplace_back(x, hour * kCalHourHeight, width, kCalHourHeight);
    }

    // The hours a continuing action stays in force, from each of its times to the next one, and
    // from the last round to the first.
    std::vector<const TCalItem*> chain;
    // Items without a shade colour are left out and so do not end the shading of the one before.
    // Nothing is sorted here: the spans follow the order of the items, which therefore has to be
    // the order of time.
    for (const TCalItem& it : items)
        if (it.continues != 0)
            chain.push_back(&it);
    // Both ends are included. A span that ends before it starts paints nothing, as when the next
    // time is at hour 0 and to becomes -1.
    auto fill = [&](int day, int from, int to, TAlphaColor c) {
        for (int h = std::max(from, 0); h <= std::min(to, 23); ++h)
            out.shade[size_t((day - 1) * 24 + h)] = c;
    };
    // Shades with the colour of p from its hour up to the hour before c, where the next action
    // takes over. Monday 20 to Wednesday 6 gives Monday 20 to 23, all of Tuesday and Wednesday 0
    // to 5. With wrap it runs over the end of the week: Friday 22 to Monday 6 covers Saturday and
    // Sunday too.
    auto span = [&](const TCalItem& p, const TCalItem& c, bool wrap) {
        const int dp = dayOf(p, dayView), dc = dayOf(c, dayView);
        const int hp = hourOf(p), hc = hourOf(c);
        const TAlphaColor col = p.continues;
        if (dayView) {
            if (wrap) {
                fill(1, hp, 23, col);
                fill(1, 0, hc - 1, col);
            } else {
                fill(1, hp, hc - 1, col);
            }
            return;
        }
        // A wrapping span on one day must not stop here: from Wednesday 20 round to Wednesday 6 it
        // has to cross the whole week.
        if (!wrap && dp == dc) {
            fill(dp, hp, hc - 1, col);
            return;
        }
        fill(dp, hp, 23, col);
        if (wrap) {
            for (int d = dp + 1; d <= 7; ++d)
                fill(d, 0, 23, col);
            for (int d = 1; d < dc; ++d)
                fill(d, 0, 23, col);
        } else {
            for (int d = dp + 1; d < dc; ++d)
                fill(d, 0, 23, col);
        }
        fill(dc, 0, hc - 1, col);
    };
    for (size_t i = 1; i < chain.size(); ++i)
        span(*chain[i - 1], *chain[i], false);
    // With a single continuing item, first and last are the same one, and its colour fills the
    // whole day or week.
    if (!chain.empty())
        span(*chain.back(), *chain.front(), true);
    return out;
}

int CalendarClickPlace(bool dayView, double x, double y)
{
    // The canvas is one pixel higher than its 24 hours, so y = 360 would give hour 24 without the
    // clamp.
    const int hour = std::clamp(int(std::lround(y)) / kCalHourHeight, 0, 23);
    if (x < kCalHourColumn)
        return -1;
    if (dayView)
        return x < kCalHourColumn + kCalSingleDayWidth ? hour : -1;
    // The reverse of columnX: x = 130 gives 155 / 65 = 2, and with y = 200, hour 13, the result is
    // 213.
    const int column = int(x + 25) / kCalDayWidth;
    if (column < 1 || column > 7)
        return -1;
    return column * 100 + hour;
}

int CalendarBlockAt(const std::vector<QRectF>& blocks, const QPointF& at)
{
    // Goes backwards because later blocks are painted over earlier ones.
    for (size_t i = blocks.size(); i-- > 0;)
        if (blocks[i].contains(at))
            return int(i);
    return NearestTouchTarget(blocks, at).value_or(-1);
}

class TCalCanvas : public QWidget {
public:
    explicit TCalCanvas(TCalView* view)
        : QWidget(nullptr)
        , view_(view)
    {
        // Qt does not clear the background for such a widget, so paintCanvas has to fill the whole
        // clip itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        view_->paintCanvas(p, e->rect());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        pressAt_ = e->position();
        // A plain widget ignores a press and passes it to its parent; accepting it brings the
        // release here as well.
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A drag that scrolled the view is no tap.
        if ((e->position() - pressAt_).manhattanLength() < 10)
            view_->canvasClicked(e->position());
    }

private:
    TCalView* view_;
    QPointF pressAt_;
};

TCalView::TCalView(int stype, const TzarvoLanguages& words, QWidget* parent)
    : QWidget(parent)
    , words_(words)
    , ftype(stype)
{
    sv_ = new QScrollArea(this);
    sv_->setFrameShape(QFrame::NoFrame);
    sv_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_ = new TCalCanvas(this);
    const bool dayView = ftype == 1;
    // The extra pixel holds the last grid line, at y = 360.
    canvas_->setFixedSize(
        kCalHourColumn + (dayView ? kCalSingleDayWidth : 7 * kCalDayWidth), kCalDayHeight + 1);
    sv_->setWidget(canvas_);
    QScroller::grabGesture(sv_->viewport(), QScroller::LeftMouseButtonGesture);
    // Centred at every resize until the user scrolls: the first sizes a layout hands out are
    // not the last.
    sv_->viewport()->installEventFilter(this);
    // The signal comes from user actions on the bar, not from setValue, so setTo8h does not switch
    // off its own centring.
    connect(sv_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { tocenter = false; });
    if (dayView)
        resize(257, 361);
    else
        resize(513, 225);
}

// The reference holds until the next addItem, which may move the vector's storage. The new item is
// not drawn until updateLayout runs.
TCalItem& TCalView::addItem()
{
    Items.emplace_back();
    return Items.back();
}

void TCalView::removeAllItems()
{
    Items.clear();
    layout_ = {};
    canvas_->update();
}

void TCalView::updateLayout()
{
    layout_ = LayoutCalendar(ftype == 1, Items);
    canvas_->update();
}

void TCalView::setTo8h()
{
    tocenter = true;
    QScrollBar* bar = sv_->verticalScrollBar();
    // Takes the middle of the scroll range, not a fixed hour: a viewport 200 high has a range of 0
    // to 161, so the value is 80 and noon, at y = 180, lies in the centre.
    bar->setValue((bar->maximum() + bar->minimum()) / 2);
}

void TCalView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The week view keeps the top strip free for the day names, which paintEvent draws on the view
    // itself and which therefore do not scroll.
    const int top = ftype == 1 ? 0 : kCalHeaderHeight;
    sv_->setGeometry(0, top, width(), height() - top);
    updateLayout();
    if (tocenter)
        setTo8h();
}

bool TCalView::eventFilter(QObject* o, QEvent* e)
{
    if (o == sv_->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Wheel))
        tocenter = false;
    // The scroll range follows the viewport's size, which settles after the view's own.
    if (o == sv_->viewport() && e->type() == QEvent::Resize && tocenter)
        TzTimer::singleShot(0, this, [this] {
            // Asked again, because the user may have scrolled between the resize and this call.
            if (tocenter)
                setTo8h();
        });
    return QWidget::eventFilter(o, e);
}

QString CalendarDayCaption(const TzarvoLanguages& words, int day, const QFontMetrics& fm, int room)
{
    static const char* const names[]
        = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    if (day < 1 || day > 7)
        return {};
    const QString name = words.text(QLatin1String(names[day - 1]));
    // The short name's number is day % 7 + 1: Monday 1 becomes 2 and Sunday 7 becomes 1. It is
    // shortened with dots if even that is too wide.
    if (fm.horizontalAdvance(name) <= room)
        return name;
    // The short names count from Sunday.
    return fm.elidedText(DayShortName(words, day % 7 + 1), Qt::ElideRight, room);
}

void TCalView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (ftype == 1)
        return;
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetrics fm(f);
    for (int i = 1; i <= 7; ++i) {
        // The same x as columnX gives, so that the names stand above the canvas columns.
        const QRect r(i * kCalDayWidth - 25, 5, kCalDayWidth, kCalHeaderHeight - 5);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, CalendarDayCaption(words_, i, fm, kCalDayWidth - 2));
    }
    p.setPen(colour(kGridColour));
    for (int i = 1; i <= 7; ++i)
        p.drawLine(i * kCalDayWidth - 25, 0, i * kCalDayWidth - 25, height());
}

void TCalView::paintCanvas(QPainter& p, const QRect& clip)
{
    const bool dayView = ftype == 1;
    const int columns = dayView ? 1 : 7;
    const int slot = dayView ? kCalSingleDayWidth : kCalDayWidth;
    p.fillRect(clip, Qt::white);
    p.fillRect(QRect(kCalHourColumn, 0, columns * slot, kCalDayHeight), colour(kColumnColour));
    // Shading goes under the blocks, which then cover their own hour, and the grid lines are drawn
    // last, over both.
    for (int c = 1; c <= columns; ++c)
        for (int h = 0; h < 24; ++h)
            if (const TAlphaColor s = layout_.shade[size_t((c - 1) * 24 + h)])
                p.fillRect(QRectF(columnX(dayView, c), h * kCalHourHeight, slot, kCalHourHeight), colour(s));

    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::black);
    for (int h = 0; h < 24; ++h) {
        const QRect r(5, h * kCalHourHeight, 30, kCalHourHeight);
        if (r.intersects(clip))
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::number(h) + QStringLiteral(":00"));
    }

    if (!iconsLoaded_) {
        // Drawn scaled once: a repaint only copies them.
        const auto load = [](const char* name) {
            const QImage img = TLocalImages::getResourceImage(QLatin1String(name));
            return img.isNull() ? QImage()
                                : img.scaled(15, 15, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        sunriseIcon_ = load("sunriseicon2");
        sunsetIcon_ = load("sunseticon2");
        // Set even when an image is missing, so that a failed load is not tried again at every
        // repaint.
        iconsLoaded_ = true;
    }
    const QImage& sunrise = sunriseIcon_;
    const QImage& sunset = sunsetIcon_;
    const QFontMetrics fm(f);
    for (size_t i = 0; i < Items.size() && i < layout_.blocks.size(); ++i) {
        const QRectF r = layout_.blocks[i];
        if (!r.intersects(clip))
            continue;
        const TCalItem& it = Items[i];
        p.fillRect(r, colour(it.color));
        QRectF text = r.adjusted(3, 0, -3, 0);
        if (it.sunrise || it.sunset) {
            const QImage& icon = it.sunrise ? sunrise : sunset;
            if (!icon.isNull())
                p.drawImage(QPointF(r.left(), r.top()), icon);
            // The icon's 15 and a gap of 3.
            text.setLeft(r.left() + 18);
        }
        // One of three blocks in a week cell with an icon has 21.67 - 18 - 3 = 0.67 left and shows
        // no name; a block alone in its cell has 44.
        if (text.width() > 4 && !it.actionname.isEmpty())
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(it.actionname, Qt::ElideRight, int(text.width())));
    }

    p.setPen(colour(kGridColour));
    for (int c = 1; c <= columns; ++c) {
        const int x = int(columnX(dayView, c));
        p.drawLine(x, 0, x, kCalDayHeight);
    }
    // A line every 45 pixels is one every three hours.
    for (int i = 0; i <= 8; ++i)
        p.drawLine(0, i * 45, canvas_->width(), i * 45);
}

void TCalView::canvasClicked(QPointF at)
{
    std::vector<QRectF> blocks = layout_.blocks;
    // Items may have been removed since the last layout; trimming the copy keeps the index found
    // below within Items.
    blocks.resize(std::min(blocks.size(), Items.size()));
    if (const int i = CalendarBlockAt(blocks, at); i >= 0) {
        if (onTimeItemClick)
            onTimeItemClick(Items[size_t(i)].stime);
        // A tap that means a block ends here even without a handler, so it is not reported as a
        // tap on an empty hour.
        return;
    }
    const int place = CalendarClickPlace(ftype == 1, at.x(), at.y());
    if (place >= 0 && onTimeClick)
        onTimeClick(place);
}
