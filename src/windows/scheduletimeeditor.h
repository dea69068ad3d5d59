#pragma once
// The pop-up over the schedule editor's page that edits one switching time of a day or week
// schedule: the action it runs, its weekday, and a clock time or an offset from sunrise or
// sunset. It changes the time it is given in place; the schedule editor keeps or drops it.
#include <QObject>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
class SchedulerListItem;
class SchedulerTime;
class TzarvoLanguages;

class TScheduleTimeEditor : public QObject {
    Q_OBJECT
public:
    // Builds the pop-up, hidden, over page (its parent).
    TScheduleTimeEditor(const TzarvoLanguages& words, QWidget* page);

    // The clock time or the sun offset changed.
    std::function<void()> changed;
    // OK was pressed.
    std::function<void()> accepted;

    // Shows time of schedule: its actions are the choices; a week schedule also asks the weekday.
    // Nothing when either is none.
    void edit(SchedulerTime* time, const SchedulerListItem* schedule);
    void hide();
    bool isShown() const;
    void translate();
    // The shade over the page that holds the pop-up.
    QWidget* panel() const { return panel_; }

    QComboBox* ActionCB3 = nullptr;
    QComboBox* WeekdayCB = nullptr;
    QComboBox* When2CB = nullptr;
    QSpinBox* HourSB2 = nullptr;
    QSpinBox* MinuteSB2 = nullptr;
    QSpinBox* DiffSB2 = nullptr;
    QPushButton* OKTimeButton = nullptr;

private:
    const TzarvoLanguages& words_;
    void refresh();

    QWidget* panel_ = nullptr;
    QLabel* actionLabel_ = nullptr;
    QLabel* weekdayLabel_ = nullptr;
    QLabel* whenLabel_ = nullptr;
    QLabel* hourLabel_ = nullptr;
    QLabel* minuteLabel_ = nullptr;
    QLabel* diffLabel_ = nullptr;
    SchedulerTime* time_ = nullptr;
    const SchedulerListItem* schedule_ = nullptr;
    bool updating_ = false;
    bool diffChanging_ = false;
};
