/*
 * Runs the cleaning cover from one number, the milliseconds since it was shown. Showing the window
 * resets the taps and the start time and starts a repeating timer; each tick turns the elapsed
 * time into a frame, which paintEvent then draws. Mouse releases are tested against the same
 * circles that are painted and advance the tap count. The time limit, the fourth correct tap and
 * Esc end in doHide, which stops the timer before it hides the window.
 */
#include "windows/cleanscreenform.h"

#include "base/clock.h"
#include "base/languages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCircle = 73;
constexpr TAlphaColor kTapped = 0xFF147EFB;
constexpr TAlphaColor kUntapped = 0xFFA0A0A0;

} // namespace

TCleanScreenFrame CleanScreenFrameAt(qint64 t)
{
    // At t = 15000 this gives progress 75, 45 seconds left and a white background, since 15000 /
    // 10000 is 1, an odd number. At exactly 60000 the bar and the count are 0 but close is still
    // false.
    TCleanScreenFrame f;
    f.close = t > 60000;
    // A late tick can pass the minute: t = 61000 would give -2 percent and -1 seconds without the
    // lower limits.
    f.progress = std::clamp(int(std::lround(100.0 - double(t) / 600.0)), 0, 100);
    f.secondsLeft = std::max(0, int(std::lround(60.0 - double(t) / 1000.0)));
    f.white = (t / 10000) % 2 == 1;
    return f;
}

int CleanScreenTap(int bt, int circle)
{
    // Only the next circle in order counts: 2 taps and circle 3 give 3. Any other tap gives 0,
    // even circle 1, which must then be tapped again to begin.
    return circle >= 1 && circle <= 4 && bt == circle - 1 ? circle : 0;
}

std::array<QRect, 4> CleanScreenCircles(const QSize& s)
{
    // In a window 1920 wide the right circles start at 1810 and end 37 pixels before the edge.
    const int right = s.width() - 37 - kCircle;
    const int bottom = s.height() - 42 - kCircle;
    // The array order is the tap order, so index i is the circle numbered i + 1.
    return {QRect(40, 40, kCircle, kCircle), QRect(right, bottom, kCircle, kCircle),
        QRect(right, 40, kCircle, kCircle), QRect(40, bottom, kCircle, kCircle)};
}

TCleanScreenForm::TCleanScreenForm(const TzarvoLanguages& words, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , words_(words)
{
    setObjectName(QStringLiteral("cleanscreen"));
    setWindowTitle(QStringLiteral("zarvo"));
    setFocusPolicy(Qt::StrongFocus);
    timer_ = new TzTimer(this);
    timer_->setInterval(250);
    connect(timer_, &TzTimer::timeout, this, &TCleanScreenForm::updateScreen);
}

bool TCleanScreenForm::timerActive() const
{
    return timer_->isActive();
}

void TCleanScreenForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TCleanScreenForm::FormShow()
{
    bt = 0;
    start_ = Clock().elapsedMs();
    timer_->start();
    // Computes the first frame at once; until the first tick the window would otherwise show the
    // frame left from the previous showing.
    updateScreen();
    setFocus();
}

void TCleanScreenForm::updateScreen()
{
    frame_ = CleanScreenFrameAt(Clock().elapsedMs() - start_);
    if (frame_.close)
        doHide();
    update();
}

void TCleanScreenForm::circleClick(int circle)
{
    bt = CleanScreenTap(bt, circle);
    if (bt == 4) {
        doHide();
        return;
    }
    updateScreen();
}

void TCleanScreenForm::doHide()
{
    timer_->stop();
    hide();
}

void TCleanScreenForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor back = frame_.white ? Qt::white : Qt::black;
    const QColor fore = frame_.white ? Qt::black : Qt::white;
    p.fillRect(rect(), back);

    const QPoint c = rect().center();
    QFont message = font();
    message.setPixelSize(30);
    p.setFont(message);
    p.setPen(fore);
    p.drawText(QRect(c.x() - 200, c.y() - 140 - 100, 400, 100), Qt::AlignCenter | Qt::TextWordWrap,
        words_.text(QStringLiteral("ScreenCleanText")));

    // The bar runs down from full to empty over the minute.
    const int barWidth = width() / 2;
    const QRectF bar(c.x() - barWidth / 2.0, c.y() - 9.5, barWidth, 19);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x80, 0x80, 110));
    p.drawRoundedRect(bar, 9.5, 9.5);
    p.setBrush(QColor::fromRgba(kTapped));
    // The filled part shares the left edge of the track: a track 960 wide at progress 75 is filled
    // for 720.
    p.drawRoundedRect(
        QRectF(bar.topLeft(), QSizeF(bar.width() * frame_.progress / 100.0, bar.height())), 9.5, 9.5);

    QFont seconds = font();
    seconds.setPixelSize(20);
    p.setFont(seconds);
    p.setPen(fore);
    p.drawText(QRect(c.x() - 100, c.y() + 70, 200, 50), Qt::AlignCenter, QString::number(frame_.secondsLeft));

    QFont number = font();
    number.setPixelSize(24);
    number.setBold(true);
    p.setFont(number);
    const auto circles = CleanScreenCircles(size());
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(i < bt ? kTapped : kUntapped));
        p.drawEllipse(circles[std::size_t(i)]);
        p.setPen(Qt::white);
        p.drawText(circles[std::size_t(i)], Qt::AlignCenter, QString::number(i + 1));
    }
}

void TCleanScreenForm::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

void TCleanScreenForm::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    const auto circles = CleanScreenCircles(size());
    for (int i = 0; i < 4; ++i) {
        const QRect r = circles[std::size_t(i)];
        // QRect::center() rounds down to a whole pixel: a circle from 40, 73 wide, reports 76,
        // while its true middle is 76.5. The extra half pixel makes the hit area match the painted
        // circle.
        const QPointF d = e->position() - QPointF(r.center()) - QPointF(0.5, 0.5);
        if (d.x() * d.x() + d.y() * d.y() <= (r.width() / 2.0) * (r.width() / 2.0)) {
            // A release outside the circles does not reach this call, so it leaves the sequence as
            // it was.
            circleClick(i + 1);
            return;
        }
    }
}

void TCleanScreenForm::keyPressEvent(QKeyEvent* e)
{
    e->accept();
}

void TCleanScreenForm::keyReleaseEvent(QKeyEvent* e)
{
    e->accept();
    if (e->key() == Qt::Key_Escape)
        doHide();
}
