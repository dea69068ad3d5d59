#pragma once
// A panel painted by its style name ("panelpopupbgstyle", "panelwindowstyle", ...), which it
// carries in the property "zstyle" for the application style sheet. Without a sheet it paints
// a plain look of its own. It paints and forwards clicks; it places nothing.
#include "base/types.h"

#include <QString>
#include <QWidget>

#include <functional>

class TzarvoTheme;

struct PanelLook {
    TAlphaColor fill = 0;
    TAlphaColor border = 0;
    int radius = 0;
};
// The plain look of a named panel style, in a dark scheme or a light one; unknown names paint
// nothing.
PanelLook panelLook(const QString& styleName, bool darkScheme);

class TStyledPanel : public QWidget {
    Q_OBJECT
public:
    // theme: the scheme it paints in.
    TStyledPanel(const TzarvoTheme& theme, const QString& styleName, QWidget* parent);
    void setStyleName(const QString& name);
    QString styleName() const { return styleName_; }
    // A click on the panel itself (not on a child); empty: the click goes nowhere.
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

protected:
    const TzarvoTheme& theme_;

private:
    QString styleName_;
};
