#pragma once
// One cell node drawn on the photo of a photo page: a picture on a background, a value text or a
// small embedded view. It shows what the page routes to it and reports taps and long presses to
// the page; it never talks to the controller itself, except to fetch an album cover.
#include "base/clock.h"
#include "controller/services.h"
#include "pages/pagekit.h"
#include "pages/photoroute.h"
#include "pages/photorules.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TzFlexLabel;
class TzarvoGroupShape;
class TzarvoPageComponent;
class TzarvoPhotoIcon;
class IzarvoPhotoView;

// What an icon needs of its page.
class IzarvoPhotoIconHost {
public:
    virtual ~IzarvoPhotoIconHost() = default;
    virtual void onIconClick(TzarvoPhotoIcon* pi, bool longPress) = 0;
    // The page's foreground and background colours.
    virtual TAlphaColor pageFgColor() const = 0;
    virtual TAlphaColor pageBgColor() const = 0;
};

class TzarvoPhotoIcon : public QWidget,
                        public IzarvoPhotoIconSink,
                        public IzarvoImageReceiver,
                        public IzarvoPhotoIconMarker {
    Q_OBJECT
public:
    // parent: the page's widget; host: the page; defaults: the page node.
    TzarvoPhotoIcon(const TzarvoPageKit& kit, QWidget* parent, IzarvoPhotoIconHost* host,
        TzarvoPageComponent* pci, double isize, double ifontsize, TzarvoPageComponent* defaults);
    ~TzarvoPhotoIcon() override;

    const TzarvoPageKit kit;

    TzarvoPageComponent* pc = nullptr;
    TPhotoIconTraits traits;
    // The current photo width, set by the page before each layout.
    double lenX = 0;

    bool onoff = false;
    bool islight = false;
    int dimstatus = 0;
    int rgbr = 0, rgbg = 0, rgbb = 0;
    qint64 timevalue = 0;
    int rtc_iconstate = 0;
    int rtc_heatcoolstate = 0;
    bool firsttime = true;
    bool mdown = false;

    // Places the icon at its rectangle on the page (a dimmer's level reaches beyond it).
    void placeAt(const QRectF& r);
    QRectF iconRect() const { return logical_; }
    // What the page's layout needs to place the icon.
    TPhotoIconGeom geometry() const;
    void doLayout();

    // Value display.
    void setFValue(double fvalue) override;
    void setIValue(int ivalue, int tag) override;
    void setStringValue(const QString& s) override;
    void setOnOff(bool on) override;
    void setOnOff2(bool on, int nr) override;
    void setDimTo(int v) override;
    void setBGRGBColor(int r, int g, int b);
    void parseImage(const QByteArray& data) override;
    void tickTime();

    // Routing.
    TzarvoPageComponent* iconNode() const override { return pc; }
    const TPhotoRouteInfo& routeInfo() const override { return route_; }
    bool pwrOverviewValue(const QString& value) override;
    bool sonosCompactValue(const QString& value) override;
    bool firstTime() const override { return firsttime; }
    void setFirstTime(bool f) override { firsttime = f; }

    void willHide();
    void HideWebsites() { }
    void ShowWebsites() { }

    // Press handling; the long-press timer's event.
    void IconLongClick();

    // What is shown (tests and the screenshot).
    const QString& text() const { return text_; }
    const QImage& shownPicture() const { return shown_; }
    const QImage& offPicture() const { return fgicon0_; }
    const QImage& onPicture() const { return fgicon1_; }
    TAlphaColor backgroundColor() const { return bgColor_; }
    bool hasView() const { return view_ != nullptr; }
    IzarvoPhotoView* view() const { return view_; }
    QFont textFont() const { return font_; }
    TAlphaColor textColor() const { return textColor_; }
    // The sliding label of a scrolling-text icon; none for other icons.
    TzFlexLabel* flexLabel() const { return flex_; }
    const TzTimer* longPressTimer() const { return longtimer_.get(); }
    const TzTimer* clockTimer() const { return timeticker_.get(); }
    // Overdraw around the icon's rectangle (left, top, right, bottom).
    QMarginsF overdraw() const;
    // White text straight on the photo lies on a dark plate.
    bool hasPlate() const;
    // A press and its release that the page hands over: a finger beside a small icon.
    void pressFromPage();
    void releaseFromPage();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void makeView(TzarvoPageComponent* defaults);
    void makePictures(TzarvoPageComponent* defaults);
    void showPicture(const QImage& b);
    void setText(const QString& t);
    QImage picture(const TPhotoPicRef& ref) const;
    void tintOffRGB();
    bool designOne() const;
    void IconMouseLeave();
    // The icon's own rectangle inside the widget (which also holds the overdraw).
    QRect innerRect() const;

    IzarvoPhotoIconHost* host_ = nullptr;
    std::function<std::optional<QString>(const QString& extra, int nr)> designOnePicture_;
    TPhotoRouteInfo route_;
    QRectF logical_;
    QString text_;
    QFont font_;
    TAlphaColor textColor_ = 0xFFFFFFFF;
    bool textShadow_ = false;
    TAlphaColor bgColor_ = 0;
    TAlphaColor bgHalf_ = 0;
    bool bgGradient_ = false;
    QImage fgicon0_;
    QImage fgicon1_;
    QImage shown_;
    QImage scaled_;
    qint64 scaledKey_ = 0;
    QPointer<QLabel> staticImage_;
    QPointer<TzarvoGroupShape> card_;
    TzFlexLabel* flex_ = nullptr; // a child: freed with the icon
    IzarvoPhotoView* view_ = nullptr;
    QPointer<QWidget> viewWidget_;
    std::unique_ptr<TzTimer> longtimer_;
    std::unique_ptr<TzTimer> timeticker_;
};
