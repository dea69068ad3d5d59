/*
 * Runs the pop-up in which one schedule action gets its name, colour and value. edit() borrows the
 * action and chooseColour() writes straight into it, while the typed name stays in the field until
 * the owner reads it with name(). The OK and Delete buttons only call the owner's callbacks, so
 * closing the pop-up with hide() is left to the owner.
 */
#include "windows/scheduleactioneditor.h"

#include "base/listitems.h"
#include "windows/scheduleactionpanel.h"
#include "windows/schedulekit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace schedulekit;

namespace {

// These names are what an action stores as its colour; kColourKeys holds the words to translate.
// Both are read with the same index, so their order must match.
const char* const kColourNames[] = {"red", "blue", "yellow", "green", "orange", "purple"};
const char* const kColourKeys[] = {"Red", "Blue", "Yellow", "Green", "Orange", "Purple"};

} // namespace

TScheduleActionEditor::TScheduleActionEditor(TCellPopups& popups, const TzarvoLanguages& words, QWidget* page)
    : QObject(page)
    , words_(words)
{
    QWidget* card = nullptr;
    panel_ = overlay(page, "ActionEditPopupPanel", &card);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(14, 12, 14, 12);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label(card, "ActionNameLabel"));
    ActionNameEdit = new QLineEdit(card);
    ActionNameEdit->setObjectName(QStringLiteral("ActionNameEdit"));
    ActionNameEdit->setMinimumHeight(kTargetHeight);
    nameRow->addWidget(ActionNameEdit, 1);
    box->addLayout(nameRow);
    auto* colours = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        auto* b = button(card, "ColourButton");
        b->setObjectName(QStringLiteral("Colour_%1").arg(QLatin1String(kColourNames[i])));
        b->setCheckable(true);
        b->setIconSize(QSize(25, 25));
        colourButtons[size_t(i)] = b;
        // Two rows of three: index 4, orange, lands in row 1, column 1.
        colours->addWidget(b, i / 3, i % 3);
        const QString name = QLatin1String(kColourNames[i]);
        connect(b, &QPushButton::clicked, this, [this, name] { chooseColour(name); });
    }
    box->addLayout(colours);
    actionPanel = new TScheduleActionPanel(popups, words, card, true);
    box->addWidget(actionPanel->panel);
    auto* buttons = new QHBoxLayout;
    ActionEditDeleteButton = button(card, "ActionEditDeleteButton");
    OKActionButton = button(card, "OKActionButton");
    OKActionButton->setProperty("role", QStringLiteral("primary"));
    buttons->addWidget(ActionEditDeleteButton);
    buttons->addStretch(1);
    buttons->addWidget(OKActionButton);
    box->addLayout(buttons);
    connect(OKActionButton, &QPushButton::clicked, this, [this] {
        if (accepted)
            accepted();
    });
    connect(ActionEditDeleteButton, &QPushButton::clicked, this, [this] {
        if (deleted)
            deleted();
    });
}

// The pointer is kept, not copied, so the action must live until hide() or the next edit(). A null
// action changes nothing.
void TScheduleActionEditor::edit(SchedulerAction* action, bool isNew)
{
    if (!action)
        return;
    action_ = action;
    isNew_ = isNew;
    ActionEditDeleteButton->setText(ls(words_, isNew ? "Cancel" : "Delete"));
    ActionNameEdit->setText(action->name);
    for (int i = 0; i < 6; ++i) {
        // The match is exact, so a colour outside the six leaves no button down.
        colourButtons[size_t(i)]->setChecked(action->color == QLatin1String(kColourNames[i]));
        colourButtons[size_t(i)]->setIcon(colourIcon(QLatin1String(kColourNames[i])));
    }
    panel_->show();
    panel_->raise();
}

void TScheduleActionEditor::chooseColour(const QString& name)
{
    if (!action_)
        return;
    action_->color = name;
    // A click toggles a checkable button, so pressing the current colour again would release it;
    // setting all six keeps the chosen one down.
    for (int i = 0; i < 6; ++i)
        colourButtons[size_t(i)]->setChecked(name == QLatin1String(kColourNames[i]));
    if (changed)
        changed();
}

void TScheduleActionEditor::hide()
{
    panel_->hide();
    // Later colour clicks or nameAfter() calls then cannot reach an action the owner may have
    // freed.
    action_ = nullptr;
}

bool TScheduleActionEditor::isShown() const
{
    // Tells whether the pop-up itself was hidden, whatever the state of the page around it.
    return !panel_->isHidden();
}

QString TScheduleActionEditor::name() const
{
    return ActionNameEdit->text();
}

void TScheduleActionEditor::nameAfter(const QString& objectName)
{
    // Only an empty field is filled, so a typed name survives; the action's own name is not
    // touched here.
    if (action_ && ActionNameEdit->text().isEmpty())
        ActionNameEdit->setText(objectName);
}

// The Delete button is left out because edit() words it on each opening.
void TScheduleActionEditor::translate()
{
    if (auto* l = panel_->findChild<QLabel*>(QStringLiteral("ActionNameLabel")))
        l->setText(ls(words_, "Name"));
    for (int i = 0; i < 6; ++i)
        colourButtons[size_t(i)]->setText(ls(words_, kColourKeys[i]));
    OKActionButton->setText(ls(words_, "OK"));
    actionPanel->translate();
}
