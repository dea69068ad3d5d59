/*
 * Runs the popup that edits one time of a schedule, writing straight into the SchedulerTime given
 * to edit(). refresh() copies that time into the controls and shows only the fields that fit the
 * schedule's type and the kind of time. The combo boxes store a choice and refresh; the spin boxes
 * store their value and report through changed. Both pointers are borrowed and are held until
 * hide(). translate() fills the weekday and time kind lists, so it has to run before the first
 * edit().
 */
#include "windows/scheduletimeeditor.h"

#include "base/listitems.h"
#include "windows/schedulekit.h"
#include "windows/schedulerules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

using namespace schedulekit;

TScheduleTimeEditor::TScheduleTimeEditor(const TzarvoLanguages& words, QWidget* page)
    : QObject(page)
    , words_(words)
{
    QWidget* card = nullptr;
    panel_ = overlay(page, "TimeEditPopupPanel", &card);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(14, 12, 14, 12);
    ActionCB3 = new QComboBox(card);
    WeekdayCB = new QComboBox(card);
    When2CB = new QComboBox(card);
    HourSB2 = spin(card, "HourSB2", 0, 23);
    MinuteSB2 = spin(card, "MinuteSB2", 0, 59);
    DiffSB2 = spin(card, "DiffSB2", -120, 120);
    for (QSpinBox* s : {HourSB2, MinuteSB2, DiffSB2})
        s->setSpecialValueText(QString());
    DiffSB2->setSingleStep(15);
    DiffSB2->findChild<QLineEdit*>()->setReadOnly(true);
    // The labels, names and fields are matched by position, so the three arrays must keep the same
    // order.
    QLabel** labels[] = {&actionLabel_, &weekdayLabel_, &whenLabel_, &hourLabel_, &minuteLabel_, &diffLabel_};
    const char* names[]
        = {"Action3Label", "WeekdayLabel", "WhenLabel", "Hour2Label", "Minute2Label", "Diff2Label"};
    QWidget* fields[] = {ActionCB3, WeekdayCB, When2CB, HourSB2, MinuteSB2, DiffSB2};
    for (int i = 0; i < 6; ++i) {
        fields[i]->setMinimumHeight(kTargetHeight);
        *labels[i] = label(card, names[i]);
        grid->addWidget(*labels[i], i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    OKTimeButton = button(card, "OKTimeButton");
    OKTimeButton->setProperty("role", QStringLiteral("primary"));
    grid->addWidget(OKTimeButton, 6, 1);

    // A new choice shows the fields that belong to it.
    connect(ActionCB3, &QComboBox::activated, this, [this](int i) {
        if (time_) {
            // Actions count from 1. activated comes from the user only, so the setCurrentIndex
            // calls in refresh() write nothing here.
            time_->action = i + 1;
            refresh();
        }
    });
    connect(WeekdayCB, &QComboBox::activated, this, [this](int i) {
        if (time_) {
            // 1 is Monday and 7 Sunday, unlike the day bits of a standard schedule, where 0 is
            // Sunday.
            time_->wday = i + 1;
            refresh();
        }
    });
    connect(When2CB, &QComboBox::activated, this, [this](int i) {
        if (time_) {
            time_->sunrise = i == 1;
            time_->sunset = i == 2;
            refresh();
        }
    });
    for (QSpinBox* s : {HourSB2, MinuteSB2})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            // refresh() sets the hour box first. For a stored 7:30 and boxes at 0:00, that signal
            // would write minute 0 over the 30 before it is shown.
            if (!time_ || updating_)
                return;
            time_->hour = HourSB2->value();
            time_->min = MinuteSB2->value();
            if (changed)
                changed();
        });
    connect(DiffSB2, &QSpinBox::valueChanged, this, [this] {
        if (diffChanging_ || !time_)
            return;
        diffChanging_ = true;
        // The stored offset serves as the previous value, so it must be read before it is replaced
        // below.
        const int v = SteppedOffset(DiffSB2->value(), time_->diffmin);
        DiffSB2->setValue(v);
        diffChanging_ = false;
        // For a clock time refresh() sets the box to 0 but leaves diffmin alone, so the old offset
        // returns when a sun time is chosen again.
        if (!updating_) {
            time_->diffmin = v;
            if (changed)
                changed();
        }
    });
    connect(OKTimeButton, &QPushButton::clicked, this, [this] {
        if (accepted)
            accepted();
    });
}

// May be called while the popup is open to move on to another time. The schedule must be the one
// whose actions the time refers to by number.
void TScheduleTimeEditor::edit(SchedulerTime* time, const SchedulerListItem* schedule)
{
    if (updating_ || !time || !schedule)
        return;
    time_ = time;
    schedule_ = schedule;
    refresh();
    panel_->show();
    panel_->raise();
}

void TScheduleTimeEditor::refresh()
{
    if (updating_ || !time_ || !schedule_)
        return;
    updating_ = true;
    const SchedulerTime& t = *time_;
    ActionCB3->clear();
    for (const auto& a : schedule_->actions)
        ActionCB3->addItem(colourIcon(a->color), a->name);
    // The list was rebuilt, so the choice is set again. Action 0 gives index -1, which selects
    // nothing.
    ActionCB3->setCurrentIndex(t.action - 1);
    const bool week = schedule_->stype == 2;
    WeekdayCB->setVisible(week);
    weekdayLabel_->setVisible(week);
    if (week)
        WeekdayCB->setCurrentIndex(std::clamp(t.wday, 1, 7) - 1);
    const bool sun = t.sunrise || t.sunset;
    // Sunset wins if both flags are set.
    When2CB->setCurrentIndex(t.sunset ? 2 : t.sunrise ? 1 : 0);
    DiffSB2->setValue(sun ? t.diffmin : 0);
    for (QWidget* w : std::initializer_list<QWidget*> {DiffSB2, diffLabel_})
        w->setVisible(sun);
    for (QWidget* w : std::initializer_list<QWidget*> {HourSB2, MinuteSB2, hourLabel_, minuteLabel_})
        w->setVisible(!sun);
    if (!sun) {
        HourSB2->setValue(std::clamp(t.hour, 0, 23));
        MinuteSB2->setValue(std::clamp(t.min, 0, 59));
    }
    updating_ = false;
}

// Call this before the time or its schedule is freed. With time_ null the control handlers do
// nothing.
void TScheduleTimeEditor::hide()
{
    panel_->hide();
    time_ = nullptr;
    schedule_ = nullptr;
}

bool TScheduleTimeEditor::isShown() const
{
    // Tests the panel's own state, so it stays true while the page around it is not visible.
    return !panel_->isHidden();
}

void TScheduleTimeEditor::translate()
{
    const std::pair<QLabel*, const char*> labels[] = {{actionLabel_, "Action"}, {weekdayLabel_, "Weekday"},
        {whenLabel_, "When"}, {hourLabel_, "Hour"}, {minuteLabel_, "Minute"}, {diffLabel_, "+/- minutes"}};
    for (const auto& [l, key] : labels)
        l->setText(ls(words_, key));
    WeekdayCB->clear();
    // The order is part of the data: index 0 is stored as weekday 1, and in the list below index 1
    // means sunrise and 2 sunset.
    for (const char* d : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        WeekdayCB->addItem(ls(words_, d));
    When2CB->clear();
    for (const char* w : {"On time", "On sunrise", "On sunset"})
        When2CB->addItem(ls(words_, w));
    OKTimeButton->setText(ls(words_, "OK"));
}
