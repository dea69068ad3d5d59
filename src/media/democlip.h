#pragma once
// The picture of a demo camera: its video file "Movies/camN.avi2" beside the program, looped,
// when it is there; otherwise a generated stand-in clip: a drawn scene that moves, with a
// camera-style caption and a "DEMO" badge, so it reads as a demonstration and not as a fault.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class TRtspPlayer;
class TzTimer;

// The demo file of a camera number: 3 and 2 have their own, any other number plays the first.
QString DemoVideoPath(int demonr);
// One picture of the stand-in clip of camera demonr at ms into the clip.
QImage DemoStandInFrame(int demonr, qint64 ms, QSize size);

class TCameraDemoClip : public QObject {
    Q_OBJECT
public:
    TCameraDemoClip(int demonr, QSize size, QObject* owner = nullptr);
    ~TCameraDemoClip() override;

    void play();
    void pause();
    bool playing() const { return playing_; }
    // True when the demo file plays rather than the stand-in.
    bool fromFile() const { return fromFile_; }

    std::function<void(const QImage& frame)> onFrame;

    // Pictures a second of the stand-in.
    static constexpr int kStandInFps = 10;

private:
    void tick();

    int demonr_;
    QSize size_;
    bool playing_ = false;
    bool fromFile_ = false;
    qint64 started_ = 0;
    qint64 pausedAt_ = 0;
    TzTimer* timer_ = nullptr;
    TRtspPlayer* player_ = nullptr;
};
