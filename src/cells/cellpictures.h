#pragma once
// Pictures of the device cells: icons and named pictures, and tinted copies shared between cells
// (a page of a hundred switches tints the same two pictures once, not a hundred times).
#include "base/types.h"

#include <QImage>
#include <QString>

struct TzarvoPictures;
// An icon number 1..998, 999 with an image id of the account (from the pictures' image cache), or
// a named picture when the number is 0; inverted on request. A null image when there is none.
QImage LoadCellPicture(const TzarvoPictures& pictures, int icon, int id, bool inverted, const QString& name);
// The picture with every pixel in one colour, keeping its alpha; colour 0 leaves it as it is.
QImage TintedPicture(const QImage& picture, TAlphaColor colour);

class TzarvoBaseCell;
// Sets a cell's icon (TzarvoBaseCell::setIcon) and, in the classic look, draws one of the
// program's pictures in the row's text colour: they are white glyphs, which vanish on a light
// page; a downloaded picture (999) keeps its own colours.
void SetCellIcon(TzarvoBaseCell& cell, bool left, int nr, int id, bool inverted);
