/*
 * Computes row heights, part positions and title indents from plain input structs, with no widget
 * and no kept state. The three height functions differ in which rows they leave alone, an empty
 * optional meaning that the current height stays. LayoutCellParts takes a height already settled,
 * splits off the shadow margin, adjusts the margins to the design and hands the parts to
 * ComputeDock.
 */
#include "pages/cellgeometry.h"

#include <algorithm>

// The spacer test comes before the header test, so a row that is both gets 80 * SF. The 6 for the
// shadow margin is not scaled: at SF 2 a shadowed row is 166 high.
double CellCreateHeight(const TCellShape& s)
{
    if (!s.designOne)
        return (s.isHeader ? 35 : 50) * s.SF;
    if (s.isSpacerNode)
        return 80 * s.SF;
    if (s.isHeader)
        return 50 * s.SF;
    return 80 * s.SF + (s.bottomShadow ? 6 : 0);
}

std::optional<double> CellGroupingHeight(const TCellShape& s)
{
    if (!s.designOne)
        return (s.isHeader ? 35 : 50) * s.SF;
    // Unlike at creation, a spacer is left at the height it has.
    if (s.isSpacerNode)
        return std::nullopt;
    if (s.isHeader)
        return 50 * s.SF;
    return 80 * s.SF + (s.bottomShadow ? 6 : 0);
}

std::optional<double> CellLayoutHeight(const TCellShape& s)
{
    if (!s.designOne)
        return std::nullopt;
    if (s.isTopSpacer)
        return 20 * s.SF;
    // Lower than the 50 * SF a header gets elsewhere: at SF 1.5 after a shadowed row it is 60 - 6
    // = 54.
    if (s.isHeader)
        return 40 * s.SF - (s.prevHasShadow ? 6 : 0);
    return std::nullopt;
}

double CellBottomGap(const TCellShape& s, bool hasCard)
{
    return hasCard && s.bottomShadow ? 34 * s.SF : 0;
}

TCellLayoutOut LayoutCellParts(const TCellLayoutIn& in)
{
    TCellLayoutOut out;
    const TCellShape& s = in.shape;
    out.innerHeight = in.height;
    if (in.hasCard) {
        // The card stops 6 short of the row's bottom when a shadow follows; innerHeight takes the
        // card's height, so the centring below ignores the shadow margin.
        const double ch = s.bottomShadow ? in.height - 6 : in.height;
        out.card = QRectF(6, 0, std::max(0.0, in.width - 12), std::max(0.0, ch));
        out.innerHeight = out.card.height();
    }
    const double reserved = in.rightTextWidth + (in.left.exists ? in.left.size.width() : 0)
        + (in.right.exists ? in.right.size.width() : 0);

    TCellBox left = in.left, right = in.right;
    QMarginsF leftLabelM = in.leftLabelMargins;
    double labelWidth = in.width - reserved;
    if (s.designOne) {
        const double side = 36 * s.SF;
        const double vtop = (out.innerHeight - side) / 2;
        // The shadow margin goes below the icon: a card row of 86 at SF 1 has innerHeight 80, so
        // 22 + 36 + 28 fills the 86.
        const double vbottom = vtop + (s.bottomShadow ? 6 : 0);
        if (left.exists && left.isImage) {
            left.size = QSizeF(side, side);
            left.margins = QMarginsF(25 * s.SF, vtop, 5, vbottom);
        }
        if (right.exists && right.isImage) {
            right.size = QSizeF(side, side);
            right.margins = QMarginsF(15, vtop, 25 * s.SF, vbottom);
        } else if (right.exists && right.isSwitch) {
            const double st = (out.innerHeight - right.size.height()) / 2;
            right.margins = QMarginsF(right.margins.left(), st, 20 * s.SF, st + (s.bottomShadow ? 6 : 0));
        }
        labelWidth = (in.hasCard ? out.card.width() : in.width) - reserved;
    } else {
        leftLabelM.setLeft(left.exists ? 0 : 15);
    }
    // Added to the margin chosen above, not put in its place: outside design one the title starts
    // at 15 + titleIndent.
    if (!left.exists)
        leftLabelM.setLeft(leftLabelM.left() + in.titleIndent);
    out.leftBoxMargins = left.margins;
    out.rightBoxMargins = right.margins;

    // Labels span the visible part of the row: what lies below innerHeight is the shadow margin.
    const double below = std::max(0.0, in.height - out.innerHeight);
    QMarginsF rl = in.rightLabelMargins;
    rl.setBottom(rl.bottom() + below);
    leftLabelM.setBottom(leftLabelM.bottom() + below);

    // The separator lies over the bottom pixel row, whatever docks beside it; on a card only as
    // wide as the card, so the group's shadow runs on at its edges.
    out.separator = in.hasCard ? QRectF(out.card.left(), in.height - 1, out.card.width(), 1)
                               : QRectF(0, in.height - 1, in.width, 1);
    // The results are read back by position, so the order of this list and the indexes below must
    // change together.
    std::vector<TDockItem> items = {
        {TDockAlign::MostLeft, left.size, left.margins, left.exists},
        {TDockAlign::MostRight, right.size, right.margins, right.exists},
        {TDockAlign::Right, QSizeF(in.rightTextWidth, 0), rl, in.rightTextWidth > 0},
        {TDockAlign::Left, QSizeF(std::max(0.0, labelWidth), 0), leftLabelM, true},
    };
    const std::vector<QRectF> r = ComputeDock(QRectF(0, 0, in.width, in.height), items);
    out.leftBox = r[0];
    out.rightBox = r[1];
    out.rightLabel = r[2];
    out.leftLabel = r[3];
    return out;
}

std::vector<double> LinedUpTitleIndents(const std::vector<TTitleRow>& rows)
{
    std::vector<double> indents(rows.size(), 0.0);
    size_t start = 0;
    while (start < rows.size()) {
        size_t end = start + 1;
        while (end < rows.size() && !rows[end].startsGroup)
            ++end;
        // -1 marks a group without an icon row, whose indents stay 0. Otherwise the rightmost icon
        // title sets the line: with titles at 66 beside an icon and 15 without, the indent is 51.
        // A title already further right gets 0.
        double iconX = -1;
        for (size_t i = start; i < end; ++i)
            if (rows[i].navigation && rows[i].hasIcon)
                iconX = std::max(iconX, rows[i].titleX);
        if (iconX >= 0)
            for (size_t i = start; i < end; ++i)
                if (rows[i].navigation && !rows[i].hasIcon)
                    indents[i] = std::max(0.0, iconX - rows[i].titleX);
        start = end;
    }
    return indents;
}

QString EISFromOption(const QString& value)
{
    if (value.isEmpty())
        return value;
    const QChar c = value[0];
    // Just the first character is replaced: "C5" becomes "125", as C is 10 + 2. Lower-case letters
    // stay as they are.
    if (c >= u'A' && c <= u'K')
        return QString::number(10 + (c.unicode() - 'A')) + value.mid(1);
    return value;
}

std::optional<int> FlashReverseDelayMs(int animationType)
{
    switch (animationType) {
    case 1:
        return 700;
    case 2:
        return 1500;
    default:
        return std::nullopt;
    }
}
