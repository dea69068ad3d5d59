#pragma once
// A panel painted by its style name ("panelpopupbgstyle", "panelwindowstyle", ...), which it
// carries in the property "zstyle" for the application style sheet. Without a sheet it paints
// a plain look of its own. It paints and forwards clicks; it places nothing.
#include "base/types.h"

#include <QString>
#include <QWidget>

#include <functional>

struct PanelLook {
    TAlphaColor fill = 0;
    TAlphaColor border = 0;
    int radius = 0;
};
// The plain look of a named panel style in the colour scheme in force; unknown names paint
// nothing.
PanelLook panelLook(const QString& styleName);

class TStyledPanel : public QWidget {
    Q_OBJECT
public:
    explicit TStyledPanel(const QString& styleName, QWidget* parent = nullptr);
    void setStyleName(const QString& name);
    QString styleName() const { return styleName_; }
    // A click on the panel itself (not on a child); empty: the click goes nowhere.
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QString styleName_;
};
