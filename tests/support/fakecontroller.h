/*
 * Stands in for the controller with plain members: an operation typically appends to a list or
 * adds a line of text to `calls`, and a query returns a public field the test can set beforehand.
 * No operation produces a reply by itself; a test plays the answer back by pushing status through
 * `bus` or emitting on one of the result objects, which the widgets reach through the accessors.
 * Group writes go through a small batch state, so they show up singly and, once a multi send is
 * closed, also as a batch. Account operations work on a real list of records, and the current
 * account number moves with them.
 */
#pragma once
// The controller's roles as page, cell, media and window tests hand them: records what the widgets
// ask of the controller, answers with what the test set.
#include "controller/frontdoor.h"
#include "model/statusbus.h"

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Result signals that tests emit as the controller would, and whose listeners they ask about.
template <class Results> class TListenedResults : public Results {
public:
    // Qt keeps isSignalConnected() protected, so this has to be a subclass to ask it on a test's
    // behalf. It tells whether something is connected to the signal at this moment, for example
    // after a window has opened or closed.
    template <class Signal> bool listened(Signal signal) const
    {
        return Results::isSignalConnected(QMetaMethod::fromSignal(signal));
    }
};

class TFakeController : public IzarvoController {
public:
    // One write to a group (or a controller command) as the controller would send it.
    struct Send {
        QString group;
        QString eis;
        QString value;
        // Memberwise equality lets a test compare a whole list of sends with the expected one.
        bool operator==(const Send&) const = default;
    };
    struct Read {
        QString group;
        // Turns null when the asking object is destroyed, so check it before answering a read that
        // was recorded earlier.
        QPointer<QObject> sender;
        int tag = 0;
    };

    TFakeController() = default;
    // The accessors hand out pointers and references to members such as `bus` and `results`; a
    // copy would have its own, which connected widgets know nothing of.
    TFakeController(const TFakeController&) = delete;
    TFakeController& operator=(const TFakeController&) = delete;

    // What the widgets did.
    QList<Send> sends; // single writes and the lines of multi sends, in order
    // The same writes are also in `sends`. A multi send closed without a write adds no entry here.
    QList<QList<Send>> multiSends; // each completed multi send
    // Value and id only; the value type is found in the matching line of `calls`.
    QList<QPair<QString, qint64>> cidSends; // value, object id
    QList<Read> reads;
    QList<Read> pwrReads; // energy consumers read with getPWRjson: the id as group
    // Some setters leave no line because their effect can be read from a field: setPageScale,
    // setAccountNr and setConfigWindowOpen, for instance.
    QStringList calls; // every other operation by name, e.g. "GotoAccount -1"
    QStringList previews; // the live-preview lines, in order (also in calls)
    QList<QObject*> removedSenders;
    QList<QPair<int, QPointer<QObject>>> statisticsRequests; // statistic id, the series that asked
    int userActions = 0;

    // What the controller answers.
    int demo = 0;
    // What the views' own calls and connections go by.
    TLinkConfig linkValues;
    // With this and the fields below left alone, widgets see a connected, local link at scale 1
    // with one account, but no account settings, alerts, tree or layout.
    LinkState link = LinkState::Connected;
    bool local = true;
    float scale = 1.0f;
    int accountnr = 0;
    int accounts = 1;
    // This and the three pointers below are borrowed: the test owns what they point to and must
    // keep it alive while widgets may ask for it.
    const TzarvoSettings* account = nullptr;
    TzarvoAlerts* alertDefs = nullptr;
    TzarvoPageComponent* tree = nullptr;
    IzarvoLayout* layout = nullptr;
    // What a test pushes its status through.
    TStatusBus bus;
    TListenedResults<TzarvoFunctionResults> results;
    TListenedResults<TzarvoAccountResults> accountEvents;
    TListenedResults<TzarvoFirmwareResults> firmwareEvents;

    // The last write's value to group, or a null string.
    QString lastValueFor(const QString& group) const
    {
        // Searches from the newest write back, so after "1" and then "0" to one group the result
        // is "0". A write of an empty string is told from no write at all by isNull(). Writes by
        // object id are not looked at.
        for (auto it = sends.crbegin(); it != sends.crend(); ++it)
            if (it->group == group)
                return it->value;
        return {};
    }
    void clear()
    {
        // Only the recordings go. The answers, the account records, the stored values and a multi
        // send still open all stay, so a batch begun before the clear still arrives complete in
        // `multiSends`.
        sends.clear();
        multiSends.clear();
        cidSends.clear();
        reads.clear();
        pwrReads.clear();
        calls.clear();
        previews.clear();
        removedSenders.clear();
        statisticsRequests.clear();
        userActions = 0;
    }

    void getValueForGroup(const QString& statusgroup, QObject* sender, int tag) override
    {
        // A widget with no status group set asks with an empty one; that leaves no entry, so
        // `reads` holds only real groups.
        if (!statusgroup.isEmpty())
            reads.push_back({statusgroup, sender, tag});
    }
    // Only the flag changes: reads made while a multi request is open are recorded one by one like
    // any others.
    void initMultiRequest() override { multiRequest_ = true; }
    void doMultiRequest() override { multiRequest_ = false; }
    bool multiRequestOpen() const override { return multiRequest_; }
    void setValueForGroup(const QString& group, const QString& eis, const QString& value, QObject*) override
    {
        // Recorded at once even inside a multi send, which keeps `sends` in the order of the calls
        // whether or not they were batched.
        sends.push_back({group, eis, value});
        if (multiSend_)
            openMulti_.push_back({group, eis, value});
    }
    void setValueForCID(const QString& value, qint64 cid, int valuetype, QObject*) override
    {
        cidSends.push_back({value, cid});
        calls << QStringLiteral("setValueForCID %1 %2 %3").arg(value).arg(cid).arg(valuetype);
    }
    void initMultiSend() override
    {
        // A second init while a batch is open must not empty it: init, write A, init, write B, do
        // gives one batch of A and B. A further do then adds nothing.
        if (multiSend_)
            return;
        multiSend_ = true;
        openMulti_.clear();
    }
    void doMultiSend() override
    {
        if (multiSend_ && !openMulti_.isEmpty())
            multiSends.push_back(openMulti_);
        multiSend_ = false;
        openMulti_.clear();
    }
    void RemoveAllSenders(QObject* s) override { removedSenders.push_back(s); }
    void getStatistics(int sid, QObject* sender) override
    {
        calls << QStringLiteral("getStatistics %1").arg(sid);
        // Keeps the asking object next to the id, so a test can tell several series with the same
        // statistic apart.
        statisticsRequests.push_back({sid, sender});
    }
    void getPWRhtml(QObject*, bool combined, int phase, int chart) override
    {
        calls << QStringLiteral("getPWRhtml %1 %2 %3").arg(int(combined)).arg(phase).arg(chart);
    }
    void getPWRjson(QObject* sender, quint64 sid) override
    {
        calls << QStringLiteral("getPWRjson %1").arg(sid);
        // The id becomes text to fit the `group` field: a read of 12 is found as "12", with tag 0.
        pwrReads.push_back({QString::number(sid), sender, 0});
    }
    void execOnPWR(QObject*, quint64 sid, const QString& command) override
    {
        calls << QStringLiteral("execOnPWR %1 %2").arg(sid).arg(command);
    }
    void getSonosImage(const QString& urls, QObject*) override
    {
        calls << QStringLiteral("getSonosImage ") + urls;
    }
    void getSnapShot(int snapshot, int snapdevice, const QString& snapac, QObject*) override
    {
        calls << QStringLiteral("getSnapShot %1 %2 %3").arg(snapshot).arg(snapdevice).arg(snapac);
    }
    void learnScene(int sceneID) override { calls << QStringLiteral("learnScene %1").arg(sceneID); }
    TzarvoFunctionResults& functionResults() override { return results; }
    void getScenes(QObject*) override { calls << QStringLiteral("getScenes"); }
    void getScene(int id, QObject*) override { calls << QStringLiteral("getScene %1").arg(id); }
    void addScene(QObject*) override { calls << QStringLiteral("addScene"); }
    void renameScene(int id, const QString& name, QObject*) override
    {
        calls << QStringLiteral("renameScene %1 %2").arg(id).arg(name);
    }
    void deleteScene(int id, QObject*) override { calls << QStringLiteral("deleteScene %1").arg(id); }
    // The data follows the name after a line break, unchanged, so a test can split the line there
    // to get at what was saved.
    void saveScene(const QString& data, QObject*) override { calls << QStringLiteral("saveScene\n") + data; }
    void previewComponents(const QString& s, QObject*) override
    {
        calls << QStringLiteral("previewComponents ") + s;
        // Kept a second time without the name in front, so previews can be compared without
        // filtering `calls`.
        previews << s;
    }
    void getCommands(QObject*) override { calls << QStringLiteral("getCommands"); }
    void getSchedulers(QObject*) override { calls << QStringLiteral("getSchedulers"); }
    void getScheduleParts(QObject*) override { calls << QStringLiteral("getScheduleParts"); }
    void saveScheduler(const QString& data, QObject*) override
    {
        calls << QStringLiteral("saveScheduler\n") + data;
    }
    void getSimulation(QObject*) override { calls << QStringLiteral("getSimulation"); }
    void saveSimulation(const QString& data, QObject*) override
    {
        calls << QStringLiteral("saveSimulation\n") + data;
    }
    void setSimulationStatus(int s, QObject*) override
    {
        calls << QStringLiteral("setSimulationStatus %1").arg(s);
    }
    void getAlertLog(QObject*, qint64 since) override
    {
        calls << QStringLiteral("getAlertLog %1").arg(since);
    }
    void getProfiles(QObject*) override { calls << QStringLiteral("getProfiles"); }
    const TLinkConfig& linkConfig() const override { return linkValues; }
    int demoMode() const override { return demo; }
    LinkState linkState() const override { return link; }
    bool connectionIsLocal() const override { return local; }
    float pageScale() const override { return scale; }
    int accountNr() const override { return accountnr; }
    // `accounts` counts only while there are no records; from the first addAccount on, the size of
    // the list decides.
    int accountCount() const override { return records.empty() ? accounts : int(records.size()); }
    const TzarvoSettings* currentAccount() const override { return account; }
    TzarvoAlerts* alerts() const override { return alertDefs; }
    TzarvoPageComponent* configurationTree() const override { return tree; }
    IzarvoLayout* currentLayout() const override { return layout; }
    TStatusBus* statusBus() override { return &bus; }
    void UserAction() override { ++userActions; }
    void GotoAccount(int i) override { calls << QStringLiteral("GotoAccount %1").arg(i); }
    void GotoMenu(int i) override { calls << QStringLiteral("GotoMenu %1").arg(i); }
    void PageOpened(int p) override { calls << QStringLiteral("PageOpened %1").arg(p); }
    void alertShown() override { calls << QStringLiteral("alertShown"); }
    void setStatusIconHeader(IzarvoStatusIconHeader* h) override { header_ = h; }
    IzarvoStatusIconHeader* statusIconHeader() const override { return header_; }
    // Leaves no trace in `calls`, so a test comparing that list need not allow for icon refreshes.
    void updateStatusIcon() override { }
    void recreateLayout() override { calls << QStringLiteral("recreateLayout"); }
    void loadLayout() override { calls << QStringLiteral("loadLayout"); }
    bool saveDesign(int type, int scheme, bool autoDark) override
    {
        calls << QStringLiteral("saveDesign %1 %2 %3").arg(type).arg(scheme).arg(int(autoDark));
        // Saving succeeds only when the test has set an account; the attempt is in `calls` either
        // way.
        return account != nullptr;
    }
    void setAlertSinceWhen(qint64 s) override
    {
        alertSinceWhen = s;
        calls << QStringLiteral("setAlertSinceWhen %1").arg(s);
    }
    void setAccountSN(const QString& sn, bool save) override
    {
        serialNumber = sn;
        calls << QStringLiteral("setAccountSN %1 %2").arg(sn).arg(int(save));
    }
    void getFirmwareInfo(QObject*) override { calls << QStringLiteral("getFirmwareInfo"); }
    void getFirmwareUpdate(QObject*, bool onlystatus) override
    {
        calls << QStringLiteral("getFirmwareUpdate %1").arg(int(onlystatus));
    }
    void getFirmwareUpdateAV(const QString& sn, const QString& username, QObject*) override
    {
        // Both values go into one arg() call, so a "%2" inside the serial number is not mistaken
        // for the place of the user name.
        calls << QStringLiteral("getFirmwareUpdateAV %1 %2").arg(sn, username);
    }
    // Writes the field that pageScale() answers from, so the new scale is seen by the next query.
    void setPageScale(float s) override { scale = s; }

    // What the windows stored.
    qint64 alertSinceWhen = 0;
    QString serialNumber;

    // --- the settings window's side: accounts, checks, options ---
    std::vector<TzarvoAccountRecord> records;
    // Once set, the account list: accountCount() follows it, and the current account
    // (accountnr) follows its record through swaps and removals, as the controller's does.
    TZCSRect zcs;
    TzarvoAppOptions options;
    TzarvoAppSettings app;
    bool configOpen = false;
    const TzarvoAppSettings& appSettings() const override { return app; }
    void setAccountNr(int nr) override { accountnr = nr; }
    void setConfigWindowOpen(bool open) override { configOpen = open; }
    bool configWindowOpen() const override { return configOpen; }
    std::optional<TzarvoAccountRecord> accountRecord(int nr) const override
    {
        // With two records only 0 and 1 are valid. The result is a copy: changing it has no effect
        // on the list until it is handed to saveAccountRecord().
        if (nr < 0 || nr >= int(records.size()))
            return std::nullopt;
        return records[size_t(nr)];
    }
    void saveAccountRecord(int nr, const TzarvoAccountRecord& r) override
    {
        // A number outside the list is ignored; this never appends, which is the job of
        // addAccount().
        if (nr >= 0 && nr < int(records.size()))
            records[size_t(nr)] = r;
    }
    int addAccount(const TzarvoAccountRecord& r) override
    {
        records.push_back(r);
        calls << QStringLiteral("addAccount");
        // The index of the new record, so 0 for the first one. The current account number is left
        // as it is.
        return int(records.size()) - 1;
    }
    void swapAccounts(int a, int b) override
    {
        // Logged before the range check, so a refused swap still shows up in `calls`.
        calls << QStringLiteral("swapAccounts %1 %2").arg(a).arg(b);
        if (a < 0 || b < 0 || a >= int(records.size()) || b >= int(records.size()))
            return;
        std::swap(records[size_t(a)], records[size_t(b)]);
        // The current account keeps pointing at the same record: with 0 current, swapping 0 and 2
        // makes 2 current. The else matters, as a second plain if would turn it straight back.
        if (accountnr == a)
            accountnr = b;
        else if (accountnr == b)
            accountnr = a;
    }
    void removeAccount(int nr) override
    {
        calls << QStringLiteral("removeAccount %1").arg(nr);
        if (nr < 0 || nr >= int(records.size()))
            return;
        records.erase(records.begin() + nr);
        // Removing the current account makes 0 current. Removing one before it shifts the number
        // down, so with 2 current, removing 0 gives 1; removing one after it changes nothing.
        if (accountnr == nr)
            accountnr = 0;
        else if (accountnr > nr)
            --accountnr;
    }
    void switchAccountFiles(int a, int b) override
    {
        // Only logged: the records are moved by swapAccounts(), a separate call that a test can
        // check for on its own.
        calls << QStringLiteral("switchAccountFiles %1 %2").arg(a).arg(b);
    }
    void removeAccountFiles(int nr) override { calls << QStringLiteral("removeAccountFiles %1").arg(nr); }
    TzarvoAccountResults& accountResults() override { return accountEvents; }
    TzarvoFirmwareResults& firmwareResults() override { return firmwareEvents; }
    bool checkAccountSettings(int account, const QString& UN, const QString& PW, const QString& SK,
        const QString& HT, bool useZCS, QObject*, int tag) override
    {
        // The first arg() fills %1, the four strings fill %2 to %5 together, and the last two
        // calls fill %6 and %7, so the order of this chain must match the template.
        calls << QStringLiteral("checkAccountSettings %1 %2 %3 %4 %5 %6 %7")
                     .arg(account)
                     .arg(UN, PW, SK, HT)
                     .arg(int(useZCS))
                     .arg(tag);
        // Accepts a host without a colon; otherwise all that follows the first colon must read as
        // a number above 0. "host:8080" passes, while "host:", "host:0" and "host:abc" fail, since
        // toInt() gives 0 for text that is no number.
        return !HT.contains(QLatin1Char(':')) || HT.section(QLatin1Char(':'), 1).toInt() > 0;
    }
    void getZCSinfoFromServer(int account) override
    {
        calls << QStringLiteral("getZCSinfoFromServer %1").arg(account);
    }
    TZCSRect zcsInfo() const override { return zcs; }
    void tryEnableZCS(int account) override { calls << QStringLiteral("tryEnableZCS %1").arg(account); }
    void getProfiles(int account, QObject*) override
    {
        // The account number sets this line apart from the overload without an account, which logs
        // the bare name.
        calls << QStringLiteral("getProfiles %1").arg(account);
    }
    void ResetWarnings() override { calls << QStringLiteral("ResetWarnings"); }
    void cancelAllHTTPcalls() override { calls << QStringLiteral("cancelAllHTTPcalls"); }
    TzarvoAppOptions appOptions() const override { return options; }
    void applyAppOptions(const TzarvoAppOptions& o) override
    {
        // The PIN choice held here outlives the new options, whatever `o` carries in that field;
        // it changes through setSetupPIN() alone. The old value must be taken before the
        // assignment overwrites it.
        const TzarvoPINChoice pin = options.pin;
        options = o;
        options.pin = pin;
        calls << QStringLiteral("applyAppOptions");
    }
    void setSetupPIN(const TzarvoPINChoice& pin) override
    {
        options.pin = pin;
        // The line names the call only; the choice itself is read from `options.pin`.
        calls << QStringLiteral("setSetupPIN");
    }
    void rescaleLayout() override { calls << QStringLiteral("rescaleLayout"); }
    void saveSettings() override { calls << QStringLiteral("saveSettings"); }
    void SetDeviceToken() override { calls << QStringLiteral("SetDeviceToken"); }

private:
    bool multiRequest_ = false;
    bool multiSend_ = false;
    // Lines of the batch now open, copied to `multiSends` when it closes. Emptied at both init and
    // do, so no line leaks into the next batch.
    QList<Send> openMulti_;
    IzarvoStatusIconHeader* header_ = nullptr;
};
