#pragma once
// The enable condition of a schedule: always, never, while an object is on (or off, inverted)
// or within a period of dates. The schedule editor shows one for a standard schedule and one
// for a day or week schedule, both showing the same condition.
#include <QObject>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class SchedulerListItem;
class TDateTextField;
class TzarvoLanguages;

class TScheduleEnablePanel : public QObject {
    Q_OBJECT
public:
    // Builds the panel in parent.
    TScheduleEnablePanel(const TzarvoLanguages& words, QWidget* parent);

    // The user chose a mode (0 enabled, 1 disabled, 2 by object, 3 by period).
    std::function<void(int mode)> modeChosen;
    std::function<void(bool on)> inverted;
    // The button beside the object's name.
    std::function<void()> changeObject;
    // A date of the period was edited.
    std::function<void()> datesEdited;

    // Shows mode for schedule (may be none): the object's name and its invert box, or the period.
    void show(int mode, const SchedulerListItem* schedule);
    void translate();

    QWidget* panel = nullptr;
    QComboBox* EnabledCB = nullptr;
    QLabel* ObjectName = nullptr;
    QPushButton* ChangeObjectButton = nullptr;
    QCheckBox* InvertCB = nullptr;
    QWidget* period = nullptr;
    TDateTextField* FromDD = nullptr;
    TDateTextField* ToDD = nullptr;

private:
    const TzarvoLanguages& words_;
    QLabel* fromLabel_ = nullptr;
    QLabel* toLabel_ = nullptr;
};
