#pragma once
// The small widgets of the player views: picture buttons with a finger-sized tap area, the volume
// slider, the offline cover and the album art. They paint and report taps; the views place them.
#include "base/types.h"
#include "pages/design.h"
#include "pages/zwidgets.h"

#include <QImage>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <optional>

// A named picture of the image cache in one colour (0: its own colours); made once per name and
// colour.
QImage PlayerPicture(const QString& name, TAlphaColor colour);

// Album art as the controller's proxy delivers it: a picture, or nothing for bytes that are no
// picture. Pictures above 2048 pixels a side are read scaled down to that, so a huge file cannot
// take the memory of a wall panel; more than 16 MiB of bytes are not read at all.
QImage DecodeCoverPicture(const QByteArray& data);

// A picture button. Its picture is drawn at the place the view gives; the widget around it is at
// least 44 x 44 so a finger can hit it.
class TzPlayerButton : public TzTapTarget {
    Q_OBJECT
public:
    explicit TzPlayerButton(QWidget* parent);

    void setPicture(const QString& name);
    const QString& pictureName() const { return name_; }
    void setTint(TAlphaColor c);
    TAlphaColor tint() const { return tint_; }
    void setOpacity(double o);
    double opacity() const { return opacity_; }
    // The picture's rectangle in the parent; the tap area grows around it.
    void place(const QRect& picture);
    QRect pictureRect() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString name_;
    TAlphaColor tint_ = 0;
    double opacity_ = 1;
    QRect picture_;
    QImage scaled_; // the picture at its drawn size, made on the first paint after a change
};

// The volume track bar: 0 to 100, reporting a change only when the finger lets go; a tap on the
// track moves the thumb there (a finger cannot aim at a thumb of 20 pixels).
class TzPlayerSlider : public QSlider {
    Q_OBJECT
public:
    explicit TzPlayerSlider(QWidget* parent);
    // The style sheet's named look ("trackbarstyle", "trackbarstyleD01C03").
    void setStyleName(const QString& name);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The cover over a player that cannot be reached: it dims what lies under it and takes its taps.
// A rectangle, or the card outline of design one.
class TzPlayerCover : public QWidget {
    Q_OBJECT
public:
    explicit TzPlayerCover(QWidget* parent, TAlphaColor fill = 0x40323232);
    void setShape(std::optional<TGroupShapeLook> look);
    void setFill(TAlphaColor c);
    TAlphaColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TAlphaColor fill_;
    std::optional<TGroupShapeLook> look_;
};

// Album art, drawn sharp at its size (scaled once per size and picture, kept in proportion and
// centred).
class TzPlayerArt : public QWidget {
    Q_OBJECT
public:
    explicit TzPlayerArt(QWidget* parent);
    void setPicture(const QImage& img);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage picture_;
    QImage scaled_;
};
