/*
 * Builds the panel for a standard schedule and turns what the user does into fields of the
 * schedule that the owner's callback returns. fill() copies the schedule into the controls; the
 * slots write back and report through changed. The spin boxes are the hub: clicks on the calendar
 * and the clock go into them first, and DaySBChange or HourSBChange then stores the values.
 * filling_ stops writes while values are shown, and spinsUpdating_ holds the slots back until a
 * group of boxes is complete. The sun offset stays in its box, where the owner reads it with
 * offset().
 */
#include "windows/schedulestandardeditor.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/listitems.h"
#include "pages/wrapcontrols.h"
#include "windows/scheduleinputs.h"
#include "windows/schedulekit.h"
#include "windows/schedulerules.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace schedulekit;

namespace {

// Within the class the name Clock means the clock widget and hides the function, so members get
// the year from here.
int currentYear()
{
    return QDateTime::fromMSecsSinceEpoch(Clock().wallMs()).date().year();
}

// A value out of range lands on the nearest bound, so 75 in the minute box becomes 59. A changed
// value still emits valueChanged; callers that must not store it set a flag first.
void setSpin(QSpinBox* box, int value)
{
    box->setValue(std::clamp(value, box->minimum(), box->maximum()));
}

} // namespace

TScheduleStandardEditor::TScheduleStandardEditor(const TzarvoLanguages& words, QWidget* parent)
    : QObject(parent)
    , words_(words)
{
    panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("DetailPanelStandard"));
    box_ = new QVBoxLayout(panel);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(6);

    auto* top = new QHBoxLayout;
    SchedC = new QCalendarWidget(panel);
    SchedC->setObjectName(QStringLiteral("SchedC"));
    SchedC->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    SchedC->setFixedSize(300, 200);
    top->addWidget(SchedC);
    auto* clockColumn = new QVBoxLayout;
    Clock = new TAnalogClock(panel);
    Clock->setObjectName(QStringLiteral("Clock"));
    clockColumn->addWidget(Clock, 0, Qt::AlignHCenter);
    auto* modes = new TzFlowLayout(nullptr, 2, 2);
    SpeedButtonL = button(panel, "SpeedButtonL");
    SpeedButtonM = button(panel, "SpeedButtonM");
    SpeedButtonR = button(panel, "SpeedButtonR");
    auto* modeGroup = new QButtonGroup(this);
    // The button ids 0, 1 and 2 are the modes TimeModeClick receives and the indexes showTimeMode
    // uses.
    int mode = 0;
    for (QPushButton* b : {SpeedButtonL, SpeedButtonM, SpeedButtonR}) {
        b->setCheckable(true);
        modeGroup->addButton(b, mode++);
        modes->addWidget(b);
    }
    clockColumn->addLayout(modes);
    top->addLayout(clockColumn, 1);
    box_->addLayout(top);

    auto* spins = new QGridLayout;
    const int year = currentYear();
    // The minimum, last year, stands for "every year": DaySBChange stores it as 0. In 2025 the box
    // runs from 2024 to 2045. Month and day use 0 for this, hour and minute -1.
    YearSB = spin(panel, "YearSB", year - 1, year + 20);
    MonthSB = spin(panel, "MonthSB", 0, 12);
    DaySB = spin(panel, "DaySB", 0, 31);
    HourSB = spin(panel, "HourSB", -1, 23);
    MinuteSB = spin(panel, "MinuteSB", -1, 59);
    DiffSB = spin(panel, "DiffSB", -120, 120);
    // With an empty special text the box shows its minimum, -120, as a number.
    DiffSB->setSpecialValueText(QString());
    DiffSB->setSingleStep(15);
    // Stepped only: typed values would land on the offsets the controller does not know.
    DiffSB->findChild<QLineEdit*>()->setReadOnly(true);
    Button1 = button(panel, "Button1");
    Button1->setText(QStringLiteral("+12"));
    const char* names[] = {"YearLabel", "MonthLabel", "DayLabel", "HourLabel", "MinuteLabel", "DiffLabel"};
    QSpinBox* boxes[] = {YearSB, MonthSB, DaySB, HourSB, MinuteSB, DiffSB};
    // The date on one row, the time on the next: six boxes with finger-sized buttons do not fit
    // side by side.
    for (int i = 0; i < 6; ++i) {
        labels_[size_t(i)] = label(panel, names[i]);
        // Labels take rows 0 and 2, boxes rows 1 and 3. Minute, i = 4, gets its label in row 2 and
        // its box in row 3, both in column 1.
        spins->addWidget(labels_[size_t(i)], 2 * (i / 3), i % 3);
        spins->addWidget(boxes[i], 2 * (i / 3) + 1, i % 3);
    }
    spins->addWidget(Button1, 3, 3);
    box_->addLayout(spins);

    auto* days = new QHBoxLayout;
    days->setSpacing(3);
    // Monday first, Sunday last; each tab flips its bit (0 Sunday ... 6 Saturday).
    for (int bit : {1, 2, 3, 4, 5, 6, 0}) {
        auto* tab = button(panel, "WDR");
        tab->setObjectName(QStringLiteral("WD%1R").arg(bit + 1));
        tab->setCheckable(true);
        tab->setMinimumWidth(50);
        WDR[size_t(bit)] = tab;
        days->addWidget(tab);
        // clicked comes from the user only, so the setChecked calls in UpdateWDButtons do not flip
        // the bit again.
        connect(tab, &QPushButton::clicked, this, [this, bit] { WeekdayClick(bit); });
    }
    box_->addLayout(days);

    connect(modeGroup, &QButtonGroup::idClicked, this, &TScheduleStandardEditor::TimeModeClick);
    Clock->onClockClick = [this](int h, int m) { ClockClick(h, m); };
    connect(Button1, &QPushButton::clicked, this, &TScheduleStandardEditor::Plus12Click);
    for (QSpinBox* b : {HourSB, MinuteSB})
        connect(b, &QSpinBox::valueChanged, this, &TScheduleStandardEditor::HourSBChange);
    for (QSpinBox* b : {YearSB, MonthSB, DaySB})
        connect(b, &QSpinBox::valueChanged, this, &TScheduleStandardEditor::DaySBChange);
    connect(DiffSB, &QSpinBox::valueChanged, this, &TScheduleStandardEditor::DiffSBChange);
    connect(SchedC, &QCalendarWidget::clicked, this, &TScheduleStandardEditor::SchedCChange);
}

void TScheduleStandardEditor::addGroups(std::initializer_list<QWidget*> groups)
{
    for (QWidget* g : groups)
        box_->addWidget(g);
    // The stretch takes the spare height. A second call would put its panels below it.
    box_->addStretch(1);
}

// Asks the owner at each use and keeps no pointer, so the owner may switch or close the schedule
// between two events.
SchedulerListItem* TScheduleStandardEditor::current() const
{
    return schedule ? schedule() : nullptr;
}

bool TScheduleStandardEditor::isQuiet() const
{
    return filling_ || (quiet && quiet());
}

// Changes the display only, not the schedule. The mode indexes the buttons, so it must be 0, 1 or
// 2.
void TScheduleStandardEditor::showTimeMode(int mode)
{
    const bool clock = mode == 0;
    for (QWidget* w :
        std::initializer_list<QWidget*> {Clock, Button1, HourSB, MinuteSB, labels_[3], labels_[4]})
        w->setVisible(clock);
    DiffSB->setVisible(!clock);
    labels_[5]->setVisible(!clock);
    QPushButton* buttons[] = {SpeedButtonL, SpeedButtonM, SpeedButtonR};
    buttons[mode]->setChecked(true);
}

void TScheduleStandardEditor::fill()
{
    SchedulerListItem* open = current();
    if (!open)
        return;
    const SchedulerListItem& s = *open;
    // Showing the schedule is no change of it.
    const bool wasFilling = filling_;
    // The old value is put back at the end, so a call made while filling does not lift the guard
    // early.
    filling_ = true;
    // Without this, the first box set would move the calendar to a date mixed from new and old
    // parts.
    spinsUpdating_ = true;
    const int year = currentYear();
    setSpin(YearSB, s.year < year ? YearSB->minimum() : s.year);
    setSpin(MonthSB, s.month);
    setSpin(DaySB, s.day);
    if (s.hour == kSunriseHour || s.hour == kSunsetHour) {
        showTimeMode(s.hour == kSunriseHour ? 1 : 2);
        // A stored minute of 98 is an offset of -30, 128 is 0 and 158 is 30.
        olddiff_ = s.minute - kSunOffsetBias;
        // Blocked so that the stored offset is shown as it is and does not pass through
        // SteppedOffset.
        const QSignalBlocker block(DiffSB);
        DiffSB->setValue(olddiff_);
    } else {
        showTimeMode(0);
        {
            const QSignalBlocker block(DiffSB);
            DiffSB->setValue(0);
        }
        olddiff_ = 0;
        setSpin(HourSB, s.hour);
        setSpin(MinuteSB, s.minute);
    }
    // Must be cleared before DaySBChange, which returns at once while it is set. filling_ is still
    // on, so the two calls update calendar and clock without overwriting the schedule, such as a
    // sun hour with the hidden hour box.
    spinsUpdating_ = false;
    DaySBChange();
    HourSBChange();
    UpdateWDButtons(s.wday);
    filling_ = wasFilling;
}

void TScheduleStandardEditor::setSunEnabled(bool on)
{
    SpeedButtonM->setEnabled(on);
    SpeedButtonR->setEnabled(on);
}

int TScheduleStandardEditor::offset() const
{
    return DiffSB->value();
}

void TScheduleStandardEditor::TimeModeClick(int mode)
{
    SchedulerListItem* s = current();
    if (!s)
        return;
    const bool wasFilling = filling_;
    // Keeps the resets below from reporting one by one; changed is called once at the end.
    filling_ = true;
    showTimeMode(mode);
    if (mode == 0) {
        setSpin(HourSB, 0);
        setSpin(MinuteSB, 0);
        s->hour = 0;
        s->minute = 0;
        HourSBChange();
    } else {
        const QSignalBlocker block(DiffSB);
        DiffSB->setValue(0);
        olddiff_ = 0;
        s->hour = mode == 1 ? kSunriseHour : kSunsetHour;
    }
    filling_ = wasFilling;
    if (changed)
        changed();
}

void TScheduleStandardEditor::HourSBChange()
{
    const int h = HourSB->value();
    const int m = MinuteSB->value();
    // A box at -1 leaves its hand where it is. The clock follows even when nothing may be stored.
    Clock->setTime(h < 0 ? Clock->hour() : h, m < 0 ? Clock->minute() : m);
    SchedulerListItem* s = current();
    if (isQuiet() || spinsUpdating_ || !s)
        return;
    s->hour = h;
    s->minute = m;
    if (changed)
        changed();
}

void TScheduleStandardEditor::ClockClick(int hour, int minute)
{
    // Sets both boxes before storing; otherwise the new hour would be stored and reported with the
    // old minute.
    spinsUpdating_ = true;
    setSpin(HourSB, hour);
    setSpin(MinuteSB, minute);
    spinsUpdating_ = false;
    HourSBChange();
}

void TScheduleStandardEditor::Plus12Click()
{
    // 3 becomes 15 and 0 becomes 12; -1 and hours from 12 up stay, so a second press does nothing.
    // The box's signal stores the result.
    if (HourSB->value() >= 0 && HourSB->value() < 12)
        HourSB->setValue(HourSB->value() + 12);
}

void TScheduleStandardEditor::DaySBChange()
{
    if (spinsUpdating_)
        return;
    const int year = YearSB->value() == YearSB->minimum() ? 0 : YearSB->value();
    const QDate shown = SchedC->selectedDate();
    // Parts set to "every" are taken from the date the calendar shows: with 15 March 2025 selected
    // and only day 20 set, it moves to 20 March 2025.
    const QDate d(year ? year : shown.year(), MonthSB->value() ? MonthSB->value() : shown.month(),
        DaySB->value() ? DaySB->value() : shown.day());
    // A combination such as 31 April leaves the calendar on its old date.
    if (d.isValid()) {
        const QSignalBlocker block(SchedC);
        SchedC->setSelectedDate(d);
    }
    SchedulerListItem* s = current();
    if (isQuiet() || !s)
        return;
    s->year = year;
    s->month = MonthSB->value();
    s->day = DaySB->value();
    if (changed)
        changed();
}

void TScheduleStandardEditor::SchedCChange()
{
    const QDate d = SchedC->selectedDate();
    spinsUpdating_ = true;
    // A date before the current year ends at the box's minimum and so is stored as "every year".
    setSpin(YearSB, d.year());
    setSpin(MonthSB, d.month());
    setSpin(DaySB, d.day());
    spinsUpdating_ = false;
    DaySBChange();
}

void TScheduleStandardEditor::DiffSBChange()
{
    if (diffChanging_)
        return;
    diffChanging_ = true;
    // olddiff_ holds the last accepted offset and gives the direction: a step up from 30 reaches
    // 45, which is skipped. The setValue below would call this slot again, hence diffChanging_.
    const int v = SteppedOffset(DiffSB->value(), olddiff_);
    DiffSB->setValue(v);
    olddiff_ = v;
    diffChanging_ = false;
    if (!isQuiet() && current() && changed)
        changed();
}

void TScheduleStandardEditor::WeekdayClick(int bit)
{
    SchedulerListItem* s = current();
    if (!s)
        return;
    // Monday to Friday is 62; a click on Saturday, bit 6, makes it 126, and a second click 62
    // again.
    s->wday ^= 1 << bit;
    UpdateWDButtons(s->wday);
    if (changed)
        changed();
}

void TScheduleStandardEditor::UpdateWDButtons(int wdayval)
{
    for (int bit = 0; bit < 7; ++bit)
        WDR[size_t(bit)]->setChecked((wdayval & (1 << bit)) != 0);
}

void TScheduleStandardEditor::translate()
{
    // Same order as labels_.
    const char* keys[] = {"Year", "Month", "Day", "Hour", "Minute", "+/- minutes"};
    for (size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->setText(ls(words_, keys[i]));
    SpeedButtonL->setText(ls(words_, "Time"));
    SpeedButtonM->setText(ls(words_, "Sunrise"));
    SpeedButtonR->setText(ls(words_, "Sunset"));
    for (int bit = 0; bit < 7; ++bit)
        WDR[size_t(bit)]->setText(DayShortName(words_, bit + 1));
}
