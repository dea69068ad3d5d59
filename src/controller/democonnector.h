#pragma once
// The demo device on the connector's interface. While a demo runs, the controller object hands
// every request here instead of to the link: the device reads the request as a controller does
// and answers with the reply texts a controller sends, and its status lines arrive as pushed
// status. What a demo has no part in is handed back unanswered. The requests that belong to the
// account rather than to its installation (energy manager, access tokens, pictures, device
// registration) go on to the account's link, as they always did in a demo.
#include "controller/democontroller.h"
#include "link/connectorapi.h"

#include <QString>

#include <array>
#include <functional>

class TDemoConnector : public TzarvoConnectorBase {
public:
    // The account's link as the controller object holds it now (none: such requests are dropped).
    using AccountLink = std::function<TzarvoConnectorBase*()>;

    explicit TDemoConnector(AccountLink accountLink, TDemoController::Translator translate = {},
        TDemoController::ResourceLoader resources = {});
    ~TDemoConnector() override;

    TDemoController& device() { return device_; }

    // The demonstration that runs, 1 to 3 (demo 3 numbers its scene buttons its own way).
    int demo = 1;

    enum class Route {
        Device, // the demo device answers (or, where a controller would, stays silent)
        HandedBack, // no part of a demo: released unanswered
        Account, // the account's own: on to its link
    };
    static Route routeOf(const TzarvoRequest& r);

    // A demo has no connection: there is nothing to connect or disconnect.
    void Connect() override { }
    void Disconnect() override { }
    void Reconnect() override { }
    void CloseCon() override { }
    void RequestEx(TzarvoRequest* r, bool persistifconnected, int localremote) override;
    // An account check names its own address: the account's link makes it.
    void RequestS(TzarvoRequest* r, const QString& host, int port, bool useZCS, const QString& un,
        const QString& pw, const QString& sk, const QString& iCert) override;
    void setBackground(bool) override { }
    // Every read is answered on its own, at once.
    bool gathersReads() const override { return false; }

private:
    // The answers that come after a delay; a second request of a kind before the answer replaces
    // the first, which is handed back (the device gives one answer).
    enum Delayed { SceneList, SceneDetail, Commands, Schedules, ScheduleActions, DelayedCount };

    void toDevice(TzarvoRequest* r);
    void answer(TzarvoRequest* r, const QString& text);
    void handBack(TzarvoRequest* r);
    void hold(Delayed kind, TzarvoRequest* r);
    void answerWaiting(Delayed kind, const QString& text);

    AccountLink accountLink_;
    TDemoController device_;
    std::array<TzarvoRequest*, DelayedCount> waiting_ {};
};
