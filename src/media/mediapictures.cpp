/*
 * Supplies named pictures, recoloured on request, and plays GIF files for a widget while it is
 * visible. The player loads a file in play() and feeds frames to its setter from the movie's
 * signal. One method, follow(), compares the widget's visibility with the movie's state and
 * starts, pauses or resumes it; it runs after loading and on each show or hide event of the
 * widget.
 */
#include "media/mediapictures.h"

#include "base/folders.h"
#include "base/localimages.h"

#include <QEvent>
#include <QFileInfo>
#include <QMovie>
#include <QWidget>

QImage MediaPicture(const TzarvoPictures& pictures, const QString& name, TAlphaColor colour)
{
    QImage b = pictures.picture(name);
    if (colour != 0 && !b.isNull())
        TLocalImages::colorBitmap(b, colour);
    return b;
}

bool MediaPictureExists(const TzarvoPictures& pictures, const QString& name)
{
    return !MediaPicture(pictures, name).isNull();
}

TzGifPlayer::TzGifPlayer(
    const TzarvoPictures& pictures, QWidget* watched, std::function<void(const QImage&)> setter)
    : QObject(watched)
    , pictures_(pictures)
    , watched_(watched)
    , setter_(std::move(setter))
{
    // The watched widget is also the Qt parent, so the player goes away with it. Without a widget
    // nothing counts as shown, and the movie gets no further than its first frame.
    if (watched)
        watched->installEventFilter(this);
}

TzGifPlayer::~TzGifPlayer()
{
    stop();
}

void TzGifPlayer::play(const QString& fileName)
{
    // The movie is part of the test, so the same name loads again after stop().
    if (movie_ && fileName == file_)
        return;
    // Stopping comes before the name is checked: an empty or refused name also ends the GIF that
    // played until now.
    stop();
    // Only plain file names of the folder: a name never reaches outside it.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\'))
        return;
    file_ = fileName;
    movie_ = std::make_unique<QMovie>(pictures_.imagesFolder() + fileName);
    movie_->setCacheMode(QMovie::CacheAll);
    connect(movie_.get(), &QMovie::frameChanged, this, [this] {
        ++frames_;
        if (setter_ && movie_)
            setter_(movie_->currentImage());
    });
    follow();
}

void TzGifPlayer::stop()
{
    if (movie_)
        movie_->stop();
    movie_.reset();
    file_.clear();
}

bool TzGifPlayer::isRunning() const
{
    return movie_ && movie_->state() == QMovie::Running;
}

void TzGifPlayer::follow()
{
    // A missing or unreadable file leaves movie_ set but invalid, so isPlaying() is true while
    // isRunning() stays false.
    if (!movie_ || !movie_->isValid())
        return;
    const bool shown = watched_ && watched_->isVisible();
    if (shown && movie_->state() == QMovie::NotRunning)
        movie_->start();
    else if (shown && movie_->state() == QMovie::Paused)
        movie_->setPaused(false);
    else if (!shown && movie_->state() == QMovie::Running)
        movie_->setPaused(true);
    // Hidden before its first frame: the picture still shows the first one when it appears.
    if (!shown && movie_->state() == QMovie::NotRunning && movie_->currentFrameNumber() < 0) {
        // The jump may itself raise frameChanged, whose handler counts and hands on the frame. An
        // unchanged count shows that it did not, and the setter is then called here, so the frame
        // is handed on once.
        const quint64 before = frames_;
        if (movie_->jumpToFrame(0) && frames_ == before && setter_)
            setter_(movie_->currentImage());
    }
}

bool TzGifPlayer::eventFilter(QObject* o, QEvent* e)
{
    if (o == watched_ && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
        follow();
    return QObject::eventFilter(o, e);
}
