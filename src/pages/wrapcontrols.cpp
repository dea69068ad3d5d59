/*
 * Gives texts the room they need by adding rows, wrapping, widening or choosing a smaller font.
 * TzFlowLayout measures and places through one routine, arrange, so the height it reports and the
 * rows it sets come from the same breaks. TzWrapCheckBox takes the one-line size from QCheckBox,
 * derives the text's left edge, wrapped height and minimum width from it, and paints indicator and
 * text separately. The two free functions do the same service for push buttons, by minimum width,
 * and for painted text, by font size.
 */
#include "pages/wrapcontrols.h"

#include <QFontMetricsF>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

TzFlowLayout::TzFlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent)
    , hSpacing_(hSpacing)
    , vSpacing_(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TzFlowLayout::~TzFlowLayout()
{
    // The layout owns its items, not the widgets in them. takeAt answers null once the list is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TzFlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int TzFlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* TzFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* TzFlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations TzFlowLayout::expandingDirections() const
{
    return {};
}

bool TzFlowLayout::hasHeightForWidth() const
{
    return true;
}

int TzFlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm: arrange reads only the position and width of its rectangle.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TzFlowLayout::minimumSize() const
{
    // As narrow as the widest control: the rest goes on in further rows.
    QSize s;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TzFlowLayout::sizeHint() const
{
    int w = 0, h = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // Spacing goes between items only, so the first visible item adds none.
        w += (w > 0 ? hSpacing_ : 0) + item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void TzFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TzFlowLayout::arrange(const QRect& rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x(), y = area.y(), rowHeight = 0;
    // The items of the current row, placed once its height is known.
    QList<QPair<QLayoutItem*, QRect>> row;
    // Centres each item vertically, which needs the final row height: in a row 30 high, an item 20
    // high moves down by 5.
    auto endRow = [&] {
        if (place)
            for (const auto& [item, r] : row)
                item->setGeometry(QRect(r.x(), r.y() + (rowHeight - r.height()) / 2, r.width(), r.height()));
        row.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // The preferred width, cut to the area but never below the item's minimum. With a hint of
        // 200 and an area of 150, a minimum of 80 gives 150, while a minimum of 180 gives 180 and
        // sticks out.
        const int w = std::min(item->sizeHint().width(), std::max(area.width(), item->minimumSize().width()));
        // QRect::right() is the last pixel inside, hence the + 1: in an area 100 wide, an item at
        // 68 may be 32 wide but not 33. The first test keeps an item too wide for any row from
        // leaving an empty row before it.
        if (x > area.x() && x + w > area.right() + 1) {
            endRow();
            x = area.x();
            y += rowHeight + vSpacing_;
            rowHeight = 0;
        }
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        row.append({item, QRect(x, y, w, h)});
        rowHeight = std::max(rowHeight, h);
        x += w + hSpacing_;
    }
    // No further item closes the last row, so it is placed here.
    endRow();
    // y started below the top margin, so that margin is already counted. With no visible items the
    // result is just both margins.
    return y + rowHeight - rect.y() + m.bottom();
}

TzWrapCheckBox::TzWrapCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

int TzWrapCheckBox::chromeWidth() const
{
    // The indicator, the gap and the style's margins: what a one-line box needs besides its text.
    return std::max(0, QCheckBox::sizeHint().width() - fontMetrics().horizontalAdvance(text()));
}

QRect TzWrapCheckBox::textRect(int width, int height) const
{
    const int left = chromeWidth();
    // At least one pixel wide, so a box narrower than its indicator still gets a valid rectangle.
    return QRect(left, 0, std::max(1, width - left), height);
}

QSize TzWrapCheckBox::sizeHint() const
{
    return QCheckBox::sizeHint();
}

QSize TzWrapCheckBox::minimumSizeHint() const
{
    int longestWord = 0;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& word : text().split(space))
        longestWord = std::max(longestWord, fontMetrics().horizontalAdvance(word));
    const QSize one = QCheckBox::sizeHint();
    // Never more than the one-line width. With 24 for the indicator and gap, a longest word of 50
    // and a one-line width of 140, the minimum is 24 + 50 + 1 = 75.
    return QSize(std::min(one.width(), chromeWidth() + longestWord + 1), one.height());
}

bool TzWrapCheckBox::hasHeightForWidth() const
{
    return true;
}

int TzWrapCheckBox::heightForWidth(int width) const
{
    const int line = QCheckBox::sizeHint().height();
    // The same rectangle paintEvent draws in, so the measured line breaks match the painted ones.
    const QRect r = textRect(width, line);
    const QRect need = fontMetrics().boundingRect(
        QRect(0, 0, std::max(1, r.width()), 100000), int(Qt::AlignLeft | Qt::TextWordWrap), text());
    // Keeps the vertical padding of the one-line box: with a line of 24 and a font height of 16,
    // text that wraps to 32 gives 32 + 8 = 40.
    return std::max(line, need.height() + (line - fontMetrics().height()));
}

void TzWrapCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Kept aside, because the option loses its text before the style draws; otherwise the caption
    // would appear twice.
    const QString shown = opt.text;
    // The style draws the indicator (and the focus); the text is drawn wrapped below.
    opt.text.clear();
    p.drawControl(QStyle::CE_CheckBox, opt);
    const QRect r = textRect(width(), height());
    p.drawItemText(r, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap), opt.palette, isEnabled(),
        shown, foregroundRole());
}

bool TzWrapCheckBox::hitButton(const QPoint& pos) const
{
    // The whole widget reacts, so clicks on the second and later lines of a wrapped text count
    // too.
    return rect().contains(pos);
}

void ReserveBoldCaption(QPushButton* b)
{
    // The minimum the button had before any caption was reserved for.
    static const char* const kOwnMinimum = "zOwnMinimumWidth";
    // Stored on the button so that repeated calls don't build on their own result: with an own
    // minimum of 80, a caption needing 120 gives 120, and a later one needing 60 goes back to 80.
    if (!b->property(kOwnMinimum).isValid())
        b->setProperty(kOwnMinimum, b->minimumWidth());
    // Applies the style sheet's font and padding before they are measured.
    b->ensurePolished();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    // A trial rectangle: whatever the style leaves of its 1000 pixels for the contents, the rest
    // is frame and padding.
    opt.rect = QRect(0, 0, 1000, std::max(b->height(), 44));
    const int chrome
        = opt.rect.width() - b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    QFont bold = b->font();
    bold.setBold(true);
    const int need = b->text().isEmpty() ? 0 : QFontMetrics(bold).horizontalAdvance(b->text()) + chrome + 2;
    b->setMinimumWidth(std::max(b->property(kOwnMinimum).toInt(), need));
}

QFont FontToFit(const QFont& font, const QString& text, double width, double smallestShare)
{
    // An empty text measures 0 and returns here, which also keeps the division below from meeting
    // zero.
    const double need = QFontMetricsF(font).horizontalAdvance(text);
    if (need <= width || need <= 0)
        return font;
    QFont f = font;
    // A font set in points reports a pixel size of -1; the loop keeps to the unit the font came
    // with.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // With size 20, share 0.75, width 90 and a need of 100, the loop starts at 18 and goes no
    // lower than 15. If no size fits, the last one tried is returned and the text is still too
    // wide.
    const double smallest = size * smallestShare;
    // Text widths grow about in step with the size; a step down at a time catches the rest.
    for (double s = std::max(smallest, std::floor(size * width / need)); s >= smallest; s -= 1) {
        if (font.pixelSize() > 0)
            f.setPixelSize(int(s));
        else
            f.setPointSizeF(s);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width)
            break;
    }
    return f;
}
