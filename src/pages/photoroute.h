#pragma once
// How a photo page hands values to its icons: the routing of one id, value and tag to every icon,
// and the reads every icon asks for on a poll.
#include "model/statuslines.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TzarvoPageComponent;
struct TPhotoKind;

// Ids of the energy-flow overview data (the first is the one read).
inline constexpr const char* kPWROverviewCid = "cid844424930131972";
inline constexpr const char* kPWROverviewId = "844424930131972";

// What an icon's node asks of a value, by its kind, read once from its options when the icon is
// made: the routing then compares ids only.
enum class TPhotoRouteKind {
    None,
    Switch,
    Dimmer,
    Number,
    Time,
    Text,
    Charger,
    PWR,
    SetPoint,
    RGB,
    RTC,
    IconRow,
    // A text polled only for an embedded weather view whose current record is old.
    Weather,
};

// One icon-row item that follows a group: "eq" with an integer or a float.
struct TPhotoIconRowItem {
    QString id;
    bool isFloat = false;
    int ivalue = 0;
    double fvalue = 0;
    int nr = 0;
};

struct TPhotoRouteInfo {
    TPhotoRouteKind kind = TPhotoRouteKind::None;
    QString group;
    // Set-point: the actual-value group "ct"; RGB: the channel groups; thermostat: "rtc" + value;
    // charging station: its status id (empty unless the group is a number from 1).
    QString ct;
    QString rgb[3];
    QString rtcId;
    QString chargerId;
    qint64 pwrSid = 0;
    std::vector<TPhotoIconRowItem> rowItems;
    // A player node: its "udn" (raw option text first); empty for other nodes.
    QString udn;
};
TPhotoRouteInfo PhotoRouteInfoFor(const TPhotoKind& kind, const TzarvoPageComponent& node);

// What the routing calls on an icon.
class IzarvoPhotoIconSink {
public:
    virtual ~IzarvoPhotoIconSink() = default;
    virtual TzarvoPageComponent* iconNode() const = 0;
    virtual const TPhotoRouteInfo& routeInfo() const = 0;
    virtual void setOnOff(bool on) = 0;
    virtual void setOnOff2(bool on, int nr) = 0;
    virtual void setDimTo(int v) = 0;
    virtual void setFValue(double v) = 0;
    virtual void setIValue(int v, int tag) = 0;
    virtual void setStringValue(const QString& s) = 0;
    // Embedded views; false: the icon has none.
    virtual bool pwrOverviewValue(const QString& value) = 0;
    virtual bool sonosCompactValue(const QString& value) = 0;
    // Energy elements: the next status line fetches the element's data at once.
    virtual bool firstTime() const = 0;
    virtual void setFirstTime(bool f) = 0;
};

// What the routing needs of its page and the controller object.
struct TPhotoRouteContext {
    QDateTime now;
    // now as days (the form energy nodes keep their last fetch in); set by PhotoRouteContextAt.
    double nowDays = 0;
    // The connector exists and a side has won the last race.
    bool connected = false;
    // The open full-screen player; unset: none open.
    std::function<void(const QString& json)> playerJson;
    // Asks for the JSON of an energy element; the reply goes to the node.
    std::function<void(TzarvoPageComponent* node, quint64 sid)> getPWRjson;
};

// A context at a time (now and nowDays).
TPhotoRouteContext PhotoRouteContextAt(const QDateTime& now);

// Decodes standard Base64 strictly; nothing for malformed text.
std::optional<QByteArray> PhotoDecodeBase64(const QString& text);

// One value for every icon, in list order. Icons are taken from the list as they are reached,
// so an icon removed from it meanwhile is skipped.
void RoutePhotoValue(const QList<IzarvoPhotoIconSink*>& icons, const QString& id, const QString& value,
    int tag, const TPhotoRouteContext& ctx);

// The same routing, by id: made once from the icons, it visits only the icons that may take an
// id (energy elements and players take every id), in list order. The icons must outlive it.
class TPhotoRouteIndex {
public:
    void build(const QList<IzarvoPhotoIconSink*>& icons);
    void clear();
    void route(const QString& id, const QString& value, int tag, const TPhotoRouteContext& ctx);
    // The ids route may hand to an icon: every id when takesEveryId.
    QList<QString> ids() const { return byId_.keys(); }
    bool takesEveryId() const { return !always_.empty(); }

private:
    QList<IzarvoPhotoIconSink*> icons_;
    QHash<QString, std::vector<int>> byId_;
    std::vector<int> always_;
};

// One read of a poll: the group or id, and its tag.
struct TPhotoRead {
    QString id;
    int tag = 0;
    bool operator==(const TPhotoRead&) const = default;
};

struct TPhotoPoll {
    std::vector<TPhotoRead> reads;
    // An energy element whose data is due: fetched with getPWRjson (the caller stores the time).
    bool fetchPWR = false;
    quint64 sid = 0;
};

// The reads of one icon's node (info: its route, PhotoRouteInfoFor). weatherView: the icon embeds a
// weather view; weatherLastCurrent: the Unix time that view last took a current record (0 never).
TPhotoPoll PhotoIconPoll(const TPhotoRouteInfo& info, const TzarvoPageComponent& node, const QDateTime& now,
    bool weatherView = false, qint64 weatherLastCurrent = 0);
