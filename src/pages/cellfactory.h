#pragma once
// The cell factory of the list page: which cell class a component type makes and what the cell
// is given after construction, in order. The cell classes of the device and media layers plug in
// as makers registered in the page parts (pagekit.h); a class with no maker is built as a plain
// cell showing the component's name.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QObject;
class TzarvoBaseCell;
class TzarvoPageComponent;
struct TzarvoCellKit;
struct TzarvoPageKit;

// A cell class, known by the name of the class it builds ("TzarvoSwitchCell"); the cell and media
// layers name theirs beside their kinds. The default is the plain cell. Made from literals only:
// it keeps a view of the name.
class TCellClass {
public:
    constexpr TCellClass() = default;
    constexpr explicit TCellClass(std::string_view name)
        : name_(name)
    {
    }
    constexpr bool isPlain() const { return name_.empty(); }
    constexpr std::string_view key() const { return name_; }
    constexpr bool operator==(const TCellClass&) const = default;

private:
    std::string_view name_;
};
// A plain TzarvoBaseCell: group headers and unknown types.
constexpr TCellClass kPlainCell {};
// The navigation row of the page framework.
constexpr TCellClass kPageCell {"TzarvoPageCell"};

// The class name, for logs and tests ("TzarvoSwitchCell"; "TzarvoBaseCell" for the plain cell).
QString CellClassName(TCellClass c);

enum class TCellStepKind {
    Title, // the left label shows the node's name
    TopLabelTitle, // the set-point cell's top label shows the node's name
    HeaderTitle, // the name in upper case; isHeader; prevHasShadow from the argument
    IndiColor, // setIndiColor with the page's pageIconColor
    Extra, // setExtra(text)
    FirstValueF1, // setValue(statusgroup, "", current F1 in the user's locale, 0)
    FirstValueI1, // setValue(statusgroup, "", current I1, 0)
    HeightRatio, // web cell height ratio xy := number
    PWRChart, // setAsPWRChart(flag, phase)
    Connect, // camera Connect
};

struct TCellStep {
    TCellStepKind kind;
    QString text; // Extra
    double number = 0; // HeightRatio, PWRChart phase
    bool flag = false; // PWRChart: combined phases chart

    bool operator==(const TCellStep&) const = default;
};

struct TCellRecipe {
    TCellClass cls = kPlainCell;
    // What follows construction, in order; the last step is always setExtra with the node's own
    // option text.
    std::vector<TCellStep> steps;
    // The plain cell is made a group header (the kind's flag).
    bool header = false;
};

// What a kind's recipe is made from: the node's type, texts and the theme's design type (1 design
// one).
struct TCellKindIn {
    const QString& type;
    int designType = 0;
    const QString& statusgroup;
    const QString& extra;
    const QString& value;
};
TCellStep CellStep(TCellStepKind k);
TCellStep ExtraStep(const QString& text);
TCellStep HeightRatioStep(double xy);

class TzarvoCellKinds;
// The list page's recipe: the kind of the component type (compared exactly) or a plain cell, and
// last the node's own option text.
TCellRecipe CellRecipeFor(const TzarvoCellKinds& kinds, const TCellKindIn& in);

// A maker builds an unparented cell of its class for the node and hands it to the caller; owner
// is the page (the cell's zOwner). prevHasShadow matters to the clock cell only.
using TCellMaker = std::function<std::unique_ptr<TzarvoBaseCell>(
    const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc, bool prevHasShadow)>;

// What a cell class offers the factory beyond the base cell; the cells set these in their
// constructors. Unset hooks skip their step.
struct TCellExtras {
    std::function<void(int color)> setIndiColor;
    std::function<void(const QString& title)> setTopLabel;
    std::function<void(double xy)> setHeightRatio;
    std::function<void(bool combined, int phase)> setAsPWRChart;
    std::function<void()> Connect;
    // The class the factory built the cell as.
    TCellClass cls = kPlainCell;
    // Its recipe connects it (a camera): it connects again on every poll.
    bool connects = false;
};

// Builds the cell of a node (the list page's createCell): constructs it (a registered maker or a
// plain cell), then runs the recipe's steps. pageIconColor goes to navigation cells.
std::unique_ptr<TzarvoBaseCell> CreateCellFor(
    const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* pc, bool prevHasShadow, int pageIconColor);
// Builds a cell by a recipe of the caller's (the photo page's pop-up factory has its own table).
std::unique_ptr<TzarvoBaseCell> BuildCell(const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* pc,
    const TCellRecipe& r, bool prevHasShadow, int pageIconColor);
