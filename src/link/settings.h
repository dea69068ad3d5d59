#pragma once
// One account: how to reach one controller, its credentials and the per-account choices.
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

class QIODevice;

struct TzarvoProfileItem {
    int Id = 0;
    QString Name;
};

class TzarvoSettings {
public:
    TzarvoSettings();
    ~TzarvoSettings();

    QString LocalHost;
    QString RemoteHost;
    int LocalPort = 2199;
    int RemotePort = 2199;
    QString Username;
    QString Password;
    QString SharedKey;
    QString Accountname;
    QString SN;
    QString MD5;
    int Profile = 0;
    QList<TzarvoProfileItem> profiles;
    qint64 AlertSinceWhen = 0;
    bool useZCS = false;
    qint64 hashValidto = 0;
    bool nextNewHash = true;
    qint64 cliID = 0;
    QString ZCSHashID;
    int ZCSdevID = 0;
    int ZCSHashVN = 0;
    QString ZCShost;
    int ZCSport = 0;
    QString appcert;
    int manMVC = -1;
    int MVC = -1;
    QString AppToken;
    int returnToPage = 0;
    int returnToPageTime = 60;
    int designType = 1;
    int designColorScheme = 1;
    bool autoDarkMode = false;
    bool deviceHasPWRSetup = false;
    bool mainConfigPWREnabled = true;
    int preferedDesign = -2;

    // "host" or "host:port"; port 2199 when none is given.
    void setLocal(const QString& host);
    void setRemote(const QString& host);

    // Writes the current record version (protected fields through DataProtector).
    void SaveToStream(QIODevice& stream) const;
    // Reads any known record version; throws ZarvoReadError ("Error in settings file") on an
    // unknown tag or a malformed number.
    void LoadFromStream(QIODevice& stream);

    // The relay hash for one connection; ec is 0 on success, else the reason (98, the
    // service's number, -1). Blocking web request; serialised per account; any thread.
    QString getNewZCSHash(bool forceNew, int& ec);
    // Fetches the expected certificate fingerprint from the web service. Blocking; any thread.
    void getNewAppCert();

private:
    std::unique_ptr<QMutex> webLock_;
};
