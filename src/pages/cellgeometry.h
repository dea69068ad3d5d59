#pragma once
// The sizing rules of the cell base class as pure functions: heights at creation, after a
// grouping change and at layout, where the parts of a row go and the value-type letters.
#include "pages/dock.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

struct TCellShape {
    bool designOne = false;
    double SF = 1;
    bool hasNode = false;
    bool isHeader = false;
    bool isTopSpacer = false;
    bool isSpacerNode = false; // design one: a spacer node of the tree
    bool bottomShadow = false; // the node ends its group with a shadow margin
    bool prevHasShadow = false;
};

// Height when the cell is made.
double CellCreateHeight(const TCellShape& s);
// Height after a grouping change; nothing when it stays.
std::optional<double> CellGroupingHeight(const TCellShape& s);
// Height the layout pass sets first (design one: top spacer and group header); nothing when it stays.
std::optional<double> CellLayoutHeight(const TCellShape& s);
// The gap a cell leaves below itself in its list (the space between groups).
double CellBottomGap(const TCellShape& s, bool hasCard);

// One box beside the labels (an icon or a control of a derived cell).
struct TCellBox {
    bool exists = false;
    bool isImage = false;
    bool isSwitch = false;
    QSizeF size;
    QMarginsF margins;
};

struct TCellLayoutIn {
    TCellShape shape;
    double width = 0;
    double height = 0;
    bool hasCard = false;
    TCellBox left, right;
    // The width of the right label's text (setAutoWidth), 0 without text.
    double rightTextWidth = 0;
    QMarginsF leftLabelMargins;
    QMarginsF rightLabelMargins;
    // Without a left box the title moves this far right (titles lined up with those of rows
    // that have an icon).
    double titleIndent = 0;
};

// One row of a list for lining up titles: titleX is where its title starts without an indent.
struct TTitleRow {
    bool navigation = false;
    bool startsGroup = false;
    bool hasIcon = false;
    double titleX = 0;
};
// The title indents that line the titles of navigation rows without an icon up with those of the
// navigation rows with one in the same group (rows from one that starts a group, such as a group
// header, to the next);
// 0 for every other row and in groups whose navigation rows all have an icon or none.
std::vector<double> LinedUpTitleIndents(const std::vector<TTitleRow>& rows);

struct TCellLayoutOut {
    double innerHeight = 0;
    QRectF card; // null without a card
    QRectF separator;
    QRectF leftBox, rightBox;
    QRectF leftLabel, rightLabel;
    // The margins the boxes end up with (design one sizes image boxes itself).
    QMarginsF leftBoxMargins, rightBoxMargins;
};

// Where the parts go once the height is fixed (steps 2 to 5 of the layout pass).
TCellLayoutOut LayoutCellParts(const TCellLayoutIn& in);

// The value type of a cell: a first letter "A".."K" stands for "10".."20".
QString EISFromOption(const QString& value);

// How long a design-one flash stays highlighted before it turns back; nothing: it stays.
std::optional<int> FlashReverseDelayMs(int animationType);
