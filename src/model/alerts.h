#pragma once
// Alert definitions of a configuration and their cache file.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TValueReader;
class TValueWriter;

class TzarvoAlert {
public:
    qint32 ServiceID = -1;
    QString Name;
    // Template with "[x]", "[d]", "[D]", "[t]", "[T]"; "-" silent, "." sound only.
    QString Message;
    qint32 gotoPage = -1;
    QString Action;
    QString Sound;
    // Minimum interval code: 1 one minute ... 6 one day, other positive values one day.
    qint32 maxEvery = -1;
    // When the alert was last shown; not cached.
    QDateTime lastDone;

    void SaveToWriter(TValueWriter& w) const;
    // Reads a "v1" record or the older one without version; throws ZarvoReadError.
    void LoadFromReader(TValueReader& r);
    bool sameDefinition(const TzarvoAlert& o) const;
};

class TzarvoAlerts {
public:
    qint32 opt1 = 0;
    std::vector<std::unique_ptr<TzarvoAlert>> alerts;

    // The first alert with that id.
    TzarvoAlert* FindAlert(int aid) const;
    bool sameDefinitions(const TzarvoAlerts& o) const;

    void SaveToWriter(TValueWriter& w) const;
    void LoadFromReader(TValueReader& r);
    QByteArray SaveToBytes() const;
    bool SaveToFile(const QString& fn) const;
    // Alerts read before an error stay in the list. Throws ZarvoReadError.
    void LoadFromBytes(const QByteArray& values);
    // Nothing happens when the file does not exist; false with error when it is damaged.
    bool LoadFromFile(const QString& fn, QString* error = nullptr);
};

// The seconds an interval code of `maxEvery` stands for; 0 for no limit.
int AlertRepeatLimitSeconds(int maxEvery);
