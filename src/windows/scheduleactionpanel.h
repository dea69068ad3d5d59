#pragma once
// The controls that show and edit what a schedule or one of its actions switches: the object's
// name with a button to change it, and the one value control that object takes (a switch, a
// slider, a text, a choice, a number, a colour or blinds). They read and write the fields the
// owner names at that moment; the schedule editor shows one for the schedule and one in its
// action pop-up.
#include "windows/schedulerules.h"

#include <QObject>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;
class TCellPopups;
class TzarvoLanguages;

class TScheduleActionPanel : public QObject {
    Q_OBJECT
public:
    // Builds the panel in parent; inPopup names it for the action pop-up. The value pop-ups
    // (blinds, colour temperature, colour) are the cells' ones.
    TScheduleActionPanel(TCellPopups& popups, const TzarvoLanguages& words, QWidget* parent, bool inPopup);

    // The fields shown and edited; none: nothing to show.
    std::function<std::optional<TActionFields>()> target;
    // True while the owner fills its own controls: the value controls then write nothing.
    std::function<bool()> quiet;
    // A value was written into the fields.
    std::function<void()> changed;
    // The button beside the object's name.
    std::function<void()> changeObject;

    // Shows the fields target names now, or clears the panel when there are none.
    void refresh();
    void translate();

    QWidget* panel = nullptr;
    QLabel* ActionName = nullptr;
    QPushButton* ChangeActionButton = nullptr;
    QLabel* ActionWhat = nullptr;
    QCheckBox* ActionSwitch = nullptr;
    QLineEdit* ActionEdit = nullptr;
    QComboBox* ActionCB = nullptr;
    QDoubleSpinBox* ActionSB = nullptr;
    QPushButton* ActionRGB = nullptr;
    QSlider* ActionSlider = nullptr;
    QLabel* ActionSliderValue = nullptr;
    QPushButton* ChangeValueButton = nullptr;

private:
    TCellPopups& popups_;
    const TzarvoLanguages& words_;
    std::optional<TActionFields> currentTarget() const;
    void fill(const TActionFields& f);
    void valueChanged(TActionControl kind);
    // The blinds, colour-temperature or colour pop-up for the value.
    void openValuePopup();

    QLabel* caption_ = nullptr;
    bool filling_ = false;
};
