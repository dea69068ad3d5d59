#pragma once
// One to sixteen camera views shown singly, in a timed sequence or as a 2 x 2 quad, set up
// from a camera component's options, with rounded corners in design one and a double click
// that moves the views into the shared full-screen window and back.
#include "pages/pagekit.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class TCameraStreams;
class TCameraView;
class TzTimer;

constexpr int kMaxCameras = 16;

// Where camera i (1-based) goes: rects[i - 1], empty for a camera not shown.
// viewType 1 single, 2 sequence, 4 quad; selectedcam -1 for none.
std::vector<QRect> CameraFrameLayout(
    int viewType, int count, int selectedcam, int seqcamnr, const QRect& area);

class TCameraFrame : public QWidget {
    Q_OBJECT
public:
    // streams: the threads its cameras' streams run on.
    TCameraFrame(
        const TzarvoCellKit& kit, std::shared_ptr<TCameraStreams> streams, QWidget* parent = nullptr);
    ~TCameraFrame() override;

    // What the view reads, writes and asks through.
    const TzarvoCellKit kit;

    // Applies the camera options (key "=" value items separated by ",").
    void setExtra(const QString& e);
    // Clamped to 1 .. kMaxCameras.
    void setCameraCount(int n);
    int count() const { return int(cams.size()); }
    // 1-based; none outside 1 .. count.
    TCameraView* getCamera(int nr) const;

    void Connect();
    void didShow();
    void willHide();
    void pauseDemoVideo();
    void showDemoVideo();
    void doLayout();
    void MouseDblClick();
    void endFullScreen();
    void BeginSelect(TCameraView* view);
    void EndSelect(TCameraView* view);

    bool allowSelect() const { return fallowSelect; }
    void setAllowSelect(bool on);

    int viewType = 1;
    int seqcamnr = 1;
    double seqTime = 3;
    int selectedcam = -1;
    bool fulls = false;
    int roundedcorners = 0;

    // The views as the frame shows them now (tests): those visible, in camera order.
    std::vector<int> shownCameras() const;
    TzTimer* sequenceTimer() const { return sti; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void makeLayout();
    void seqTimer();
    TCameraView* makeView();
    QWidget* host() const;

    std::shared_ptr<TCameraStreams> streams_;
    std::vector<TCameraView*> cams;
    bool fallowSelect = false;
    TzTimer* sti = nullptr;
};
