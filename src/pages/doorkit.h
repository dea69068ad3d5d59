/*
 * Lets cells be built from one kit object while the things behind it may change. TzarvoDoorRoles
 * holds no state and forwards each call to whatever Controller() returns; TzarvoDoorKit does the
 * same for dialogs and desktop actions through hooks, and bundles both with a set of pictures into
 * the kit that kit() hands out. Nothing here checks that a controller is installed; that is left
 * to Controller().
 */
#pragma once
// A cell kit for the windows that make cells but are not handed the controller's roles and the
// main window's dialogs yet: every call goes to the controller installed at that moment
// (frontdoor.h) and to the dialog hooks, as those windows' own calls do. A window keeps one as a
// member for the cells it makes.
#include "pages/pagekit.h"

// The roles of the installed controller, asked for at every call.
class TzarvoDoorRoles final : public IzarvoDeviceValues, public IzarvoSession, public IzarvoFirmwareEnergy {
public:
    // sender is passed on untouched, so the controller deals with the caller's own object and not
    // with this forwarder.
    void getValueForGroup(const QString& statusgroup, QObject* sender, int tag) override
    {
        Controller().getValueForGroup(statusgroup, sender, tag);
    }
    // The batch lives in the controller, not here, so all users of that controller share it. Open
    // and finish a batch under the same controller: if it is replaced in between, doMultiRequest
    // reaches one that never saw the matching initMultiRequest.
    void initMultiRequest() override { Controller().initMultiRequest(); }
    void doMultiRequest() override { Controller().doMultiRequest(); }
    // Also reports a batch that other code opened directly on the controller.
    bool multiRequestOpen() const override { return Controller().multiRequestOpen(); }
    void setValueForGroup(
        const QString& group, const QString& eis, const QString& value, QObject* sender) override
    {
        Controller().setValueForGroup(group, eis, value, sender);
    }
    void setValueForCID(const QString& value, qint64 cid, int valuetype, QObject* sender) override
    {
        Controller().setValueForCID(value, cid, valuetype, sender);
    }
    // As with requests, both calls of a send batch must reach the same controller.
    void initMultiSend() override { Controller().initMultiSend(); }
    void doMultiSend() override { Controller().doMultiSend(); }
    // No list of senders is kept here. Pass the same pointer that was given as sender before; only
    // the controller installed now is told, so requests made through an earlier one are not
    // reached by this call.
    void RemoveAllSenders(QObject* s) override { Controller().RemoveAllSenders(s); }
    void getStatistics(int sid, QObject* sender) override { Controller().getStatistics(sid, sender); }
    void getSonosImage(const QString& urls, QObject* sender) override
    {
        Controller().getSonosImage(urls, sender);
    }
    void getSnapShot(int snapshot, int snapdevice, const QString& snapac, QObject* sender) override
    {
        Controller().getSnapShot(snapshot, snapdevice, snapac, sender);
    }
    void learnScene(int sceneID) override { Controller().learnScene(sceneID); }
    int demoMode() const override { return Controller().demoMode(); }
    // The state getters are read live and never cached, so two calls in a row may differ. Code
    // that needs one consistent picture should read a value once and keep it.
    LinkState linkState() const override { return Controller().linkState(); }
    bool connectionIsLocal() const override { return Controller().connectionIsLocal(); }
    float pageScale() const override { return Controller().pageScale(); }
    int accountNr() const override { return Controller().accountNr(); }
    int accountCount() const override { return Controller().accountCount(); }
    // The pointers returned here and below are the controller's own answers, null included. One
    // that is kept across a change of controller still belongs to the old one, so ask again
    // instead of storing it.
    const TzarvoSettings* currentAccount() const override { return Controller().currentAccount(); }
    TzarvoAlerts* alerts() const override { return Controller().alerts(); }
    TzarvoPageComponent* configurationTree() const override { return Controller().configurationTree(); }
    IzarvoLayout* currentLayout() const override { return Controller().currentLayout(); }
    void UserAction() override { Controller().UserAction(); }
    void GotoAccount(int i) override { Controller().GotoAccount(i); }
    void GotoMenu(int i) override { Controller().GotoMenu(i); }
    void PageOpened(int p) override { Controller().PageOpened(p); }
    void alertShown() override { Controller().alertShown(); }
    // The header is not remembered here: after a change of controller, statusIconHeader() answers
    // with what the new one holds.
    void setStatusIconHeader(IzarvoStatusIconHeader* header) override
    {
        Controller().setStatusIconHeader(header);
    }
    IzarvoStatusIconHeader* statusIconHeader() const override { return Controller().statusIconHeader(); }
    void updateStatusIcon() override { Controller().updateStatusIcon(); }
    void recreateLayout() override { Controller().recreateLayout(); }
    void loadLayout() override { Controller().loadLayout(); }
    bool saveDesign(int type, int scheme, bool autoDark) override
    {
        return Controller().saveDesign(type, scheme, autoDark);
    }
    void rescaleLayout() override { Controller().rescaleLayout(); }
    void setPageScale(float scale) override { Controller().setPageScale(scale); }
    // A reference to the controller's own results, not a copy: changes made through it are seen by
    // everyone who reads them there.
    TzarvoFirmwareResults& firmwareResults() override { return Controller().firmwareResults(); }
    void getFirmwareInfo(QObject* sender) override { Controller().getFirmwareInfo(sender); }
    void getFirmwareUpdate(QObject* sender, bool onlystatus) override
    {
        Controller().getFirmwareUpdate(sender, onlystatus);
    }
    void getFirmwareUpdateAV(const QString& SN, const QString& username, QObject* sender) override
    {
        Controller().getFirmwareUpdateAV(SN, username, sender);
    }
    void getPWRhtml(QObject* sender, bool combinedfases, int phase, int chart) override
    {
        Controller().getPWRhtml(sender, combinedfases, phase, chart);
    }
    void getPWRjson(QObject* sender, quint64 sid) override { Controller().getPWRjson(sender, sid); }
    void execOnPWR(QObject* sender, quint64 sid, const QString& command) override
    {
        Controller().execOnPWR(sender, sid, command);
    }
};

// Implements the dialog, desktop and page host interfaces itself, so the kit can be set up with
// this very object. It should therefore stay alive as long as the cells made with its kit.
class TzarvoDoorKit final : public IzarvoDialogs, public IzarvoDesktop, public IzarvoPageHost {
public:
    TzarvoDoorKit();
    // Copying is ruled out because kit_ is built from this object and its members; a member-wise
    // copy would carry a kit set up with the parts of the source.
    TzarvoDoorKit(const TzarvoDoorKit&) = delete;
    TzarvoDoorKit& operator=(const TzarvoDoorKit&) = delete;

    // The reference is to a member and ends with this object.
    const TzarvoCellKit& kit() const { return kit_; }
    // The program's pictures unless pointed elsewhere.
    TzarvoPictures& pictures() { return pictures_; }

    void popupOK(const QString& title, const QString& message) override;
    bool popupYN(const QString& title, const QString& message) override;
    bool popupOC(const QString& title, const QString& message) override;
    bool popupOC2(
        const QString& title, const QString& message, const QString& first, const QString& second) override;
    bool popupPIN(const QString& title, const QString& pin) override;
    bool popupMVC(const QString& title, const QString& message, int code) override;
    void closeDefaultPopup() override;
    void popupWindow(QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers) override;
    void closePopupWindow(QWidget* box) override;

    void playSound(const QString& path) override;
    void wakeDisplay() override;
    void bringToFront() override;
    bool openUrl(const QUrl& url) override;

    void headerClicked() override;
    void statusIconClicked() override;

private:
    // One stateless object is enough for the three role arguments of kit_.
    TzarvoDoorRoles roles_;
    TzarvoPictures pictures_;
    // Must stay below roles_ and pictures_: members are constructed in the order of declaration,
    // and the constructor hands both of them to kit_.
    TzarvoCellKit kit_;
};
