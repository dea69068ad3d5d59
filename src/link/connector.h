#pragma once
// The connector: races a persistent connection to the account's local address against one to
// its remote address, keeps the winner, and runs one-shot requests. UI thread only.
#include "base/log.h"
#include "link/connectorapi.h"
#include "link/conthread.h"

#include <QObject>

#include <memory>
#include <vector>

class TzarvoConnector;

class TConListener : public TzarvoConListener {
public:
    explicit TConListener(TzarvoConnector* p)
        : parent(p)
    {
    }
    // None once detached: every report is then dropped.
    TzarvoConnector* parent = nullptr;
    int saveEN = 0;
    int saveSC = 0;

    void init();
    void onConnected(TzarvoConThread* conthread) override;
    void onConnectFailed(TzarvoConThread* conthread) override;
    void onDisconnected(TzarvoConThread* conthread) override;
    void onStatusUpdate(TzarvoConThread* conthread, const QString& s) override;
    void onRequestResponse(TzarvoConThread* conthread, TzarvoRequest* req) override;
    void onRequestFailed(TzarvoConThread* conthread, TzarvoRequest* req) override;
    void onLog(TzarvoConThread* conthread, const QString& s) override;
    void onSSLCertFailed(TzarvoConThread* conthread, TzarvoRequest* req) override;
    void onAccountChanged(TzarvoConThread* conthread, bool save) override;
};

class TzarvoConnector : public QObject, public TzarvoConnectorBase {
    Q_OBJECT
public:
    // config: what every connection goes by; clock: what their time-outs are measured on (none:
    // the system's).
    explicit TzarvoConnector(
        const TLinkConfig& config, QObject* owner = nullptr, std::shared_ptr<TLinkClock> clock = {});
    ~TzarvoConnector() override;

    void Connect() override;
    void Disconnect() override;
    void Reconnect() override;
    void CloseCon() override;
    void RequestEx(TzarvoRequest* r, bool persistifconnected, int localremote) override;
    void RequestS(TzarvoRequest* r, const QString& host, int port, bool useZCS, const QString& un,
        const QString& pw, const QString& sk, const QString& iCert) override;
    void setBackground(bool tobg) override;

    using ThreadPtr = std::shared_ptr<TzarvoConThread>;
    std::vector<ThreadPtr> singleConnectors;
    ThreadPtr activeCon;
    // The active thread at the last Disconnect; not kept alive by this reference.
    std::weak_ptr<TzarvoConThread> prefactivecon;
    ThreadPtr localCon;
    ThreadPtr remoteCon;
    std::shared_ptr<TConListener> Listener;
    // What passes over the link (status blocks, replies, raw text): for a debugging view, never
    // for the log file. Unbound: nothing of it is made.
    TSProc onTrace;

private:
    friend class TConListener;
    ThreadPtr newThread(bool remoteSide);
    void stopThread(const ThreadPtr& t);
    // Disconnect in two steps: every thread stopped and what it carried handed back, then the
    // wait (at most 1 s) for the stopped ones to end.
    std::vector<ThreadPtr> stopAll();
    void waitEnded(const std::vector<ThreadPtr>& threads);
    void log(const QString& text);
    void trace(const QString& text);
    // A failure of one kind (a side's connect, a request) is logged only when its words change.
    void logOnChange(TLogOnChange& kind, const QString& text);
    TLogOnChange sideFail_[2];
    TLogOnChange requestFail_;
    const TLinkConfig config_;
    const std::shared_ptr<TLinkClock> clock_;
    void dropSingle(TzarvoConThread* t);
    void clearSlots(TzarvoConThread* t);
    ThreadPtr holderOf(TzarvoConThread* t) const;
    void syncLogWish();
};
