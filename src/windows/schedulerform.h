#pragma once
// The schedule editor: the controller's schedules in a list; a schedule opens in a detail
// editor, a standard one (TScheduleStandardEditor) or a day or week one with its actions and a
// calendar of switching times (TScheduleCalendarEditor), each with an enable condition and what
// it switches, and the pop-ups that edit an action or a time. The window keeps the open schedule
// and decides what each part's report does. OK sends the whole schedule as one record and asks
// for the list again a second later. Its content lives on one scroll box that the main window
// hosts in a sub-window; it reaches the controller through the roles it is handed. The window
// owns every list it shows: the schedules, the command tree and the parts; the schedules link
// into the other two and are cleared before them.
#include "base/listitems.h"
#include "base/types.h"
#include "cells/sceneitemlist.h"
#include "controller/frontdoor.h"
#include "controller/services.h"
#include "windows/resultlinks.h"
#include "windows/scheduleactioneditor.h"
#include "windows/scheduleactionpanel.h"
#include "windows/schedulecalendareditor.h"
#include "windows/scheduleenablepanel.h"
#include "windows/schedulerules.h"
#include "windows/schedulestandardeditor.h"
#include "windows/scheduletimeeditor.h"
#include "windows/windowservices.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TAnalogClock;
class TCalView;
class TDateTextField;
class TScrollBoxFix;
class TzarvoSceneController;

class TSchedulerForm : public QWidget, public IzarvoSceneItemList {
    Q_OBJECT
public:
    struct Hooks {
        // The window closed: true after OK (the main window's SchedulersDone).
        std::function<void(bool ok)> done;
    };

    TSchedulerForm(IzarvoDeviceValues& values, IzarvoFunctionData& data, IzarvoDialogs& dialogs,
        const TzarvoCellKit& cells, QWidget* parent = nullptr);
    ~TSchedulerForm() override;

    Hooks hooks;
    TScrollBoxFix* ScrollBox = nullptr;

    // --- opening and loading ---
    void FormShow() { Init(); }
    void Init();
    void InitDelayed();
    void SchedulersLoaded(SchedulerItemList& newList);
    void CommandsLoaded(SceneItemList& newcommands);
    void PartsLoaded(SceneItemList& newparts);
    void CompleteLoaded(bool doall);
    void ReloadSchedulers();

    // --- list and detail ---
    void RebuildList(bool keepSelection);
    // Each row as tall as its wrapped description needs at the list's width.
    void fitListRows();
    // Opens the schedule of a list row (by row index; -1 closes the detail).
    void SchedulersLVChange();
    void Setchanged(bool v);
    void closeDetail();
    // Esc or a click beside the window while a schedule is open: as Cancel.
    bool closeInnerPanel();
    // Esc: an open picker or pop-up closes first, then an open schedule (asking about its
    // changes), then the window as by Cancel.
    bool escapePressed();

    // --- the schedule's type, enable condition and what it switches ---
    void TypeChange(int newType);
    void EnabledCBChange(int entry);
    void InvertCBChange(bool on);
    void ChangeActionClick();
    void ChangeObjectClick();
    void ActionItemSelect(SceneListItem* item);
    void EnableItemSelect(SceneListItem* item);
    void updateActionPanel();

    // --- day and week schedules ---
    void UpdateActionList();
    void ActionsLBItemClick(int row);
    void OKActionButtonClick();
    void ActionEditDeleteButtonClick();
    void TimeClick(int t);
    void TimeItemClick(SchedulerTime* st);
    void PopupAddItem();
    void PopupChangeItem();
    void PopupDeleteItem();
    void ShowTimeEditPopup();
    void OKTimeButtonClick();

    // --- ending ---
    void Save();
    void OKButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();

    void SceneUpdateJalzItem(SceneListItem* item) override;

    // --- state the editor keeps ---
    SchedulerItemList schl;
    SceneItemList scl; // the command tree, then "Send time/date" and copies of the parts
    SceneItemList cpl; // the parts as the reply gives them; schedules link into these
    SceneItemList cpe; // copies of the switches and dimmers: the enable picker's choices
    QPointer<TzarvoSceneController> scdi;
    QPointer<TzarvoSceneController> scde;
    std::unique_ptr<SchedulerListItem> selectSli;
    // Whether the open schedule was never saved (its number 1 is no number of the controller).
    bool selectIsNew = false;
    std::unique_ptr<SchedulerAction> selectAction;
    int selectActionIndex = -1; // its row in the actions; -1 for a new action
    std::unique_ptr<SchedulerTime> newTime; // a time being added in the time pop-up
    SchedulerTime* popupTimeEditItem = nullptr;
    int popupTimeEditTime = 0;
    bool load1 = false, load2 = false, load3 = false;
    bool weeknday = false, sunenabled = false, addnotallowed = false;
    int sunrisetime = 600, sunsettime = 1800;
    bool fchanged = false;
    bool timesrebuild = false;
    bool initselect = false;
    bool WarningMessageQAsked = false;

    // --- controls ---
    QStackedWidget* body = nullptr;
    QListWidget* SchedulersLV = nullptr;
    QWidget* DetailPanel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QStackedWidget* detailStack = nullptr;
    QWidget* DetailPanelStandard = nullptr;
    TScheduleStandardEditor* standard = nullptr;
    TScheduleEnablePanel* enable1 = nullptr; // a standard schedule's
    TScheduleEnablePanel* enable2 = nullptr; // a day or week schedule's
    TScheduleActionPanel* action1 = nullptr; // the schedule's
    TScheduleActionPanel* action2 = nullptr; // the action pop-up's
    QWidget* DetailPanelDayWeek = nullptr;
    TScheduleCalendarEditor* calendar = nullptr;
    QPushButton *DeleteButton = nullptr, *CancelButton = nullptr, *OKButton = nullptr;
    TScheduleActionEditor* actionEditor = nullptr;
    TScheduleTimeEditor* timeEditor = nullptr;
    QWidget* SelectItemPanel = nullptr;
    QWidget* SelectItemPanelEN = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    IzarvoDeviceValues& values_;
    IzarvoFunctionData& data_;
    IzarvoDialogs& dialogs_;
    const TzarvoCellKit& cells_;
    TResultLinks results_ {this};
    void buildControls();
    // Makes a, shown for the schedule or in the action pop-up, edit what the editor shows.
    void wireActionPanel(TScheduleActionPanel* a);
    TScheduleEnablePanel* makeEnablePanel(QWidget* parent);
    void translate();
    void bindEvents();
    void placeOverlays();
    void freePickers();
    // The fields the action panel edits: the action of the open action pop-up, else the schedule.
    std::optional<TActionFields> actionTarget();
    void fillEnable();
    void showEnableMode(int entry);
    void showPicker(QWidget* host, bool show);
    void showCalendar();
    SchedulerTime* editedTime() const;
    void hideTimePopup();
    void closeActionPopup();
    // Asks whether to save the open schedule; false when the window changed under the question.
    bool askToSave();
    void finish(bool ok);

    // Counts every replacement of the window's lists: a nested question checks it afterwards.
    quint64 generation_ = 0;
    bool open_ = false;
    bool popupTimeIsNew_ = false;
    // The blinds pop-up edits this stand-in of the edited object's position and tilt.
    std::unique_ptr<SceneListItem> blindsItem_;
};
