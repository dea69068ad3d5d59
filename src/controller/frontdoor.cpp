/*
 * Keeps one process-wide pointer to the controller in use and gives callers a reference that can
 * be called whether or not one is installed. SetController fills the pointer, and Controller()
 * reads it afresh on each call, falling back to a shared do-nothing object while it is null.
 * HasController tells the two cases apart. The preview helpers sit on top: they turn a list item
 * into text and pass it to a controller only when there is some.
 */
#include "controller/frontdoor.h"

#include "base/listitems.h"

namespace {

// What a widget made without a program sees: no link, no account, nothing sent.
class TNullController final : public IzarvoController {
public:
    void getValueForGroup(const QString&, QObject*, int) override { }
    void initMultiRequest() override { }
    void doMultiRequest() override { }
    // Stays false even after initMultiRequest, since no batch is ever opened here.
    bool multiRequestOpen() const override { return false; }
    void setValueForGroup(const QString&, const QString&, const QString&, QObject*) override { }
    void setValueForCID(const QString&, qint64, int, QObject*) override { }
    void initMultiSend() override { }
    void doMultiSend() override { }
    void RemoveAllSenders(QObject*) override { }
    void getStatistics(int, QObject*) override { }
    void getPWRhtml(QObject*, bool, int, int) override { }
    void getPWRjson(QObject*, quint64) override { }
    void execOnPWR(QObject*, quint64, const QString&) override { }
    void getSonosImage(const QString&, QObject*) override { }
    void getSnapShot(int, int, const QString&, QObject*) override { }
    void learnScene(int) override { }
    // A reference cannot be null, so the result objects are real members. The requests of this
    // class are empty and never touch them, so a caller waiting for an answer gets none from here.
    TzarvoFunctionResults& functionResults() override { return functionResults_; }
    TzarvoAccountResults& accountResults() override { return accountResults_; }
    TzarvoFirmwareResults& firmwareResults() override { return firmwareResults_; }
    void getScenes(QObject*) override { }
    void getScene(int, QObject*) override { }
    void addScene(QObject*) override { }
    void renameScene(int, const QString&, QObject*) override { }
    void deleteScene(int, QObject*) override { }
    void saveScene(const QString&, QObject*) override { }
    void previewComponents(const QString&, QObject*) override { }
    void getCommands(QObject*) override { }
    void getSchedulers(QObject*) override { }
    void getScheduleParts(QObject*) override { }
    void saveScheduler(const QString&, QObject*) override { }
    void getSimulation(QObject*) override { }
    void saveSimulation(const QString&, QObject*) override { }
    void setSimulationStatus(int, QObject*) override { }
    void getAlertLog(QObject*, qint64) override { }
    void getProfiles(QObject*) override { }
    int demoMode() const override { return 0; }
    LinkState linkState() const override { return LinkState::Starting; }
    // True agrees with the interface's rule for the time before any connection race.
    bool connectionIsLocal() const override { return true; }
    float pageScale() const override { return 1.0f; }
    // With a count of 0, number 0 is no valid list position; callers have to test currentAccount()
    // for null.
    int accountNr() const override { return 0; }
    int accountCount() const override { return 0; }
    const TzarvoSettings* currentAccount() const override { return nullptr; }
    TzarvoAlerts* alerts() const override { return nullptr; }
    TzarvoPageComponent* configurationTree() const override { return nullptr; }
    IzarvoLayout* currentLayout() const override { return nullptr; }
    TStatusBus* statusBus() override { return nullptr; }
    void UserAction() override { }
    void GotoAccount(int) override { }
    void GotoMenu(int) override { }
    void PageOpened(int) override { }
    void alertShown() override { }
    void setStatusIconHeader(IzarvoStatusIconHeader*) override { }
    IzarvoStatusIconHeader* statusIconHeader() const override { return nullptr; }
    void updateStatusIcon() override { }
    void recreateLayout() override { }
    void loadLayout() override { }
    bool saveDesign(int, int, bool) override { return false; }
    std::optional<TzarvoAccountRecord> accountRecord(int) const override { return std::nullopt; }
    void setConfigWindowOpen(bool) override { }
    bool configWindowOpen() const override { return false; }
    void saveAccountRecord(int, const TzarvoAccountRecord&) override { }
    // No list position: nothing was appended.
    int addAccount(const TzarvoAccountRecord&) override { return -1; }
    void swapAccounts(int, int) override { }
    void removeAccount(int) override { }
    void switchAccountFiles(int, int) override { }
    void removeAccountFiles(int) override { }
    bool checkAccountSettings(
        int, const QString&, const QString&, const QString&, const QString&, bool, QObject*, int) override
    {
        return false;
    }
    void getZCSinfoFromServer(int) override { }
    // Default values: zcsinfodone stays false, so the diagnosis reads as not finished, even after
    // getZCSinfoFromServer.
    TZCSRect zcsInfo() const override { return {}; }
    void tryEnableZCS(int) override { }
    void getProfiles(int, QObject*) override { }
    void ResetWarnings() override { }
    void cancelAllHTTPcalls() override { }
    // Defaults on each call, with GSF 1.0 matching pageScale(). Options given to applyAppOptions
    // are dropped, so reading them back does not show them.
    TzarvoAppOptions appOptions() const override { return {}; }
    void applyAppOptions(const TzarvoAppOptions&) override { }
    void setSetupPIN(const TzarvoPINChoice&) override { }
    void rescaleLayout() override { }
    void saveSettings() override { }
    void SetDeviceToken() override { }
    void setAlertSinceWhen(qint64) override { }
    void setAccountSN(const QString&, bool) override { }
    void getFirmwareInfo(QObject*) override { }
    void getFirmwareUpdate(QObject*, bool) override { }
    void getFirmwareUpdateAV(const QString&, const QString&, QObject*) override { }
    void setPageScale(float) override { }

private:
    TzarvoFunctionResults functionResults_;
    TzarvoAccountResults accountResults_;
    TzarvoFirmwareResults firmwareResults_;
};

TNullController& nullController()
{
    // Built on the first call and then kept, so all callers share one object and the references it
    // returns stay valid until static destruction at program exit.
    static TNullController door;
    return door;
}

// Not owned: whoever installs a controller must keep it alive until another one or nullptr
// replaces it.
IzarvoController* installed = nullptr;

} // namespace

// A reference kept by the caller does not follow a later SetController: one taken before
// installation still leads to the do-nothing object afterwards. Call this again where the current
// controller matters.
IzarvoController& Controller()
{
    return installed ? *installed : nullController();
}

// Replaces the pointer without deleting the previous controller; nullptr brings back the
// do-nothing object. The pointer has no lock or atomic access, so a change must not overlap with
// reads from another thread.
void SetController(IzarvoController* c)
{
    installed = c;
}

// Needs only the function data role, so a caller can pass its own implementation without
// installing a whole controller.
void PreviewSceneItem(IzarvoFunctionData& data, const SceneListItem& item, QObject* sender)
{
    const QString text = item.previewText();
    // Empty text means the item has nothing to preview, so no request is made for sender.
    if (!text.isEmpty())
        data.previewComponents(text, sender);
}

void PreviewSceneItem(const SceneListItem& item, QObject* sender)
{
    // Three arguments select the overload above, so this does not call itself; the controller
    // converts to its IzarvoFunctionData base.
    PreviewSceneItem(Controller(), item, sender);
}

// Controller() returns a reference in either case, so its result cannot show whether a controller
// was installed.
bool HasController()
{
    return installed != nullptr;
}
