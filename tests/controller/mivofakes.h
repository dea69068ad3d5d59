#pragma once
// Fakes around the controller object: a connector that records what it is given, receivers of
// every kind, and a fixture that owns a controller object with one account.
#include "base/languages.h"
#include "base/modulestate.h"
#include "base/request.h"
#include "controller/mivo.h"
#include "controller/services.h"
#include "link/connectorapi.h"
#include "link/settings.h"
#include "model/theme.h"
#include "support/codeprinters.h"
#include "support/fakedialogs.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

inline void PrintTo(TConnectionStatus s, std::ostream* os)
{
    *os << name(s) << " (" << int(s) << ")";
}

struct SentRequest {
    TzarvoRequest* req;
    bool persistent;
    int side; // 0 last winner, 1 local, 2 remote, 3 explicit address
    QString host;
    int port = 0;
    QString cert;
};

class FakeConnector : public TzarvoConnectorBase {
public:
    std::vector<SentRequest> sent;
    int connects = 0, disconnects = 0, reconnects = 0;
    // Sides without a host: a request for them fails at once, as the real connector does.
    bool localMissing = false;

    void Connect() override { ++connects; }
    void Disconnect() override
    {
        ++disconnects;
        status = TConnectorStatus::Disconnected;
    }
    void Reconnect() override { ++reconnects; }
    void CloseCon() override { }
    void RequestEx(TzarvoRequest* r, bool persistifconnected, int localremote) override
    {
        if (localremote == 1 && localMissing) {
            r->ErrorNr = 102;
            if (onRequestFailed)
                onRequestFailed(r);
            return;
        }
        sent.push_back({r, persistifconnected, localremote, {}, 0, {}});
    }
    void RequestS(TzarvoRequest* r, const QString& host, int port, bool, const QString&, const QString&,
        const QString&, const QString& iCert) override
    {
        sent.push_back({r, false, 3, host, port, iCert});
    }
    void setBackground(bool) override { }
};

class FakeCell : public QObject, public IzarvoValueReceiver {
public:
    QStringList got; // "id=value/tag"
    void setValue(const QString& id, const QString&, const QString& value, int tag) override
    {
        got << QStringLiteral("%1=%2/%3").arg(id, value).arg(tag);
    }
};

class FakePhotoPage : public QObject, public IzarvoStatusStringReceiver {
public:
    QStringList got;
    void processStatusString(const QString& id, const QString& value, int tag) override
    {
        got << QStringLiteral("%1=%2/%3").arg(id, value).arg(tag);
    }
};

class FakeStatistics : public QObject, public IzarvoStatisticsReceiver {
public:
    QStringList xml;
    int failed = 0;
    void parseXMLString(const QString& x) override { xml << x; }
    void failedCon() override { ++failed; }
};

class FakeWindow : public QObject { };

class FakeWebCell : public QObject, public IzarvoWebCellReceiver {
public:
    QStringList html;
    void PWRHTMLLoaded(const QString& h) override { html << h; }
};

class FakePWRElement : public QObject, public IzarvoPWRElementReceiver {
public:
    QStringList got;
    void setValue(const QString& id, const QString&, const QString& value, int tag) override
    {
        got << QStringLiteral("%1=%2/%3").arg(id, value).arg(tag);
    }
};

class FakeImageReceiver : public QObject, public IzarvoImageReceiver {
public:
    QList<QByteArray> images;
    void parseImage(const QByteArray& d) override { images << d; }
};

class FakeLayout : public QObject, public IzarvoLayout {
public:
    int refreshes = 0, iconUpdates = 0, imageRefreshes = 0;
    QStringList status;
    QList<int> pages, snapOk, snapFailed;
    QObject* layoutObject() override { return this; }
    void RefreshValues(QObject*) override { ++refreshes; }
    // Records the status blocks the controller object hands its bus.
    void watch(TStatusBus* bus)
    {
        blocks = bus->watchBlocks([this](const QString& s) { onBlock(s); });
    }
    virtual void onBlock(const QString& s) { status << s; }
    TStatusSubscription blocks;
    void GotoPageNr(int i) override { pages << i; }
    void iconsVisibilityUpdate() override { ++iconUpdates; }
    void RefreshImages() override { ++imageRefreshes; }
    void snapshotsucces(int id, const QByteArray&) override { snapOk << id; }
    void snapshotfailed(int id) override { snapFailed << id; }
};

class FakeHeader : public QObject, public IzarvoStatusIconHeader {
public:
    QList<int> icons;
    QObject* headerObject() override { return this; }
    bool hasStatusImage() const override { return !icons.isEmpty(); }
    void setStatusIcon(int nr) override { icons << nr; }
};

// The dialogs double the controller object is handed.
struct DialogRecorder : TFakeDialogs {
    TzarvoDialogServices services() { return {*this, *this}; }
};

// A controller object with a fake connector and one account with both hosts and credentials.
class MivoFixture : public ::testing::Test {
protected:
    // What the controller object shows and asks; it outlives the object.
    DialogRecorder dialogs;
    // No table loaded: the messages are their keys, as in a program without a language table.
    TzarvoLanguages words;
    // The look the controller object sets and the pages built over it read; it outlives the object.
    TzarvoTheme theme;
    FakeConnector* con = nullptr;
    std::unique_ptr<TMivo> mivo;

    void SetUp() override
    {
        mivo = std::make_unique<TMivo>(
            nullptr, dialogs.services(), words, TLinkConfig(), theme, [this](QObject*) {
                auto c = std::make_unique<FakeConnector>();
                con = c.get();
                return c;
            });
        auto acc = std::make_unique<TzarvoSettings>();
        acc->LocalHost = QStringLiteral("127.0.0.1");
        acc->RemoteHost = QStringLiteral("127.0.0.2");
        acc->Username = QStringLiteral("user");
        acc->Password = QStringLiteral("secret1");
        acc->SharedKey = QStringLiteral("key");
        acc->MD5 = QStringLiteral("abc");
        acc->Profile = 7;
        mivo->editAccountList().push_back(std::move(acc));
    }
    void TearDown() override { mivo.reset(); }
    TzarvoSettings& account() { return *mivo->editAccountList().front(); }
    TzarvoRequest* last() { return con->sent.empty() ? nullptr : con->sent.back().req; }
    // Answers a sent request as the link would.
    void answer(TzarvoRequest* r, int status, const QString& text)
    {
        r->statusCode = status;
        r->requestResultString = text;
        mivo->RequestSucces(r);
    }
    void fail(TzarvoRequest* r, int errorNr, int status)
    {
        r->ErrorNr = errorNr;
        r->statusCode = status;
        mivo->RequestFailed(r);
    }
};
