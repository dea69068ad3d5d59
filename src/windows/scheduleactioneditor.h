#pragma once
// The pop-up over the schedule editor's page that edits one action of a day or week schedule:
// its name, its colour and what it switches (an action panel). It works on the copy of the
// action it is given; the schedule editor keeps or drops that copy when OK or Delete reports.
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;
class SchedulerAction;
class TCellPopups;
class TScheduleActionPanel;
class TzarvoLanguages;

class TScheduleActionEditor : public QObject {
    Q_OBJECT
public:
    // Builds the pop-up, hidden, over page (its parent); popups: the cells' value pop-ups.
    TScheduleActionEditor(TCellPopups& popups, const TzarvoLanguages& words, QWidget* page);

    // A colour was chosen.
    std::function<void()> changed;
    // OK, and Delete (Cancel for a new action), were pressed.
    std::function<void()> accepted;
    std::function<void()> deleted;

    // Shows action; a new one offers Cancel where a kept one offers Delete.
    void edit(SchedulerAction* action, bool isNew);
    void hide();
    bool isShown() const;
    void translate();
    // The name as typed.
    QString name() const;
    // Takes an object's name for a new action that has none yet.
    void nameAfter(const QString& objectName);
    QWidget* panel() const { return panel_; }

    QLineEdit* ActionNameEdit = nullptr;
    std::array<QPushButton*, 6> colourButtons {};
    TScheduleActionPanel* actionPanel = nullptr;
    QPushButton* OKActionButton = nullptr;
    QPushButton* ActionEditDeleteButton = nullptr;

private:
    const TzarvoLanguages& words_;
    void chooseColour(const QString& name);

    QWidget* panel_ = nullptr;
    SchedulerAction* action_ = nullptr;
    bool isNew_ = false;
};
