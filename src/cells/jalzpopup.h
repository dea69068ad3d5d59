#pragma once
// The blinds pop-up: an upright position slider and a ring on which the slats' tilt is dragged.
// Opened by a blinds cell (which then gets the values the user sets and sends them) or by the
// scene and schedule editors (which get the values through their item or callback).
#include "cells/cellpopup.h"

#include <QImage>
#include <QWidget>

#include <optional>

class SceneListItem;
class TzSlider;

// Where a point of the tilt ring's square (w x h, the ring around its centre) lies.
struct TTiltPoint {
    enum class Kind { Ignored, OnRing, OffRing };
    Kind kind = Kind::Ignored;
    double angle = 0; // OnRing: degrees below the horizontal, clamped to -50..50
};
TTiltPoint TiltPointAt(double x, double y, double w, double h);
// The tilt -90..90 of a ring angle -50..50, and the arc's sweep 0..100 of a tilt.
int TiltFromAngle(double angle);
int ArcFromTilt(int tilt);

// The ring, its thumb and the three slats, painted; the pointer goes to the pop-up.
class TzTiltRing : public QWidget {
    Q_OBJECT
public:
    explicit TzTiltRing(QWidget* parent);
    // The arc's sweep 0..100 (thumb from -50 to +50 degrees, slats from -75 to 75 degrees).
    void setArc(int p);
    int arc() const { return arc_; }
    void setLook(
        bool designOne, TAlphaColor track, TAlphaColor value, const QImage& slat, TAlphaColor thumbBorder);

    std::function<void(QPointF)> onPress, onMove, onRelease;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int arc_ = 50;
    bool designOne_ = false;
    TAlphaColor track_ = 0, value_ = 0, thumbBorder_ = 0;
    QImage slat_;
};

class TJalzPopupForm : public TzCellPopupForm {
    Q_OBJECT
public:
    explicit TJalzPopupForm(const TCellPopupServices& services);
    ~TJalzPopupForm() override;

    // Opened by a blinds cell or an editor: the opening sequence up to hosting. Init chooses
    // whether the tilt ring shows. False when the main window hosts no sub-windows.
    void openFor(TzarvoPageComponent* pci, const QString& name, qint64 posIDs, qint64 tiltIDs);

    void Init(qint64 posIDs, qint64 tiltIDs);
    // Shows a value without passing it on: x = 1 the position, 2 the tilt.
    void setValue(int x, int v);
    void setToArc(int p);
    void FormShow() override;

    // The pointer on the ring, in the ring's coordinates.
    void trackTilt(bool released, double X, double Y);
    void Panel1MouseDown(QPointF p);
    void Panel1MouseMove(QPointF p);
    void Panel1MouseUp(QPointF p);

    bool donotsend = false;
    bool fromS = false;
    bool mouseD = false;
    qint64 posID = 0;
    qint64 tiltID = 0;
    int pos = 0;
    int tilt = 0;
    // The scene editor's item and list; the item is used only while the list lives.
    SceneListItem* parentObject = nullptr;
    QPointer<QObject> parentController;
    OCTCProc onJalzChange;

    TzSlider* TrackBar1 = nullptr;
    TzLabel* percentLabel = nullptr;
    TzTiltRing* Panel2 = nullptr;

protected:
    void clearLinks() override;

private:
    void onSliderChange();
    void placeControls();
    // The tilt as the user set it: to the parent cell, the scene item and the callback; sent
    // to the controller when send is set.
    void tiltChanged(bool send);
    SceneListItem* sceneItem() const;
    // A drag that began on the ring (only such a drag sends when it leaves the ring).
    bool ringDrag_ = false;
};
