#pragma once
// The detail editor of a standard schedule: a date (any part may be "every"), a clock time or an
// offset from sunrise or sunset, and the weekdays. It edits the schedule its owner names at that
// moment; the enable condition and the action are panels of their own that the owner adds below.
#include <QObject>

#include <array>
#include <functional>
#include <initializer_list>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;
class SchedulerListItem;
class TAnalogClock;
class TzarvoLanguages;

class TScheduleStandardEditor : public QObject {
    Q_OBJECT
public:
    // Builds the editor's panel in parent.
    TScheduleStandardEditor(const TzarvoLanguages& words, QWidget* parent);

    // The schedule edited; none while no schedule is open.
    std::function<SchedulerListItem*()> schedule;
    // True while the owner fills its controls: the editor then writes nothing.
    std::function<bool()> quiet;
    // A field of the schedule changed.
    std::function<void()> changed;

    // Adds the owner's panels below the weekdays, in order.
    void addGroups(std::initializer_list<QWidget*> groups);
    // Shows the open schedule's date, time and weekdays.
    void fill();
    // Without sunrise and sunset times the sun modes are off.
    void setSunEnabled(bool on);
    // The sun offset as shown.
    int offset() const;
    void translate();

    // --- what the user does ---
    void TimeModeClick(int mode); // 0 time, 1 sunrise, 2 sunset
    void HourSBChange();
    void ClockClick(int hour, int minute);
    void Plus12Click();
    void DaySBChange();
    void SchedCChange();
    void DiffSBChange();
    void WeekdayClick(int bit);
    void UpdateWDButtons(int wdayval);

    QWidget* panel = nullptr;
    QCalendarWidget* SchedC = nullptr;
    TAnalogClock* Clock = nullptr;
    QPushButton* Button1 = nullptr; // "+12"
    QSpinBox *YearSB = nullptr, *MonthSB = nullptr, *DaySB = nullptr, *HourSB = nullptr, *MinuteSB = nullptr,
             *DiffSB = nullptr;
    QPushButton *SpeedButtonL = nullptr, *SpeedButtonM = nullptr, *SpeedButtonR = nullptr;
    std::array<QPushButton*, 7> WDR {}; // by bit: 0 Sunday ... 6 Saturday

private:
    const TzarvoLanguages& words_;
    SchedulerListItem* current() const;
    bool isQuiet() const;
    void showTimeMode(int mode);

    QVBoxLayout* box_ = nullptr;
    std::array<QLabel*, 6> labels_ {}; // year, month, day, hour, minute, offset
    bool filling_ = false;
    bool spinsUpdating_ = false;
    bool diffChanging_ = false;
    int olddiff_ = 0;
};
