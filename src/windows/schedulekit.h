#pragma once
// What the schedule editor and its pop-up editors share: translated texts, controls of a
// finger's size and the pop-up cards over the editor's page.
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
class TzarvoLanguages;

namespace schedulekit {

inline constexpr int kTargetHeight = 44;

QString ls(const TzarvoLanguages& words, const char* key);
QPushButton* button(QWidget* parent, const char* name);
// Plain text: it shows names from the controller.
QLabel* label(QWidget* parent, const char* name);
// A touch spin box from lo to hi; its lowest value reads "*" until a caller says otherwise.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi);
// The swatch of an action colour by its name ("red", ...).
QIcon colourIcon(const QString& name);
// A shade over the whole page holding one pop-up card in its middle; hidden. card: the card.
QWidget* overlay(QWidget* page, const char* name, QWidget** card);

} // namespace schedulekit
