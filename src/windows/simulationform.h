#pragma once
// The presence simulation window: the simulation's status (stopped, playing, recording) on one
// button that switches it, the parts that take part, and a fold-out panel of parts to add. The
// controller records and plays back by itself; OK sends the id list when it changed. Its content
// lives on one scroll box that the main window hosts in a sub-window.
#include "base/types.h"
#include "controller/frontdoor.h"
#include "controller/services.h"
#include "windows/resultlinks.h"
#include "windows/windowservices.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QPushButton;
class TScrollBoxFix;
class TzarvoSceneController;

class TSimulationForm : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The window closed: true after OK (the main window's SimulationDone).
        std::function<void(bool ok)> done;
    };

    TSimulationForm(IzarvoDeviceValues& values, IzarvoFunctionData& data, IzarvoDialogs& dialogs,
        const TzarvoCellKit& cells, QWidget* parent = nullptr);
    ~TSimulationForm() override;

    Hooks hooks;
    TScrollBoxFix* ScrollBox = nullptr;

    void FormShow() { Init(); }
    void Init();
    void InitDelayed();

    void SimuLoaded(bool access, SceneItemList& newparts, bool ro, int curstatus);
    void PartsLoaded(SceneItemList& newparts);
    void CompleteLoaded();
    void SimuItemAdded(SceneListItem* item);
    void SimuItemRemove(SceneListItem* item);
    void StatusButtonClick();
    void AddPanelClick();
    void ShowAddPanel(bool show);
    void OKButtonClick();
    void CancelButtonClick();
    void UpdateStatus();

    int simustatus = 0;
    bool readonly = false;
    bool changed = false;
    bool load1 = false;
    bool load2 = false;
    SceneItemList simuparts;
    SceneItemList parts;
    SceneItemList eml;
    QPointer<TzarvoSceneController> scon;
    QPointer<TzarvoSceneController> scdi;

    QPushButton* StatusButton = nullptr;
    QWidget* SimuDetail = nullptr;
    QFrame* AddPanel = nullptr;
    QPushButton* Label1 = nullptr;
    QWidget* AddItemPanel = nullptr;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    IzarvoDeviceValues& values_;
    IzarvoFunctionData& data_;
    IzarvoDialogs& dialogs_;
    const TzarvoCellKit& cells_;
    TResultLinks results_ {this};
    void buildControls();
    void placeAddPanel();
    void freeListViews();
    // Moves item from one list to the other; false when it is in neither.
    bool moveItem(SceneListItem* item, SceneItemList& from, SceneItemList& to);
    void finish(bool ok);
    bool open_ = false;
};
