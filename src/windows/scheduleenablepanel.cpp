/*
 * Shows whether a schedule is enabled outright, by an object's state or within a period. show()
 * goes one way, from mode and schedule to the controls, and the user's edits leave through
 * callbacks without being stored here. Choosing a mode does not change the visible rows by itself:
 * that takes a call to show(). translate() fills the mode list, so it must run before the first
 * show().
 */
#include "windows/scheduleenablepanel.h"

#include "base/listitems.h"
#include "windows/scheduleinputs.h"
#include "windows/schedulekit.h"
#include "windows/schedulerules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace schedulekit;

TScheduleEnablePanel::TScheduleEnablePanel(const TzarvoLanguages& words, QWidget* parent)
    : QObject(parent)
    , words_(words)
{
    panel = new QFrame(parent);
    panel->setProperty("role", QStringLiteral("group"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    EnabledCB = new QComboBox(panel);
    EnabledCB->setObjectName(QStringLiteral("EnabledCB"));
    EnabledCB->setMinimumHeight(kTargetHeight);
    grid->addWidget(EnabledCB, 0, 0, 1, 2);
    ObjectName = label(panel, "ObjectName");
    grid->addWidget(ObjectName, 1, 0);
    ChangeObjectButton = button(panel, "ChangeObjectButton");
    grid->addWidget(ChangeObjectButton, 1, 1);
    InvertCB = new QCheckBox(panel);
    InvertCB->setMinimumHeight(kTargetHeight);
    grid->addWidget(InvertCB, 2, 0, 1, 2);
    period = new QWidget(panel);
    auto* dates = new QGridLayout(period);
    dates->setContentsMargins(0, 0, 0, 0);
    FromDD = new TDateTextField(words, period);
    ToDD = new TDateTextField(words, period);
    fromLabel_ = label(period, "FromLabel");
    toLabel_ = label(period, "ToLabel");
    dates->addWidget(fromLabel_, 0, 0);
    dates->addWidget(FromDD, 0, 1);
    dates->addWidget(toLabel_, 1, 0);
    dates->addWidget(ToDD, 1, 1);
    grid->addWidget(period, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setAlignment(Qt::AlignTop);
    // Matches the modes that need no further input, until show() says otherwise.
    for (QWidget* w : std::initializer_list<QWidget*> {ObjectName, ChangeObjectButton, InvertCB, period})
        w->hide();

    // activated and clicked report user actions only, so show() can set the mode and the invert
    // box without calling the owner back.
    connect(EnabledCB, &QComboBox::activated, this, [this](int mode) {
        if (modeChosen)
            modeChosen(mode);
    });
    connect(InvertCB, &QCheckBox::clicked, this, [this](bool on) {
        if (inverted)
            inverted(on);
    });
    connect(ChangeObjectButton, &QPushButton::clicked, this, [this] {
        if (changeObject)
            changeObject();
    });
    // Both dates share one callback that carries no value, so the owner has to read the two fields
    // itself.
    for (TDateTextField* f : {FromDD, ToDD})
        f->onChange = [this] {
            if (datesEdited)
                datesEdited();
        };
}

// The mode is the position in the list translate() builds: 2 reveals the object row and invert
// box, 3 the period. The schedule may be null.
void TScheduleEnablePanel::show(int mode, const SchedulerListItem* s)
{
    EnabledCB->setCurrentIndex(mode);
    const bool object = mode == 2;
    ObjectName->setVisible(object);
    ChangeObjectButton->setVisible(object);
    InvertCB->setVisible(object);
    // In object mode a missing schedule or object gives the prompt to select one; in other modes
    // the hidden label is emptied.
    ObjectName->setText(object && s && s->sceneItemEnable
            ? s->sceneItemEnable->name
            : (object ? ls(words_, "Select action") : QString()));
    // Only the exact value 1 counts as inverted.
    InvertCB->setChecked(object && s && s->enabledOptions == 1);
    period->setVisible(mode == 3);
    if (mode == 3 && s) {
        FromDD->setText(PeriodText(s->fromdd));
        ToDD->setText(PeriodText(s->todd));
    }
}

void TScheduleEnablePanel::translate()
{
    fromLabel_->setText(ls(words_, "From"));
    toLabel_->setText(ls(words_, "To"));
    for (TDateTextField* f : {FromDD, ToDD})
        f->edit()->setPlaceholderText(ls(words_, "d-m-yyyy"));
    // Refilling the list selects its first entry, so a show() must follow to bring the schedule's
    // mode back.
    EnabledCB->clear();
    // The order is the mode number that show() and modeChosen use; new entries belong at the end.
    for (const char* k : {"Enabled", "Disabled", "Objectdep", "Depending on period"})
        EnabledCB->addItem(ls(words_, k));
    ChangeObjectButton->setText(ls(words_, "Change"));
    InvertCB->setText(ls(words_, "Invert value"));
}
