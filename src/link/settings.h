#pragma once
// One account: how to reach one controller, its credentials and the per-account choices.
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
struct TLinkConfig;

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
    // The controller's own hosts, which a configuration may always name (the fetch guard lets
    // them through even when they are of this machine or the link-local network).
    QStringList ownHosts() const;

    // Writes the current record version (protected fields through DataProtector).
    void SaveToStream(QIODevice& stream) const;
    // Reads any known record version; throws ZarvoReadError ("Error in settings file") on an
    // unknown tag or a malformed number.
    void LoadFromStream(QIODevice& stream);
    // Masks this account's password, shared key, app token and relay hash in the log.
    void registerLogSecrets() const;

    // The relay hash for one connection; ec is 0 on success, else the reason (98, the
    // service's number, -1). Blocking web request to config's web service; serialised per
    // account; any thread.
    QString getNewZCSHash(const TLinkConfig& config, bool forceNew, int& ec);
    // Fetches the expected certificate fingerprint from the web service. Blocking; any thread.
    void getNewAppCert(const TLinkConfig& config);
    // The fetch alone, without storing: what a worker thread hands to the UI thread.
    std::optional<QString> fetchNewAppCert(const TLinkConfig& config) const;

    // Where a relayed connection goes, read consistently with getNewZCSHash (any thread).
    struct RelayTarget {
        QString host;
        int port = 0;
        int devID = 0;
        qint64 cliID = 0;
    };
    RelayTarget relayTarget() const;

    // A number that names this account for as long as it exists and is never reused, so a
    // hand-over from a connection thread reaches the account it was made for, or nobody.
    quint64 accountId() const { return id_; }
    // The account with that number while it exists (UI thread).
    static TzarvoSettings* find(quint64 id);

    // Keeps an account from being freed while a worker thread uses it; the destructor waits
    // for every pin to go. Hold pins briefly, and never while waiting on the UI thread.
    class Pin {
    public:
        Pin() = default;
        Pin(Pin&& other) noexcept
            : account_(other.account_)
        {
            other.account_ = nullptr;
        }
        Pin& operator=(Pin&&) = delete;
        Pin(const Pin&) = delete;
        ~Pin();
        TzarvoSettings* get() const { return account_; }
        TzarvoSettings* operator->() const { return account_; }
        explicit operator bool() const { return account_ != nullptr; }

    private:
        friend class TzarvoSettings;
        explicit Pin(TzarvoSettings* a)
            : account_(a)
        {
        }
        TzarvoSettings* account_ = nullptr;
    };
    // An empty pin when the account is gone.
    static Pin pin(quint64 id);

    TzarvoSettings(const TzarvoSettings&) = delete;
    TzarvoSettings& operator=(const TzarvoSettings&) = delete;

private:
    // The stored form of protected fields that could not be opened (key unavailable this run),
    // written back as it was while the field stays unset, so the credentials survive.
    std::array<QString, 6> unopened_;
    std::unique_ptr<QMutex> webLock_;
    quint64 id_ = 0;
    int pins_ = 0; // guarded by the registry lock
};
