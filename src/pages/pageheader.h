#pragma once
// The title bar of a page: title, the connection status icon when the controller chose this
// header for it, and a back button on every page pushed over another one.
#include "base/types.h"
#include "controller/services.h"
#include "pages/pagekit.h"
#include "pages/zlabel.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class TzarvoPageComponent;

// The part of the bar that takes taps for a back button drawn at `button`: from the bar's left
// edge to a finger's breadth beyond the button (22 x the scale, at least 44 wide), the bar's
// full height. A tap just beside the arrow went to the bar and opened the menu bar.
QRect BackTapArea(const QRect& button, int barHeight, double scale);
// A property of the top-level window (a QRect in its coordinates): room its own controls take at
// its top right (the window buttons of full screen). A header under it keeps its status icon
// and title clear of it.
inline constexpr char kWindowTopRightReserve[] = "zTopRightReserve";

class TzarvoPageHeader : public QWidget, public IzarvoStatusIconHeader {
    Q_OBJECT
public:
    // AOwner: the page controller.
    TzarvoPageHeader(const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoPageHeader() override;

    const TzarvoPageKit kit;

    TAlphaColor fgColor() const { return FfgColor; }
    TAlphaColor fgColor2() const { return FfgColor2; }
    TAlphaColor bgColor() const { return FbgColor; }
    void setFgColor(TAlphaColor c);
    void setBgColor(TAlphaColor c);

    virtual void doLayout(QObject* Sender);
    void setBackButton(const QString& name);
    void removeBackButton();
    void rescale();
    void back(QObject* Sender);
    void HeaderClick(QObject* Sender);
    void StatusIconClick(QObject* Sender);

    // The controller object draws the connection status through these.
    QObject* headerObject() override { return this; }
    bool hasStatusImage() const override;
    void setStatusIcon(int iconNr) override;

    TAlphaColor FfgColor = 0;
    TAlphaColor FfgColor2 = 0;
    TAlphaColor FbgColor = 0;
    TzRectangle* BGfill = nullptr;
    TzRectangle* bottomLine = nullptr;
    QPointer<QObject> zOwner;
    QString backbuttontext;
    TzarvoPageComponent* pagecomponent = nullptr;
    TzLabel* nameLabel = nullptr;
    QPointer<QWidget> leftBox;
    QPointer<QWidget> rightBox;
    TzImage* statusIcon = nullptr;
    QPointer<TzTapTarget> backButtonC;
    // The finger's room around the back button: the left of the bar up to beyond the arrow, the
    // bar's full height (the arrow is drawn 22 px).
    QPointer<TzTapTarget> backTapArea;
    // The icon number last drawn (0: none).
    int statusIconNr = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void applyBackground();
    void placeStatusIcon();
    double gsf() const;
};
