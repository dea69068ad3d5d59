/*
 * Shows the value of a schedule's action in the one control that suits it and writes the user's
 * changes back. refresh() asks the owner's target callback for the fields and fill() displays
 * them. Edits return through valueChanged(), or for blinds and colours through a pop-up from
 * openValuePopup(), and both routes end in the changed callback. The fields are asked for again at
 * each step rather than stored, so the owner can switch to another action at any time.
 */
#include "windows/scheduleactionpanel.h"

#include "base/colors.h"
#include "base/listitems.h"
#include "base/text.h"
#include "cells/cellpopup.h"
#include "cells/colortemppopup.h"
#include "cells/colorwheelpopup.h"
#include "cells/jalzpopup.h"
#include "pages/cellpopups.h"
#include "windows/schedulekit.h"
#include "windows/windowlook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

using namespace schedulekit;

TScheduleActionPanel::TScheduleActionPanel(
    TCellPopups& popups, const TzarvoLanguages& words, QWidget* parent, bool inPopup)
    : QObject(parent)
    , popups_(popups)
    , words_(words)
{
    panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(inPopup ? "ActionPanel2" : "ActionPanel"));
    panel->setProperty("role", QStringLiteral("group"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    caption_ = label(panel, "ActionCaption");
    grid->addWidget(caption_, 0, 0);
    ActionName = label(panel, "ActionName");
    ActionName->setWordWrap(true);
    grid->addWidget(ActionName, 0, 1);
    ChangeActionButton = button(panel, "ChangeActionButton");
    grid->addWidget(ChangeActionButton, 0, 2);
    ActionWhat = label(panel, "ActionWhat");
    grid->addWidget(ActionWhat, 1, 0);
    auto* values = new QHBoxLayout;
    ActionSwitch = new QCheckBox(panel);
    ActionEdit = new QLineEdit(panel);
    ActionCB = new QComboBox(panel);
    ActionSB = new QDoubleSpinBox(panel);
    ActionSB->setSingleStep(0.5);
    ActionSB->setRange(-50, 100);
    ActionSB->setDecimals(1);
    ActionSlider = new QSlider(Qt::Horizontal, panel);
    ActionSliderValue = label(panel, "ActionSliderValue");
    ActionSliderValue->setMinimumWidth(40);
    ActionRGB = button(panel, "ActionRGB");
    ActionRGB->setFixedSize(kTargetHeight, kTargetHeight);
    ChangeValueButton = button(panel, "ChangeValueButton");
    // All value controls share one row and start hidden; fill() shows the ones it needs. Only the
    // slider stretches.
    for (QWidget* w : std::initializer_list<QWidget*> {ActionSwitch, ActionEdit, ActionCB, ActionSB,
             ActionSlider, ActionSliderValue, ActionRGB, ChangeValueButton}) {
        w->setMinimumHeight(kTargetHeight);
        values->addWidget(w, w == ActionSlider ? 1 : 0);
        w->hide();
    }
    values->addStretch(0);
    grid->addLayout(values, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(ChangeActionButton, &QPushButton::clicked, this, [this] {
        if (changeObject)
            changeObject();
    });
    connect(ActionSwitch, &QCheckBox::clicked, this, [this] { valueChanged(TActionControl::Switch); });
    connect(ActionEdit, &QLineEdit::textEdited, this, [this] { valueChanged(TActionControl::Text); });
    connect(ActionCB, &QComboBox::activated, this, [this] { valueChanged(TActionControl::Choice); });
    // The spin box and slider signal valueChanged for changes made by code too, unlike the
    // clicked, textEdited and activated signals above. Without the filling_ check, displaying a
    // value would write it back.
    connect(ActionSB, &QDoubleSpinBox::valueChanged, this, [this] { valueChanged(TActionControl::Spin); });
    connect(ActionSlider, &QSlider::valueChanged, this, [this] { valueChanged(TActionControl::Slider); });
    connect(ActionRGB, &QPushButton::clicked, this, [this] { openValuePopup(); });
    connect(ChangeValueButton, &QPushButton::clicked, this, [this] { openValuePopup(); });
    caption_->setProperty("captionKey", QStringLiteral("Action"));
}

// Gives no fields both when the owner set no callback and when the callback has nothing to offer.
std::optional<TActionFields> TScheduleActionPanel::currentTarget() const
{
    return target ? target() : std::nullopt;
}

void TScheduleActionPanel::refresh()
{
    if (const auto t = currentTarget()) {
        fill(*t);
        return;
    }
    ActionName->clear();
    ActionWhat->clear();
}

void TScheduleActionPanel::translate()
{
    caption_->setText(ls(words_, "Action"));
    ChangeActionButton->setText(ls(words_, "Change"));
    ChangeValueButton->setText(ls(words_, "Change"));
}

// Hides every value control before showing the ones for this object, so none is left over from the
// object shown before.
void TScheduleActionPanel::fill(const TActionFields& f)
{
    const TActionView v = DescribeAction(words_, f);
    // The old state is put back at the end instead of false, so a fill that runs inside another
    // one does not lift the guard too early.
    const bool was = filling_;
    filling_ = true;
    for (QWidget* w : std::initializer_list<QWidget*> {ActionSwitch, ActionEdit, ActionCB, ActionSB,
             ActionSlider, ActionSliderValue, ActionRGB, ChangeValueButton})
        w->hide();
    ActionName->setText(v.name);
    ActionWhat->setText(v.what);
    switch (v.control) {
    case TActionControl::Switch:
        // Anything below 1 counts as off, so 0.5 shows as off.
        ActionSwitch->setChecked(v.value >= 1);
        ActionSwitch->setText(ls(words_, v.value >= 1 ? "on" : "off"));
        ActionSwitch->show();
        break;
    case TActionControl::Slider: {
        // Float commands step in tenths on an integer slider.
        const bool tenths = (*f.sceneItem)->iscommand && (*f.sceneItem)->rtype == 3;
        // With tenths, a range of 0 to 2.5 and a value of 1.2 become slider positions 0 to 25 and
        // 12.
        const double k = tenths ? 10.0 : 1.0;
        // A maximum below the minimum shrinks the range to the minimum alone. Setting the range
        // can move the slider and signal a change, which filling_ holds back.
        ActionSlider->setRange(int(std::lround(v.min * k)), int(std::lround(std::max(v.min, v.max) * k)));
        // valueChanged() divides by this factor to turn a position back into a value, so it must
        // always match the range just set.
        ActionSlider->setProperty("scale", k);
        ActionSlider->setValue(int(std::lround(v.value * k)));
        ActionSliderValue->setText(
            tenths ? FloatToDotStr(v.value) : QString::number(int(std::lround(v.value))));
        ActionSlider->show();
        ActionSliderValue->show();
        if (v.colourTemperature) {
            // Anything under 100 is shown as 3500, while 2700 is used as it is. This affects only
            // the swatch: the field keeps its number. openValuePopup() applies the same fallback,
            // so swatch and pop-up agree.
            const int kelvin = *f.rvalue < 100 ? 3500 : *f.rvalue;
            ActionRGB->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;")
                                         .arg(CssColour(ColorTempToRGBDefault(kelvin))));
            ActionRGB->show();
        }
        break;
    }
    case TActionControl::Text:
        ActionEdit->setText(*f.commandval);
        ActionEdit->show();
        break;
    case TActionControl::Choice:
        ActionCB->clear();
        ActionCB->addItems(v.choices);
        ActionCB->setCurrentIndex(v.choice);
        ActionCB->show();
        break;
    case TActionControl::Spin:
        ActionSB->setValue(*f.fvalue);
        ActionSB->show();
        break;
    case TActionControl::Colour: {
        // Packs the three fields into one opaque colour: 255, 128, 0 gives 0xFFFF8000. The masks
        // keep a value above 255 from spilling into the next channel.
        const TAlphaColor rgb = 0xFF000000u | (TAlphaColor(*f.rvalue & 0xFF) << 16)
            | (TAlphaColor(*f.gvalue & 0xFF) << 8) | TAlphaColor(*f.bvalue & 0xFF);
        ActionRGB->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;").arg(CssColour(rgb)));
        ActionRGB->show();
        break;
    }
    case TActionControl::Blinds:
        ChangeValueButton->show();
        break;
    case TActionControl::None:
        break;
    }
    filling_ = was;
}

// Stores what the user set in the control named by kind. Which field receives it depends on the
// object: commands carry their value as text in commandval, other objects use the number fields.
void TScheduleActionPanel::valueChanged(TActionControl kind)
{
    if (filling_ || (quiet && quiet()))
        return;
    const auto target = currentTarget();
    // The owner may have no action, or one without an object, by the time a control reports; then
    // nothing is written.
    if (!target || !*target->sceneItem)
        return;
    const TActionFields& f = *target;
    const SceneListItem* item = *f.sceneItem;
    const bool command = item->iscommand;
    switch (kind) {
    case TActionControl::Switch:
        *f.ivalue = ActionSwitch->isChecked() ? 1 : 0;
        ActionSwitch->setText(ls(words_, *f.ivalue ? "on" : "off"));
        break;
    case TActionControl::Slider: {
        const double k = ActionSlider->property("scale").toDouble();
        // Position 12 with factor 10 gives 1.2. A property that was never set reads as 0, and the
        // test then divides by 1 instead.
        const double pos = ActionSlider->value() / (k > 0 ? k : 1.0);
        // A command of rtype 2 stores a whole number and one of rtype 3 a fraction, each with its
        // text form. Everything else gets both the exact and the rounded number, and no text.
        if (command && item->rtype == 2) {
            *f.ivalue = int(std::lround(pos));
            *f.commandval = QString::number(*f.ivalue);
        } else if (command && item->rtype == 3) {
            *f.fvalue = pos;
            *f.commandval = FloatToDotStr(pos);
        } else {
            *f.fvalue = pos;
            *f.ivalue = int(std::lround(pos));
        }
        // The fraction case leaves ivalue alone, so its caption has to come from pos.
        ActionSliderValue->setText(
            command && item->rtype == 3 ? FloatToDotStr(pos) : QString::number(*f.ivalue));
        break;
    }
    case TActionControl::Text:
        *f.commandval = ActionEdit->text();
        break;
    case TActionControl::Choice:
        // A command stores the chosen word itself, other objects its position in the list, counted
        // from 0.
        if (command)
            *f.commandval = ActionCB->currentText();
        else
            *f.ivalue = ActionCB->currentIndex();
        break;
    case TActionControl::Spin:
        *f.fvalue = ActionSB->value();
        break;
    // Colours and blinds are written by the pop-ups, so they have no control to read here.
    // Returning also skips the changed callback.
    default:
        return;
    }
    if (changed)
        changed();
}

// Picks the pop-up by the object's rtype: 36 for blinds, 1 for colour temperature and the colour
// wheel for the rest. Each is loaded with the current values and given a callback that stores what
// the user picks.
void TScheduleActionPanel::openValuePopup()
{
    const auto target = currentTarget();
    if (!target || !*target->sceneItem)
        return;
    const SceneListItem* item = *target->sceneItem;
    // The pop-ups come from a collection this panel does not own, so one may report after the
    // panel is gone. The pointer then reads null and the report is dropped.
    QPointer<TScheduleActionPanel> self(this);
    // The pop-ups write into whatever the panel shows when they report.
    const auto write = [self](auto change) {
        if (!self)
            return;
        if (const auto t = self->currentTarget()) {
            change(*t);
            // Redraws the swatch and texts from the new fields. filling_ is set during this, so
            // the redraw does not count as a second edit.
            self->refresh();
            if (self->changed)
                self->changed();
        }
    };
    if (item->rtype == 36) {
        TJalzPopupForm& popup = popups_.get<TJalzPopupForm>();
        popup.openFor(nullptr, item->name, 1, (item->options & 2) ? 1 : 0);
        popup.setValue(1, *target->ivalue);
        popup.setValue(2, *target->rvalue);
        // Value 1 belongs to ivalue and the other one to rvalue, as in the two setValue() calls
        // above.
        popup.onJalzChange = [write](int w, int v) {
            write([w, v](const TActionFields& f) { *(w == 1 ? f.ivalue : f.rvalue) = v; });
        };
    } else if (item->rtype == 1) {
        TColorTempPopupForm& popup = popups_.get<TColorTempPopupForm>();
        popup.openFor(nullptr, item->name);
        popup.setValue(1, *target->ivalue);
        popup.setValue(3, *target->rvalue < 100 ? 3500 : *target->rvalue);
        popup.onCTChange = [write](int w, int v) {
            write([w, v](const TActionFields& f) { *(w == 1 ? f.ivalue : f.rvalue) = v; });
        };
    } else {
        TColorWheelPopupForm& popup = popups_.get<TColorWheelPopupForm>();
        popup.beginOpening();
        popup.setName(item->name);
        popup.DesignOne = false;
        popup.SelectType = 1;
        popup.settingColor = true;
        popup.setCurrentColor(0xFF000000u | (TAlphaColor(*target->rvalue & 0xFF) << 16)
            | (TAlphaColor(*target->gvalue & 0xFF) << 8) | TAlphaColor(*target->bvalue & 0xFF));
        popup.settingColor = false;
        // Splits the colour back into its channels and drops the alpha: 0xFFFF8000 stores 255, 128
        // and 0.
        popup.onColorPick = [write](TAlphaColor k) {
            write([k](const TActionFields& f) {
                *f.rvalue = int((k >> 16) & 0xFF);
                *f.gvalue = int((k >> 8) & 0xFF);
                *f.bvalue = int(k & 0xFF);
            });
        };
        popup.host();
    }
}
