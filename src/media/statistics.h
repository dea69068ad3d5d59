#pragma once
// The statistics behind the charts: the controller's statistics reply, the series of one
// statistic id that every chart showing it shares (with its rule of when to fetch again), and
// the registry that keeps one series per id for the whole run.
#include "base/clock.h"
#include "controller/services.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class IzarvoDeviceValues;

// One point of a statistic. Integer statistics keep their whole values here exactly.
struct Tfdat {
    qint64 time = 0; // Unix seconds plus the reply's timedif, read as they are (no time zone)
    double mean = 0;
    double max = 0;
    double min = 0;
    double total = 0;
    bool operator==(const Tfdat&) const = default;
};

// The reply's own fields. Each is set where the reply names it, in document order, so a reply
// that lacks one (or names it after the points) keeps the value before it.
struct TStatisticsHeader {
    int statid = 0;
    int valueid = 0;
    int valuetype = 0; // 1 integer points, 2 floating points; other values give no points
    int stattype = 0; // tens: time type, units: what is plotted
    qint64 timedif = 0;
    bool operator==(const TStatisticsHeader&) const = default;
};

struct TStatisticsData {
    TStatisticsHeader header;
    std::vector<Tfdat> data;
    // Largest and smallest of every point's max, mean and min; 999 and 0 without points.
    double max = 0;
    double min = 999;
};

// Keeps a hostile reply from growing without bound: points past this many are dropped.
inline constexpr int kMaxStatisticsPoints = 200000;

// Reads a statistics reply. before: the header of the previous reply (the start state of the
// walk). Nothing, with the reason in error, when the text is not well-formed XML.
std::optional<TStatisticsData> ParseStatisticsXML(
    const QByteArray& xml, const TStatisticsHeader& before, QString* error = nullptr);
// The same for a reply held as text (as the controller hands it over), without a copy of it.
std::optional<TStatisticsData> ParseStatisticsXML(
    const QString& xml, const TStatisticsHeader& before, QString* error = nullptr);
// The extremes of the points' max, mean and min ("total" takes no part). Without points 999 and
// 0, as the charts have always had them; with points the points' own extremes, also when all of
// them lie above 999 or below 0.
std::pair<double, double> StatisticsExtremes(const std::vector<Tfdat>& data);

// When a series may fetch again. Times are milliseconds of the monotonic clock.
struct TStatisticsFetchState {
    std::optional<qint64> lastRequestDone;
    std::optional<qint64> lastSuccessRequest;
    // A failing controller is asked again no sooner than this.
    qint64 notBefore = 0;
};
inline constexpr qint64 kStatisticsFreshMs = 54000LL * 1000; // a reply holds for 15 hours
inline constexpr qint64 kStatisticsPendingMs = 30LL * 1000; // an unanswered request, 30 s
// Never asked: now. Answered: once the reply is older than 15 hours and the last request older
// than 30 s. Asked without answer: once that request is older than 30 s. Never inside a back-off.
bool StatisticsFetchDue(const TStatisticsFetchState& s, qint64 nowMs);
// The earliest time at which StatisticsFetchDue turns true, for a timer.
qint64 StatisticsNextDue(const TStatisticsFetchState& s);
// The wait after the n-th failure in a row: the first is retried at once, then 30 s, doubling
// up to 5 minutes.
qint64 StatisticsRetryDelayMs(int failures);

// A chart that shows a series: told after every reply that brought points.
class IzarvoChartReceiver {
public:
    virtual ~IzarvoChartReceiver() = default;
    virtual void newData() = 0;
};

// The points of one statistic id, shared by every chart that shows it.
class TChartStatistics : public QObject, public IzarvoStatisticsReceiver {
    Q_OBJECT
public:
    // values: where it asks for its points.
    TChartStatistics(IzarvoDeviceValues& values, QObject* AOwner, int ssid);
    ~TChartStatistics() override;

    const int sid;
    int statid() const { return current_.header.statid; }
    int valueid() const { return current_.header.valueid; }
    int stattype() const { return current_.header.stattype; }
    int valuetype() const { return current_.header.valuetype; }
    qint64 timedif() const { return current_.header.timedif; }
    const std::vector<Tfdat>& data() const { return current_.data; }
    double max() const { return current_.max; }
    double min() const { return current_.min; }
    const TStatisticsData& current() const { return current_; }
    const TStatisticsFetchState& fetchState() const { return fetch_; }
    int failures() const { return failures_; }

    // A receiver is told at most once per reply, in the order it registered.
    void addSender(QObject* s);
    void removeSender(QObject* s);
    int senderCount() const;

    // Fetches when the rule above says so.
    void updateIfRequired();
    // The next check fetches (after a reconnect).
    void resetLoad();
    // The request failed: asks again at once the first time, then after a growing wait.
    void failedCon() override;
    // A reply: the points are replaced only when it is well-formed; a malformed one counts as a
    // failure and the old points stay.
    void parseXMLString(const QString& xml) override;

private:
    IzarvoDeviceValues& values_;
    void fetch();
    void failed(bool retryNow);
    void armTimer();

    TStatisticsData current_;
    TStatisticsFetchState fetch_;
    int failures_ = 0;
    QList<QPointer<QObject>> senders_;
    TzTimer* due_ = nullptr;
};

// The registry: one series per statistic id, made on first use and kept for the whole run.
class TChartStatisticsController : public QObject, public IzarvoStatisticsRegistry {
    Q_OBJECT
public:
    // values: where its series ask for their points.
    explicit TChartStatisticsController(IzarvoDeviceValues& values);
    ~TChartStatisticsController() override;

    // The series of sid (made when new); Sender is registered with it and its rule checked.
    TChartStatistics* getStatisticsData(int sid, QObject* Sender);
    // Unregisters sender from the series of sid.
    void removeSender(int sid, QObject* sender);
    void resetLoad() override;

    const QList<TChartStatistics*>& statList() const { return statList_; }

private:
    IzarvoDeviceValues& values_;
    QList<TChartStatistics*> statList_;
};
