#pragma once
// The widget side of the look: the application style sheet and the card shapes of cell groups.
// The look state itself (design, scheme, scale, fonts, colours) is in model/theme.h. UI thread
// only.
#include "base/types.h"
#include "model/theme.h"

#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <optional>

class IzarvoSession;

// The look the program applies: a theme, and the application style sheet that follows it.
class TzarvoDesign {
public:
    // theme: outlives the design.
    explicit TzarvoDesign(TzarvoTheme& theme)
        : theme_(theme)
    {
    }
    TzarvoDesign(const TzarvoDesign&) = delete;
    TzarvoDesign& operator=(const TzarvoDesign&) = delete;

    TzarvoTheme& theme() { return theme_; }
    const TzarvoTheme& theme() const { return theme_; }

    // save: the session that stores the choice in its current account (when it has one) and
    // writes the settings file; then applyDesign runs, the connection icon is drawn again and the
    // pages are rebuilt. None: the look changes only.
    void setDesign(int type, int scheme, bool autoDark, IzarvoSession* save);
    // Rebuilds the theme's shared cell fonts and the style sheet.
    void applyDesign();
    // The application style sheet: the built-in "AppStyle", followed by "AppStyleDark" in the
    // dark schemes. Widgets name their style in the dynamic property "zstyle". Follows setDesign
    // and applyDesign; nothing happens without the built-in sheet.
    void refreshStyleSheet();

private:
    TzarvoTheme& theme_;
    // Setting a sheet restyles every widget: it is set again only when it changes.
    bool sheetApplied_ = false;
    bool sheetDark_ = false;
};

// The sheet for a theme ("" when there is no built-in one).
QString designStyleSheet(const TzarvoTheme& theme);

// Corners of a rounded group card.
enum GroupCorner : unsigned {
    CornerTopLeft = 1,
    CornerTopRight = 2,
    CornerBottomLeft = 4,
    CornerBottomRight = 8
};

// Pure shape rules. The path of a cut-corner card in a 100 x 100 box.
QString groupShapePath(bool topOfGroup, bool bottomOfGroup);
// Tag of a cut-corner card: 1 top of group + 2 bottom of group.
int groupShapeTag(bool topOfGroup, bool bottomOfGroup);
unsigned groupShapeCorners(bool topOfGroup, bool bottomOfGroup);
// The path that keeps the cuts at 24 px (top right) and 12 px (bottom left) for a card of
// w x h; nothing for tag 0 or any unknown tag.
std::optional<QString> cutCornerPath(int tag, double w, double h);
// Reads "M x,y L x,y ... Z" path data; nothing when it is malformed.
std::optional<QPainterPath> parsePathData(const QString& data);

// The card behind the cells of one group: a path (cut corners) or a rounded rectangle. It
// only paints; the cell places and sizes it.
class TzarvoGroupShape : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Path, Rectangle };
    TzarvoGroupShape(Kind kind, QWidget* owner);

    Kind kind() const { return kind_; }
    int tag = 0;
    QString pathData; // Path: the outline, stretched to the widget
    double radius = 0; // Rectangle: corner radius in both directions
    unsigned corners = 0; // Rectangle: GroupCorner bits that are rounded
    bool resizeHandler = false; // Path: keep the cuts at a fixed size on resize
    TAlphaColor fill = 0;

    void setFill(TAlphaColor c);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Kind kind_;
};

// A card's outline settings without a widget, for cards that their cell paints itself.
struct TGroupShapeLook {
    TzarvoGroupShape::Kind kind = TzarvoGroupShape::Kind::Rectangle;
    int tag = 0;
    QString pathData;
    double radius = 0;
    unsigned corners = 0;
    bool resizeHandler = false;
    bool operator==(const TGroupShapeLook&) const = default;
};
// The look createGroupShape gives a card; nothing in the classic design.
std::optional<TGroupShapeLook> groupShapeLook(const TzarvoTheme& theme, bool topOfGroup, bool bottomOfGroup);
// The look for a new grouping, as styleGroupShape restyles a card.
void restyleGroupShapeLook(TGroupShapeLook& look, bool topOfGroup, bool bottomOfGroup);
// A cut-corner card keeps its cuts at a fixed size when it is resized.
void fitGroupShapeLook(TGroupShapeLook& look, double w, double h);
// The outline of a card in a rectangle (a path stretched to it, or a rounded rectangle); empty
// for malformed path data.
QPainterPath groupShapeOutline(const TGroupShapeLook& look, const QRectF& r);

class TzarvoShapeMonitor {
public:
    // Resize handler of cut-corner cards: only path cards change.
    void resizeBackgroundShapeSize(QObject* o) const;
};
const TzarvoShapeMonitor& shapeMonitor();

// A new card for a cell, owned by owner; nullptr in the classic design.
TzarvoGroupShape* createGroupShape(
    const TzarvoTheme& theme, QWidget* owner, bool topOfGroup, bool bottomOfGroup);
// Restyles a card after the cell's grouping changed; nothing in the classic design.
void styleGroupShape(const TzarvoTheme& theme, TzarvoGroupShape* shape, bool topOfGroup, bool bottomOfGroup);
