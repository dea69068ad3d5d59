#pragma once
// Small pieces the web, energy, charging-station and weather cells share: their option items,
// the look and tap area of their round button, and the layout of a cell that is one panel.
#include "base/types.h"
#include "pages/cellparts.h"
#include "pages/pagekit.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TzarvoBaseCell;

// "key=value" items of an option text split at "," and "="; items with fewer than two parts are
// left out. Keys as written (these views compare them with letter case).
QList<QPair<QString, QString>> OptionItems(const QString& text);

// The round button of the charging-station and consumer cells: classic blue when selected, light
// grey otherwise, its icon in the cell's colour; design one's button colours.
struct TButtonColours {
    TAlphaColor background = 0;
    TAlphaColor icon = 0;
};
TButtonColours ButtonColours(
    const TzarvoTheme& theme, bool designOne, bool selected, TAlphaColor classicIcon);
// The tap area of a button: its place, grown to at least 44 px each way about its centre.
QRect TouchRect(const QRectF& button);

// That button as parts of its cell: the background picture, the icon inset 8 and the tap area.
class TzCellButton {
public:
    TzCellButton(const TzarvoPictures& pictures, TzPartHost* host, std::function<void()> onClick);
    // Shows the button with a named icon in the colours given.
    void showIcon(const QString& icon, const TButtonColours& c);
    void setBackground(TAlphaColor c);
    // Hides the button and drops its icon.
    void hide();
    void place(const QRectF& background);
    bool isShown() const { return !background->isHidden(); }

    std::unique_ptr<TzCellImage> background;
    std::unique_ptr<TzCellImage> icon;

private:
    const TzarvoPictures& pictures_;
    std::unique_ptr<TzCellRect> hit_;
};

// A cell that shows one panel: the cell h high, its design-one card and separator fitted to
// that, the panel inset 10 from the top and bottom and x from the sides.
void FitPanelCell(TzarvoBaseCell& cell, int h, QWidget* panel, int x);
