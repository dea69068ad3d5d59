#pragma once
// A controller object over a connector that answers nothing, with one account, for the
// benchmarks of the request and reply paths; cells that count the values they get.
#include "base/request.h"
#include "controller/mivo.h"
#include "controller/services.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "support/testmivo.h"

#include <QObject>

#include <memory>

// Keeps the last request handed to it and counts them; answers none.
class TBenchConnector : public TzarvoConnectorBase {
public:
    int sent = 0;
    TzarvoRequest* lastSent = nullptr;
    void Connect() override { }
    void Disconnect() override { }
    void Reconnect() override { }
    void CloseCon() override { }
    void RequestEx(TzarvoRequest* r, bool, int) override { take(r); }
    void RequestS(TzarvoRequest* r, const QString&, int, bool, const QString&, const QString&, const QString&,
        const QString&) override
    {
        take(r);
    }
    void setBackground(bool) override { }

private:
    void take(TzarvoRequest* r)
    {
        ++sent;
        lastSent = r;
    }
};

class TCountingCell : public QObject, public IzarvoValueReceiver {
public:
    int values = 0;
    void setValue(const QString&, const QString&, const QString&, int) override { ++values; }
};

// The controller object's connector lands in con.
inline std::unique_ptr<TMivo> MakeBenchMivo(TBenchConnector*& con)
{
    std::unique_ptr<TMivo> mivo = std::make_unique<TTestMivo>(nullptr, [&con](QObject*) {
        auto c = std::make_unique<TBenchConnector>();
        con = c.get();
        return c;
    });
    mivo->editAccountList().push_back(std::make_unique<TzarvoSettings>());
    mivo->editAccountList()[0]->MD5 = QStringLiteral("abc");
    return mivo;
}
