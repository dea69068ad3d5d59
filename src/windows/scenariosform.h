#pragma once
// The scenario editor: the controller's scenes at the left, the items of the selected scene with
// their values at the right, a fold-out panel of parts and commands to add, and the buttons to
// add, rename and delete scenes, delete items, read the present values and preview live. Saving
// sends the whole scene as one record. Its content lives on one scroll box that the main window
// hosts in a sub-window; it reaches the controller only through the front door.
#include "base/types.h"
#include "controller/frontdoor.h"
#include "controller/services.h"
#include "windows/resultlinks.h"
#include "windows/windowservices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TScrollBoxFix;
class TSetValueListener;
class TzarvoSceneController;

class TScenariosForm : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The window closed (the main window's ScenariosDone).
        std::function<void()> done;
    };

    TScenariosForm(IzarvoDeviceValues& values, IzarvoFunctionData& data, IzarvoSession& session,
        IzarvoDialogs& dialogs, const TzarvoCellKit& cells, QWidget* parent = nullptr);
    ~TScenariosForm() override;

    Hooks hooks;
    TScrollBoxFix* ScrollBox = nullptr;

    // --- opening ---
    void Init();
    void InitDelayed();
    bool isOpen() const { return open_; }

    // --- replies ---
    void UpdateScenesList(SceneItemList& newlist, bool canadd);
    void CommandsLoaded(SceneItemList& newcommands);
    void SceneDetailsLoaded(int sceneid, SceneItemList& enabled, SceneItemList& disabled);
    void SceneAdded(int nid, const QString& Name);
    // The controller made no scene for the add: the user hears so and is back at the list.
    void SceneAddRefused();

    // --- the user's actions ---
    void ScenariosLVChange();
    void BuildEditors();
    void ShowAddPanel(bool show);
    void AddPanelClick();
    void SceneItemAdded(SceneListItem* item);
    void SceneItemDelete(SceneListItem* item);
    void DeleteButtonClick();
    void PreviewCBChange();
    void GetCurrentSettingsButtonClick();
    void setScenarioValue(const QString& id, const QString& eis, const QString& value, int tag);
    void setScenarioValueDone();
    void RebuildTables();
    void SaveScene();
    void OKButtonClick();
    void CancelButtonClick();
    void AddSceneButtonClick();
    // Opens the rename panel for the selected scene.
    void StartRename();
    void Button2Click();
    void DeleteSceneButtonClick();
    // Esc while the rename panel shows closes only that.
    bool closeInnerPanel();
    // Esc: the rename panel closes first, else the window closes as by Cancel.
    bool escapePressed();

    bool haschanged() const;

    // --- state the editor keeps ---
    SceneItemList scl; // the command tree
    SceneItemList eml; // the scene's items
    SceneItemList dml; // the add list: parts not in the scene, copies of the command trees
    QPointer<TzarvoSceneController> scon;
    QPointer<TzarvoSceneController> scdi;
    TSetValueListener* svl = nullptr;
    int currentSceneEdit = -1;
    int sceneidloaded = -1;
    int renameid = 0;
    bool canaddscene = false;
    bool delchanged = false;
    bool commandsLoaded = false;

    // --- controls ---
    QListWidget* ScenariosLV = nullptr;
    QWidget* SceneDetail = nullptr;
    QFrame* AddPanel = nullptr;
    QPushButton* Label1 = nullptr;
    QWidget* AddItemPanel = nullptr;
    QPushButton *AddSceneButton = nullptr, *DeleteSceneButton = nullptr, *DeleteButton = nullptr,
                *GetCurrentSettingsButton = nullptr, *CancelButton = nullptr, *OKButton = nullptr;
    QCheckBox* PreviewCB = nullptr;
    QWidget* SceneRenameBGPanel = nullptr;
    QLineEdit* RenameEdit = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    IzarvoDeviceValues& values_;
    IzarvoFunctionData& data_;
    IzarvoSession& session_;
    IzarvoDialogs& dialogs_;
    const TzarvoCellKit& cells_;
    TResultLinks results_ {this};
    void buildControls();
    void translate();
    void bindEvents();
    void placeAddPanel();
    void freeListViews();
    void showPlaceholder();
    void deleteModeOff();
    void setPreviewBox(bool on);
    // Asks whether to save a changed scene; false when the window or its lists changed meanwhile.
    bool askToSaveChanges();
    void finish();

    SceneItemList placeholder_;
    // Commands taken out of the scene stay alive until the rows that showed them are rebuilt.
    SceneItemList dropped_;
    // Counts every replacement of the window's lists: a nested question checks it afterwards.
    quint64 generation_ = 0;
    bool open_ = false;
};
