#include "media/statistics.h"

#include "base/modulestate.h"
#include "base/text.h"
#include "base/xml.h"
#include "controller/frontdoor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0;
}

double floatOf(pugi::xml_node n)
{
    return finiteOrZero(ParseFloatDef(XMLNodeText(n), 0));
}

// Integer texts that are no number read as 0, as a missing element does.
qint64 integerOf(pugi::xml_node n)
{
    return SafeStrToInt64(XMLNodeText(n).trimmed(), 0);
}

int intOf(pugi::xml_node n)
{
    const qint64 v = integerOf(n);
    return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() ? 0 : int(v);
}

Tfdat pointOf(pugi::xml_node dpoint, int valuetype, qint64 timedif)
{
    Tfdat p;
    const pugi::xml_node time = dpoint.child("time");
    p.time = (time ? integerOf(time) : 0) + timedif;
    auto value = [&](const char* name) -> double {
        const pugi::xml_node c = dpoint.child(name);
        if (!c)
            return 0;
        return valuetype == 1 ? double(intOf(c)) : floatOf(c);
    };
    p.mean = value("mean");
    p.min = value("min");
    p.max = value("max");
    p.total = value("total");
    return p;
}

} // namespace

std::optional<TStatisticsData> ParseStatisticsXML(
    const QByteArray& xml, const TStatisticsHeader& before, QString* error)
{
    pugi::xml_document doc;
    try {
        const pugi::xml_parse_result r
            = doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default, pugi::encoding_auto);
        if (!r) {
            if (error)
                *error
                    = QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(r.description())).arg(r.offset);
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return std::nullopt;
    }
    if (!doc.document_element()) {
        if (error)
            *error = QStringLiteral("no document element");
        return std::nullopt;
    }
    TStatisticsData out;
    out.header = before;
    TStatisticsHeader& h = out.header;
    WalkXMLNodes(doc, {}, [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element)
            return;
        const char* name = n.name();
        if (std::strcmp(name, "dpoint") == 0) {
            if ((h.valuetype == 1 || h.valuetype == 2) && int(out.data.size()) < kMaxStatisticsPoints)
                out.data.push_back(pointOf(n, h.valuetype, h.timedif));
        } else if (std::strcmp(name, "id") == 0) {
            h.statid = intOf(n);
        } else if (std::strcmp(name, "vid") == 0) {
            h.valueid = intOf(n);
        } else if (std::strcmp(name, "vtype") == 0) {
            h.valuetype = intOf(n);
        } else if (std::strcmp(name, "type") == 0) {
            h.stattype = intOf(n);
        } else if (std::strcmp(name, "timedif") == 0) {
            h.timedif = integerOf(n);
        }
    });
    std::tie(out.min, out.max) = StatisticsExtremes(out.data);
    return out;
}

std::pair<double, double> StatisticsExtremes(const std::vector<Tfdat>& data)
{
    if (data.empty())
        return {999, 0};
    double lo = data.front().mean;
    double hi = lo;
    for (const Tfdat& p : data) {
        lo = std::min({lo, p.max, p.mean, p.min});
        hi = std::max({hi, p.max, p.mean, p.min});
    }
    return {lo, hi};
}

bool StatisticsFetchDue(const TStatisticsFetchState& s, qint64 nowMs)
{
    if (nowMs < s.notBefore)
        return false;
    return nowMs >= StatisticsNextDue(s);
}

qint64 StatisticsNextDue(const TStatisticsFetchState& s)
{
    // The rule counts whole seconds and asks for more than the limit: one second past it.
    qint64 due = 0;
    if (s.lastRequestDone) {
        due = *s.lastRequestDone + kStatisticsPendingMs + 1000;
        if (s.lastSuccessRequest)
            due = std::max(due, *s.lastSuccessRequest + kStatisticsFreshMs + 1000);
    }
    return std::max(due, s.notBefore);
}

qint64 StatisticsRetryDelayMs(int failures)
{
    if (failures <= 1)
        return 0;
    const int doublings = std::min(failures - 2, 4);
    return std::min<qint64>(kStatisticsPendingMs << doublings, 5 * 60 * 1000);
}

// --- the series ---

TChartStatistics::TChartStatistics(QObject* AOwner, int ssid)
    : QObject(AOwner)
    , sid(ssid)
{
    due_ = new TzTimer(this);
    due_->setSingleShot(true);
    connect(due_, &TzTimer::timeout, this, [this] {
        // Charts on photo pages have no poll of their own: the series asks when it is due.
        if (senderCount() > 0)
            updateIfRequired();
    });
}

TChartStatistics::~TChartStatistics()
{
    Controller().RemoveAllSenders(this);
}

void TChartStatistics::addSender(QObject* s)
{
    if (!s)
        return;
    for (const QPointer<QObject>& p : senders_)
        if (p == s)
            return;
    senders_.push_back(s);
}

void TChartStatistics::removeSender(QObject* s)
{
    senders_.removeIf([s](const QPointer<QObject>& p) { return !p || p == s; });
}

int TChartStatistics::senderCount() const
{
    return int(std::count_if(
        senders_.begin(), senders_.end(), [](const QPointer<QObject>& p) { return !p.isNull(); }));
}

void TChartStatistics::updateIfRequired()
{
    if (StatisticsFetchDue(fetch_, Clock().elapsedMs()))
        fetch();
    else
        armTimer();
}

void TChartStatistics::fetch()
{
    fetch_.lastRequestDone = Clock().elapsedMs();
    armTimer();
    // The controller may fail the request before it returns; the state is set by then.
    Controller().getStatistics(sid, this);
}

void TChartStatistics::resetLoad()
{
    fetch_.lastRequestDone.reset();
}

void TChartStatistics::failedCon()
{
    failed(true);
}

void TChartStatistics::failed(bool retryNow)
{
    ++failures_;
    fetch_.lastRequestDone.reset();
    fetch_.notBefore = Clock().elapsedMs() + StatisticsRetryDelayMs(failures_);
    // The first failure asks again at once (a transport error) or at the next check (a reply
    // that could not be read); later ones wait, so an offline controller is not asked in a loop.
    if (retryNow && failures_ == 1)
        updateIfRequired();
    else
        armTimer();
}

void TChartStatistics::parseXMLString(const QString& xml)
{
    std::optional<TStatisticsData> d = ParseStatisticsXML(xml.toUtf8(), current_.header);
    if (!d) {
        failed(false);
        return;
    }
    current_ = std::move(*d);
    failures_ = 0;
    fetch_.notBefore = 0;
    fetch_.lastSuccessRequest = Clock().elapsedMs();
    if (!fetch_.lastRequestDone)
        fetch_.lastRequestDone = fetch_.lastSuccessRequest;
    armTimer();
    // A receiver may register or leave while it is told.
    const QList<QPointer<QObject>> receivers = senders_;
    for (const QPointer<QObject>& r : receivers) {
        if (auto* chart = r ? dynamic_cast<IzarvoChartReceiver*>(r.data()) : nullptr)
            chart->newData();
    }
}

void TChartStatistics::armTimer()
{
    const qint64 now = Clock().elapsedMs();
    const qint64 wait = std::clamp<qint64>(StatisticsNextDue(fetch_) - now, 0, kStatisticsFreshMs + 1000);
    // Nothing asked yet: the charts' own first check asks, no timer needed.
    if (!fetch_.lastRequestDone && fetch_.notBefore <= now) {
        due_->stop();
        return;
    }
    due_->start(int(wait));
}

// --- the registry ---

TChartStatisticsController::TChartStatisticsController()
{
    StatisticsRegistry = this;
}

TChartStatisticsController::~TChartStatisticsController()
{
    if (StatisticsRegistry == this)
        StatisticsRegistry = nullptr;
}

TChartStatistics* TChartStatisticsController::getStatisticsData(int sid, QObject* Sender)
{
    TChartStatistics* s = nullptr;
    for (TChartStatistics* c : statList_)
        if (c->sid == sid)
            s = c;
    if (!s) {
        s = new TChartStatistics(this, sid);
        statList_.push_back(s);
    }
    s->addSender(Sender);
    s->updateIfRequired();
    return s;
}

void TChartStatisticsController::removeSender(int sid, QObject* sender)
{
    for (TChartStatistics* c : statList_)
        if (c->sid == sid)
            c->removeSender(sender);
}

void TChartStatisticsController::resetLoad()
{
    for (TChartStatistics* c : statList_)
        c->resetLoad();
}

TChartStatisticsController* ChartStatisticsRegistry()
{
    return StatisticsRegistry;
}
