/*
 * Splits option text into key and value pairs, and builds a round button from three parts that lie
 * over each other: a background picture, an icon and an unpainted rectangle that takes the taps.
 * The button starts hidden. A cell picks colours with ButtonColours, hands them to showIcon and
 * sets the position with place. FitPanelCell sizes a cell filled by one panel.
 */
#include "media/cellkit.h"

#include "media/mediapictures.h"
#include "model/theme.h"
#include "pages/basecell.h"

#include <algorithm>

namespace {
constexpr TAlphaColor kClassicButtonSelected = 0xFF00B0F5;
constexpr TAlphaColor kClassicButton = 0xFFF0F0F5;
constexpr double kMinTouch = 44;
} // namespace

QList<QPair<QString, QString>> OptionItems(const QString& text)
{
    QList<QPair<QString, QString>> items;
    for (const QString& item : text.split(u',')) {
        const QStringList kv = item.split(u'=');
        // Parts after the second are dropped: "a=b=c" gives "a" and "b", while "a=" gives "a" with
        // an empty value.
        if (kv.size() >= 2)
            items.append({kv[0], kv[1]});
    }
    return items;
}

TButtonColours ButtonColours(const TzarvoTheme& theme, bool designOne, bool selected, TAlphaColor classicIcon)
{
    if (designOne)
        return selected ? TButtonColours {theme.buttonSelectedColor(), theme.buttonSelectedIconColor()}
                        : TButtonColours {theme.buttonColor(), theme.buttonIconColor()};
    return {selected ? kClassicButtonSelected : kClassicButton, classicIcon};
}

QRect TouchRect(const QRectF& button)
{
    // A 30 by 60 button gets a 44 by 60 area. toAlignedRect rounds outwards, so rounding can't
    // take it below the minimum.
    const double w = std::max(kMinTouch, button.width()), h = std::max(kMinTouch, button.height());
    return QRectF(button.center().x() - w / 2, button.center().y() - h / 2, w, h).toAlignedRect();
}

TzCellButton::TzCellButton(const TzarvoPictures& pictures, TzPartHost* host, std::function<void()> onClick)
    : pictures_(pictures)
{
    background = std::make_unique<TzCellImage>(host);
    background->setMode(TImageMode::Stretch);
    icon = std::make_unique<TzCellImage>(host);
    hit_ = std::make_unique<TzCellRect>(host);
    hit_->setFill(0);
    hit_->setHitTest(true);
    hit_->onClick = std::move(onClick);
    hide();
}

void TzCellButton::showIcon(const QString& name, const TButtonColours& c)
{
    setBackground(c.background);
    icon->setBitmap(MediaPicture(pictures_, name, c.icon));
    background->show();
    icon->show();
    hit_->show();
}

void TzCellButton::setBackground(TAlphaColor c)
{
    background->setBitmap(MediaPicture(pictures_, QStringLiteral("design01buttonbg"), c));
}

void TzCellButton::hide()
{
    background->hide();
    icon->hide();
    hit_->hide();
    icon->setBitmap(QImage());
}

void TzCellButton::place(const QRectF& bg)
{
    background->setGeometry(bg.toAlignedRect());
    icon->setGeometry(bg.adjusted(8, 8, -8, -8).toAlignedRect());
    hit_->setGeometry(TouchRect(bg));
}

void FitPanelCell(TzarvoBaseCell& cell, int h, QWidget* panel, int x)
{
    if (cell.height() != h)
        cell.resize(cell.width(), h);
    // The qualified call bypasses virtual dispatch, so a derived doLayout that calls this function
    // isn't entered again.
    cell.TzarvoBaseCell::doLayout(nullptr);
    cell.innerHeight = h;
    if (cell.bgdesign)
        cell.bgdesign->setGeometry(6, 0, std::max(0, cell.width() - 12), h);
    cell.spl->setGeometry(0, h - 1, cell.width(), 1);
    // A cell narrower than twice x gives the panel zero width instead of a negative one.
    if (panel)
        panel->setGeometry(x, 10, std::max(0, cell.width() - 2 * x), std::max(0, h - 20));
}
