#pragma once
// The screen-cleaning lock: for a minute a window over the whole screen takes every touch, counts
// down and swaps black and white every ten seconds; it ends by itself, with Esc, or when the four
// numbered corners are tapped in their order.
#include "base/types.h"

#include <QRect>
#include <QWidget>

#include <array>

class TzTimer;
class TzarvoLanguages;

// What the lock shows t ms after it was shown.
struct TCleanScreenFrame {
    bool white = false; // the background; the texts take the other colour
    int secondsLeft = 60;
    int progress = 100; // 0 to 100
    bool close = false; // past the minute
};
TCleanScreenFrame CleanScreenFrameAt(qint64 t);
// The unlock sequence: taps so far (0 to 4) after a tap on circle (1 to 4).
int CleanScreenTap(int bt, int circle);
// The four circles in a window of size: top left, bottom right, top right, bottom left.
std::array<QRect, 4> CleanScreenCircles(const QSize& size);

class TCleanScreenForm : public QWidget {
    Q_OBJECT
public:
    explicit TCleanScreenForm(const TzarvoLanguages& words, QWidget* parent = nullptr);

    // A showing starts over: no taps, the minute from now, the timer running.
    void FormShow();
    void updateScreen();
    void circleClick(int circle);
    void doHide();

    int bt = 0;
    const TCleanScreenFrame& frame() const { return frame_; }
    bool timerActive() const;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    const TzarvoLanguages& words_;
    TzTimer* timer_ = nullptr;
    // Monotonic: a wall clock set back must not keep the cover up.
    qint64 start_ = 0;
    TCleanScreenFrame frame_;
};
