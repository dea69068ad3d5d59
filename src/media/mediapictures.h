#pragma once
// The named pictures and animated GIF files of the weather, charging-station and energy views,
// from the pictures of the kit (pagekit.h): PNG pictures through the image cache, GIF files from
// the "Images" folder beside the program. Tests point both at the source tree.
#include "base/types.h"
#include "pages/pagekit.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMovie;
class QWidget;

// A named picture, recoloured to one colour (keeping its alpha) unless colour is 0.
QImage MediaPicture(const TzarvoPictures& pictures, const QString& name, TAlphaColor colour = 0);
bool MediaPictureExists(const TzarvoPictures& pictures, const QString& name);

// Plays one GIF file endlessly and hands each frame to a setter. It runs only while the widget it
// watches is shown: a page pushed away or a window over the pages stops the timer, and showing
// the widget again resumes it. A missing file shows nothing.
class TzGifPlayer : public QObject {
    Q_OBJECT
public:
    // pictures: where the GIF folder is.
    TzGifPlayer(const TzarvoPictures& pictures, QWidget* watched, std::function<void(const QImage&)> setter);
    ~TzGifPlayer() override;

    // Loads a file of the GIF folder by name and plays it; the same name again changes nothing.
    void play(const QString& fileName);
    // Stops and forgets the file (the setter is not called).
    void stop();
    const QString& fileName() const { return file_; }
    // A file is loaded and meant to play (whether or not the widget is shown now).
    bool isPlaying() const { return movie_ != nullptr; }
    // The timer runs now.
    bool isRunning() const;
    // Frames handed on so far (benchmarks count what runs while hidden).
    quint64 framesShown() const { return frames_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void follow();
    const TzarvoPictures& pictures_;
    QPointer<QWidget> watched_;
    std::function<void(const QImage&)> setter_;
    std::unique_ptr<QMovie> movie_;
    QString file_;
    quint64 frames_ = 0;
};
