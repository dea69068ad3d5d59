/*
 * Supplies frames for a demo camera, either by looping a bundled video file or by painting an
 * animated scene when the file is missing or fails to play. play() picks the source, and both
 * sources deliver through the same onFrame callback, so the receiver need not know which one runs.
 * The painted scenes keep no state between frames: each is computed from the milliseconds elapsed
 * since started_, which tick() passes on at every timer beat. pause() and play() shift started_ so
 * that a painted scene resumes where it stopped.
 */
#include "media/democlip.h"

#include "base/clock.h"
#include "base/folders.h"
#include "media/rtspplayer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

QString DemoVideoPath(int demonr)
{
    const char* name = demonr == 3 ? "Movies/cam3.avi2"
        : demonr == 2              ? "Movies/cam2.avi2"
                                   : "Movies/cam1.avi2";
    return ExeFolder() + QString::fromLatin1(name);
}

namespace {

// A front door at dusk: the lamp beside it breathes, a moth circles it.
void paintDoor(QPainter& p, double w, double h, double t)
{
    // The wall gradient covers the whole image and must come first, because the new QImage holds
    // undefined pixels until painted.
    QLinearGradient wall(0, 0, 0, h);
    wall.setColorAt(0, QColor(0x5b, 0x4a, 0x3f));
    wall.setColorAt(1, QColor(0x3a, 0x2f, 0x29));
    p.fillRect(QRectF(0, 0, w, h), wall);
    p.fillRect(QRectF(0, h * 0.86, w, h * 0.14), QColor(0x6d, 0x6a, 0x66));
    const QRectF door(w * 0.36, h * 0.2, w * 0.28, h * 0.66);
    p.fillRect(door.adjusted(-6, -6, 6, 0), QColor(0xd8, 0xd2, 0xc8));
    p.fillRect(door, QColor(0x2f, 0x4f, 0x6f));
    // Panels start at 8, 38 and 68 percent of the door height and are 22 percent tall, which
    // leaves an 8 percent gap between them.
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(door.x() + door.width() * 0.15, door.y() + door.height() * (0.08 + i * 0.3),
                       door.width() * 0.7, door.height() * 0.22),
            QColor(0x27, 0x43, 0x5f));
    p.setBrush(QColor(0xe0, 0xb0, 0x40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(door.right() - door.width() * 0.12, door.center().y()), 4, 4);
    const QPointF lamp(w * 0.78, h * 0.36);
    // Swings between 0.5 and 1.0, so the alpha at the halo's centre below runs from 85 to 170.
    const double glow = 0.75 + 0.25 * std::sin(t * 2.1);
    QRadialGradient g(lamp, h * 0.35);
    g.setColorAt(0, QColor(255, 214, 140, int(170 * glow)));
    g.setColorAt(1, QColor(255, 214, 140, 0));
    p.setBrush(g);
    p.drawEllipse(lamp, h * 0.35, h * 0.35);
    p.setBrush(QColor(0xff, 0xe9, 0xb8));
    p.drawRoundedRect(QRectF(lamp.x() - 7, lamp.y() - 12, 14, 24), 4, 4);
    // The unequal rates for x and y make the path weave instead of tracing one fixed ellipse.
    const QPointF moth(lamp.x() + 24 * std::cos(t * 3.3), lamp.y() + 14 * std::sin(t * 4.7));
    p.setBrush(QColor(0x30, 0x2a, 0x25));
    p.drawEllipse(moth, 2.5, 1.6);
}

// A garden by day: clouds drift, the tree sways.
void paintGarden(QPainter& p, double w, double h, double t)
{
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(0x6f, 0xa8, 0xdc));
    sky.setColorAt(1, QColor(0xc9, 0xe2, 0xf5));
    p.fillRect(QRectF(0, 0, w, h * 0.6), sky);
    QLinearGradient grass(0, h * 0.6, 0, h);
    grass.setColorAt(0, QColor(0x5f, 0x9e, 0x3c));
    grass.setColorAt(1, QColor(0x3d, 0x71, 0x26));
    p.fillRect(QRectF(0, h * 0.6, w, h * 0.4), grass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    for (int i = 0; i < 3; ++i) {
        // Each cloud wraps over 1.4 widths, shifted left by 0.2, so the jump happens out of sight.
        // At w = 320 the first cloud starts at x = 0, drifts 8 pixels a second, and after 48
        // seconds jumps from 384 to -64, both beyond the edges even with its puffs.
        const double x = std::fmod(w * (0.2 + 0.37 * i) + t * (8 + 3 * i), w * 1.4) - w * 0.2;
        const double y = h * (0.12 + 0.08 * i);
        p.drawEllipse(QPointF(x, y), w * 0.08, h * 0.045);
        p.drawEllipse(QPointF(x + w * 0.06, y - h * 0.02), w * 0.06, h * 0.04);
    }
    // Only the crown uses this; the trunk stands still. At w = 320 the crown moves up to 12.8
    // pixels either way.
    const double sway = 0.04 * std::sin(t * 1.3);
    p.setBrush(QColor(0x5a, 0x3d, 0x24));
    p.drawRect(QRectF(w * 0.7, h * 0.4, w * 0.04, h * 0.3));
    p.setBrush(QColor(0x2e, 0x6b, 0x2a));
    p.drawEllipse(QPointF(w * (0.72 + sway), h * 0.36), w * 0.12, h * 0.16);
    p.setBrush(QColor(0xb8, 0x8a, 0x5a));
    p.drawRect(QRectF(w * 0.05, h * 0.72, w * 0.4, h * 0.05));
}

// A driveway: a car rolls in and out of the garage.
void paintDriveway(QPainter& p, double w, double h, double t)
{
    p.fillRect(QRectF(0, 0, w, h), QColor(0x8a, 0x8f, 0x96));
    p.fillRect(QRectF(0, 0, w, h * 0.45), QColor(0xb9, 0xa7, 0x93));
    const QRectF garage(w * 0.2, h * 0.08, w * 0.6, h * 0.42);
    p.fillRect(garage, QColor(0x3b, 0x3b, 0x3d));
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRectF(garage.x(), garage.y() + i * garage.height() / 6, garage.width(), 2),
            QColor(0x55, 0x55, 0x58));
    p.fillRect(QRectF(0, h * 0.5, w, 3), QColor(0x6a, 0x6e, 0x74));
    // The cosine eases the car at both ends: phase is 0 at the start, 1 after about 6.3 seconds
    // and 0 again after about 12.6. The car's centre line cy thus travels from 0.55 to 0.85 of the
    // height.
    const double phase = 0.5 - 0.5 * std::cos(t * 0.5);
    const double cy = h * (0.55 + 0.3 * phase);
    const QRectF car(w * 0.32, cy - h * 0.12, w * 0.36, h * 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb0, 0x24, 0x2a));
    p.drawRoundedRect(car, 8, 8);
    p.setBrush(QColor(0x9f, 0xc6, 0xe0));
    p.drawRoundedRect(car.adjusted(car.width() * 0.15, 4, -car.width() * 0.15, -car.height() * 0.55), 4, 4);
    p.setBrush(QColor(0xff, 0xf4, 0xc2));
    p.drawEllipse(QPointF(car.left() + 10, car.bottom() - 8), 5, 4);
    p.drawEllipse(QPointF(car.right() - 10, car.bottom() - 8), 5, 4);
}

} // namespace

QImage DemoStandInFrame(int demonr, qint64 ms, QSize size)
{
    // A size with a zero or negative side falls back to 320 by 240, since QPainter cannot draw on
    // a null image.
    QImage img(size.isValid() && !size.isEmpty() ? size : QSize(320, 240), QImage::Format_RGB32);
    const double w = img.width(), h = img.height(), t = double(ms) / 1000.0;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (demonr) {
    case 2:
        paintGarden(p, w, h, t);
        break;
    case 3:
        paintDriveway(p, w, h, t);
        break;
    default:
        paintDoor(p, w, h, t);
        break;
    }
    // Caption as cameras print it, and the badge that says what this is.
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    // Scales with the image but never below 10 pixels: a height of 240 gives 13. Caption and badge
    // boxes derive from this size.
    f.setPixelSize(std::max(10, int(h / 18)));
    f.setBold(true);
    p.setFont(f);
    // Seconds within a day, counted from the start of the clip and not from the wall clock. The
    // caption adds 12 hours: 3,725,000 ms gives 3725 seconds and reads 13:02:05.
    const qint64 clock = (ms / 1000) % 86400;
    const QString caption = QStringLiteral("CAM %1  %2:%3:%4")
                                .arg(demonr < 1 ? 1 : demonr)
                                .arg((clock / 3600 + 12) % 24, 2, 10, QLatin1Char('0'))
                                .arg(clock / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(clock % 60, 2, 10, QLatin1Char('0'));
    const QRectF capRect(8, 6, w - 16, f.pixelSize() * 1.6);
    // A dark copy one pixel down and right goes first, so the white text stays readable on bright
    // scenes.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(capRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, caption);
    p.setPen(Qt::white);
    p.drawText(capRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
    const QString badge = QStringLiteral("DEMO");
    const double bw = f.pixelSize() * 3.6, bh = f.pixelSize() * 1.6;
    const QRectF b(w - bw - 8, h - bh - 8, bw, bh);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.drawRoundedRect(b, bh / 4, bh / 4);
    p.setPen(Qt::white);
    p.drawText(b, Qt::AlignCenter, badge);
    // A recording dot that blinks once a second.
    if ((ms / 500) % 2 == 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe5, 0x39, 0x35));
        p.drawEllipse(QPointF(b.left() - bh * 0.6, b.center().y()), bh * 0.22, bh * 0.22);
    }
    return img;
}

TCameraDemoClip::TCameraDemoClip(int demonr, QSize size, QObject* owner)
    : QObject(owner)
    , demonr_(demonr)
    , size_(size)
{
    timer_ = new TzTimer(this);
    // The timer only sets how often frames are painted. Motion follows the clock, so late beats
    // cost smoothness, not speed.
    timer_->setInterval(1000 / kStandInFps);
    connect(timer_, &TzTimer::timeout, this, [this] { tick(); });
}

TCameraDemoClip::~TCameraDemoClip() = default;

void TCameraDemoClip::play()
{
    if (playing_)
        return;
    playing_ = true;
    const QString file = DemoVideoPath(demonr_);
    if (QFileInfo::exists(file)) {
        fromFile_ = true;
        // The player is kept across pauses and made anew only after a failure has dropped it.
        if (!player_) {
            player_ = new TRtspPlayer(this);
            player_->onFrame = [this](const QImage& f) {
                if (onFrame)
                    onFrame(f);
            };
            player_->onFailed = [this](const QString&) {
                // A file that cannot be played falls back to the stand-in.
                fromFile_ = false;
                // Deletion is deferred because this handler belongs to the player and is still
                // running. Clearing the pointer lets a later play() try the file again with a new
                // player.
                player_->deleteLater();
                player_ = nullptr;
                if (playing_) {
                    started_ = Clock().elapsedMs();
                    timer_->start();
                }
            };
        }
        TRtspPlayer::Options o;
        o.loop = true;
        player_->play(file, o);
        return;
    }
    // Backdates the start by the time already shown: paused at 4000 ms and resumed at clock 10000,
    // started_ becomes 6000 and the next frame is again at 4000.
    started_ = Clock().elapsedMs() - pausedAt_;
    timer_->start();
    // Paints at once instead of leaving the receiver without a picture until the first beat.
    tick();
}

void TCameraDemoClip::pause()
{
    if (!playing_)
        return;
    playing_ = false;
    if (player_)
        player_->stop();
    if (timer_->isActive())
        pausedAt_ = Clock().elapsedMs() - started_;
    timer_->stop();
}

void TCameraDemoClip::tick()
{
    // Without a receiver no frame is painted at all.
    if (onFrame)
        onFrame(DemoStandInFrame(demonr_, Clock().elapsedMs() - started_, size_));
}
