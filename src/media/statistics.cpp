#include "media/statistics.h"

#include "base/modulestate.h"
#include "base/text.h"
#include "controller/frontdoor.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0;
}

// Integer texts that are no number read as 0, as a missing element does.
qint64 integerOf(QStringView t)
{
    return SafeStrToInt64(t.trimmed().toString(), 0);
}

int intOf(QStringView t)
{
    const qint64 v = integerOf(t);
    return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() ? 0 : int(v);
}

// The reply is read as a stream: nothing but the points kept is ever held, so a reply of any
// length costs the memory of the bound, and the points past it are never made.
class TStatisticsReader {
public:
    explicit TStatisticsReader(const TStatisticsHeader& before) { out_.header = before; }

    // Reads the reply piece by piece (next gives false at its end); false when it is not
    // well-formed.
    bool read(const std::function<bool(QXmlStreamReader&)>& next, QString* error)
    {
        QXmlStreamReader x;
        bool more = next(x);
        for (;;) {
            const QXmlStreamReader::TokenType t = x.readNext();
            if (t == QXmlStreamReader::Invalid) {
                if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError && more) {
                    more = next(x);
                    continue;
                }
                if (error)
                    *error = QStringLiteral("%1 at offset %2").arg(x.errorString()).arg(x.characterOffset());
                return false;
            }
            if (t == QXmlStreamReader::EndDocument)
                return true;
            if (t == QXmlStreamReader::StartElement && open_.size() >= kMaxDepth) {
                if (error)
                    *error = QStringLiteral("elements nested deeper than %1").arg(kMaxDepth);
                return false;
            }
            token(x, t);
            // The points past the bound would only be dropped: the rest is not read at all.
            if (int(out_.data.size()) >= kMaxStatisticsPoints)
                return true;
        }
    }

    TStatisticsData take() { return std::move(out_); }

private:
    enum class Field { None, Time, Mean, Min, Max, Total, Id, Vid, Vtype, Type, Timedif };

    struct Open {
        Field field = Field::None;
        bool isPoint = false;
        // The text before the element's first child is its value.
        bool textDone = false;
        QString text;
    };

    static Field fieldOf(QStringView name, bool inPoint)
    {
        static const std::pair<QLatin1String, Field> header[] = {{QLatin1String("id"), Field::Id},
            {QLatin1String("vid"), Field::Vid}, {QLatin1String("vtype"), Field::Vtype},
            {QLatin1String("type"), Field::Type}, {QLatin1String("timedif"), Field::Timedif}};
        static const std::pair<QLatin1String, Field> point[] = {{QLatin1String("time"), Field::Time},
            {QLatin1String("mean"), Field::Mean}, {QLatin1String("min"), Field::Min},
            {QLatin1String("max"), Field::Max}, {QLatin1String("total"), Field::Total}};
        for (const auto& [n, f] : header)
            if (name == n)
                return f;
        if (inPoint)
            for (const auto& [n, f] : point)
                if (name == n)
                    return f;
        return Field::None;
    }

    void token(QXmlStreamReader& x, QXmlStreamReader::TokenType t)
    {
        switch (t) {
        case QXmlStreamReader::StartElement: {
            if (!open_.empty())
                open_.back().textDone = true;
            const QStringView name = x.name();
            // A point's fields are its direct children.
            const bool pointChild = point_ && open_.size() == pointDepth_ + 1;
            Open o;
            o.field = fieldOf(name, pointChild);
            if (name == QLatin1String("dpoint"))
                startPoint(o);
            open_.push_back(std::move(o));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open_.empty() && !open_.back().textDone && open_.back().field != Field::None
                && open_.back().text.size() < kMaxValueChars)
                open_.back().text += x.text().left(kMaxValueChars);
            break;
        case QXmlStreamReader::EndElement:
            if (!open_.empty()) {
                end(open_.back());
                open_.pop_back();
            }
            break;
        default:
            break;
        }
    }

    static double Tfdat::*valueOf(Field f)
    {
        switch (f) {
        case Field::Min:
            return &Tfdat::min;
        case Field::Max:
            return &Tfdat::max;
        case Field::Total:
            return &Tfdat::total;
        default:
            return &Tfdat::mean;
        }
    }

    void startPoint(Open& o)
    {
        o.isPoint = true;
        // A point takes the value type and the time shift in force where it begins.
        if (point_ || (out_.header.valuetype != 1 && out_.header.valuetype != 2)
            || int(out_.data.size()) >= kMaxStatisticsPoints)
            return;
        point_ = Tfdat();
        pointType_ = out_.header.valuetype;
        pointShift_ = out_.header.timedif;
        pointDepth_ = open_.size();
        seen_ = 0;
    }

    void end(const Open& o)
    {
        TStatisticsHeader& h = out_.header;
        const QStringView t = o.text;
        auto value
            = [&] { return pointType_ == 1 ? double(intOf(t)) : finiteOrZero(ParseFloatDef(o.text, 0)); };
        // The first of each field of a point counts.
        auto once = [this](Field f) {
            const unsigned bit = 1u << unsigned(f);
            const bool first = (seen_ & bit) == 0;
            seen_ |= bit;
            return first;
        };
        switch (o.field) {
        case Field::Id:
            h.statid = intOf(t);
            break;
        case Field::Vid:
            h.valueid = intOf(t);
            break;
        case Field::Vtype:
            h.valuetype = intOf(t);
            break;
        case Field::Type:
            h.stattype = intOf(t);
            break;
        case Field::Timedif:
            h.timedif = integerOf(t);
            break;
        case Field::Time:
            if (point_ && once(o.field))
                point_->time = integerOf(t);
            break;
        case Field::Mean:
        case Field::Min:
        case Field::Max:
        case Field::Total:
            if (point_ && once(o.field))
                (*point_).*valueOf(o.field) = value();
            break;
        case Field::None:
            break;
        }
        if (o.isPoint && point_ && open_.size() == pointDepth_ + 1) {
            point_->time += pointShift_;
            if (out_.data.empty())
                out_.data.reserve(1024);
            out_.data.push_back(*point_);
            point_.reset();
        }
    }

    // Longer texts are no number of a statistic.
    static constexpr qsizetype kMaxValueChars = 64;
    // A statistic nests three deep; this much keeps the open elements' memory small.
    static constexpr size_t kMaxDepth = 256;

    TStatisticsData out_;
    std::vector<Open> open_;
    std::optional<Tfdat> point_;
    int pointType_ = 0;
    qint64 pointShift_ = 0;
    size_t pointDepth_ = 0;
    unsigned seen_ = 0;
};

// Replies from this size on leave freed memory worth giving back.
constexpr qsizetype kLargeReplyChars = 1024 * 1024;

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

// Pieces handed to the reader at a time.
constexpr qsizetype kPieceChars = 256 * 1024;

std::optional<TStatisticsData> readStatistics(
    const TStatisticsHeader& before, QString* error, const std::function<bool(QXmlStreamReader&)>& next)
{
    TStatisticsReader reader(before);
    if (!reader.read(next, error))
        return std::nullopt;
    TStatisticsData out = reader.take();
    // Kept until the next reply: no room beyond the points.
    out.data.shrink_to_fit();
    std::tie(out.min, out.max) = StatisticsExtremes(out.data);
    return out;
}

} // namespace

std::optional<TStatisticsData> ParseStatisticsXML(
    const QByteArray& xml, const TStatisticsHeader& before, QString* error)
{
    qsizetype at = 0;
    return readStatistics(before, error, [&](QXmlStreamReader& x) {
        const qsizetype n = std::min(kPieceChars, xml.size() - at);
        x.addData(xml.mid(at, n));
        at += n;
        return at < xml.size();
    });
}

std::optional<TStatisticsData> ParseStatisticsXML(
    const QString& xml, const TStatisticsHeader& before, QString* error)
{
    qsizetype at = 0;
    return readStatistics(before, error, [&](QXmlStreamReader& x) {
        qsizetype n = std::min(kPieceChars, xml.size() - at);
        // Never half a character in a piece.
        if (n > 1 && at + n < xml.size() && xml.at(at + n - 1).isHighSurrogate())
            --n;
        x.addData(xml.mid(at, n));
        at += n;
        return at < xml.size();
    });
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

TChartStatistics::TChartStatistics(IzarvoDeviceValues& values, QObject* AOwner, int ssid)
    : QObject(AOwner)
    , sid(ssid)
    , values_(values)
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
    values_.RemoveAllSenders(this);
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
    values_.getStatistics(sid, this);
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
    std::optional<TStatisticsData> d = ParseStatisticsXML(xml, current_.header);
    if (xml.size() >= kLargeReplyChars) {
        // Once the reply is freed with its request, the system gets the pages back that it and
        // the points before took.
        QMetaObject::invokeMethod(
            this, [] { ReturnFreedMemory(); }, Qt::QueuedConnection);
    }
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

TChartStatisticsController::TChartStatisticsController(IzarvoDeviceValues& values)
    : values_(values)
{
}

TChartStatisticsController::~TChartStatisticsController() = default;

TChartStatistics* TChartStatisticsController::getStatisticsData(int sid, QObject* Sender)
{
    TChartStatistics* s = nullptr;
    for (TChartStatistics* c : statList_)
        if (c->sid == sid)
            s = c;
    if (!s) {
        s = new TChartStatistics(values_, this, sid);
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
