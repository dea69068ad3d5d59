/*
 * Splits a block of status text into records and hands them to subscribers by channel, tier and
 * id. A subscription made through the bus puts one shared subscriber record into the core's lists
 * and gives the caller a handle holding it, plus a weak link to the core; ending the handle takes
 * the record out again. Delivery runs block watchers first, then the alert sink, which can stop
 * the rest, then the records in order, storing list values before handlers run. Handlers may
 * subscribe, unsubscribe or free the bus during delivery, so the loops work on copies and check a
 * live flag.
 */
#include "model/statusbus.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {
constexpr int kTiers = 2;
constexpr int kLists = 3 * kTiers;

// Flattens channel and tier into one index: channel 2 with tier 1 gives 2 * 2 + 1 = 5, the last of
// the six lists. `fan` gets the channel back by dividing by kTiers, so both must change together.
int listOf(TStatusChannel channel, TStatusTier tier)
{
    return int(channel) * kTiers + int(tier);
}
} // namespace

struct TStatusSubscriber {
    // One place in a list: an id of it, or every id.
    struct Key {
        int list = 0;
        bool every = false;
        QString id;
    };
    QVarLengthArray<Key, 2> keys;
    bool alertSink = false;
    bool blockWatcher = false;
    // Position in subscription order; the lists stay sorted by it because `add` numbers and
    // appends in one go.
    std::uint64_t seq = 0;
    // Cleared when the subscription ends. A delivery under way still holds the record in its
    // copied list and skips it by this flag.
    bool live = true;
    TStatusBus::THandler handler;
    TStatusBus::TKeyedHandler keyed;
    TStatusBus::TAlertHandler alerts;
    std::function<void(const QString&)> block;
};

using TSubscriberList = std::vector<std::shared_ptr<TStatusSubscriber>>;

struct TStatusBusCore {
    std::array<QHash<QString, TSubscriberList>, kLists> byId;
    std::array<TSubscriberList, kLists> every;
    std::shared_ptr<TStatusSubscriber> alertSink;
    TSubscriberList blockWatchers;
    QHash<QString, QString> lastS;
    QHash<QString, QString> lastG;
    std::uint64_t nextSeq = 0;
    // Counts subscribers, not their keys; the alert sink is left out.
    std::size_t count = 0;
    std::uint64_t blocks = 0;

    void remove(const std::shared_ptr<TStatusSubscriber>& s);
    void fan(int list, const QString& id, const QString& value, const QString& type) const;
};

void TStatusBusCore::remove(const std::shared_ptr<TStatusSubscriber>& s)
{
    s->live = false;
    // A sink that was replaced no longer matches, so ending its old handle leaves the newer sink
    // in place.
    if (s->alertSink) {
        if (alertSink == s)
            alertSink.reset();
        return;
    }
    auto drop = [&s](TSubscriberList& l) {
        const auto it = std::find(l.begin(), l.end(), s);
        if (it == l.end())
            return false;
        l.erase(it);
        return true;
    };
    bool found = false;
    if (s->blockWatcher)
        found = drop(blockWatchers);
    for (const TStatusSubscriber::Key& k : s->keys) {
        if (k.every) {
            // `drop` stands before `|| found` on purpose: the other way round, the first hit would
            // short-circuit and leave the subscriber in its remaining lists.
            found = drop(every[size_t(k.list)]) || found;
            continue;
        }
        QHash<QString, TSubscriberList>& ids = byId[size_t(k.list)];
        const auto it = ids.find(k.id);
        if (it != ids.end()) {
            found = drop(*it) || found;
            // Ids without subscribers leave the hash, so it doesn't grow with ids once watched.
            if (it->empty())
                ids.erase(it);
        }
    }
    // Lowered once however many keys were dropped, and not at all when the subscriber was already
    // removed.
    if (found)
        --count;
}

void TStatusBusCore::fan(int list, const QString& id, const QString& value, const QString& type) const
{
    const QHash<QString, TSubscriberList>& ids = byId[size_t(list)];
    const auto it = ids.constFind(id);
    const TSubscriberList* exact = it == ids.constEnd() ? nullptr : &*it;
    const TSubscriberList& all = every[size_t(list)];
    if (!exact && all.empty())
        return;
    // Taken first: a handler may subscribe or end subscriptions, ours among them. Both lists are
    // in subscription order, and so is the merge.
    TSubscriberList hits;
    hits.reserve((exact ? exact->size() : 0) + all.size());
    if (!exact)
        hits = all;
    else if (all.empty())
        hits = *exact;
    else
        std::merge(exact->begin(), exact->end(), all.begin(), all.end(), std::back_inserter(hits),
            [](const auto& a, const auto& b) { return a->seq < b->seq; });
    const auto channel = TStatusChannel(list / kTiers);
    for (const std::shared_ptr<TStatusSubscriber>& s : hits) {
        // Checked right before the call, since an earlier handler in this same loop may have ended
        // this one.
        if (!s->live)
            continue;
        if (s->keyed)
            s->keyed(channel, id, value, type);
        else
            s->handler(id, value, type);
    }
}

TStatusSubscription::TStatusSubscription(
    std::weak_ptr<TStatusBusCore> core, std::shared_ptr<TStatusSubscriber> sub)
    : core_(std::move(core))
    , sub_(std::move(sub))
{
}

TStatusSubscription::~TStatusSubscription()
{
    reset();
}

TStatusSubscription& TStatusSubscription::operator=(TStatusSubscription&& o) noexcept
{
    if (this != &o) {
        // The subscription held so far ends before the new one is taken over; without the self
        // check, assigning a handle to itself would end it.
        reset();
        core_ = std::move(o.core_);
        sub_ = std::move(o.sub_);
    }
    return *this;
}

bool TStatusSubscription::active() const
{
    return sub_ && sub_->live && !core_.expired();
}

void TStatusSubscription::reset()
{
    if (!sub_)
        return;
    // The local reference keeps the subscriber alive while the core edits its lists, so its
    // handler and whatever that captured are not destroyed in the middle of an erase.
    const std::shared_ptr<TStatusSubscriber> sub = std::exchange(sub_, nullptr);
    if (const std::shared_ptr<TStatusBusCore> core = core_.lock())
        core->remove(sub);
    // Needed when the bus is already gone and `remove` could not run.
    sub->live = false;
    core_.reset();
}

TStatusBus::TStatusBus()
    : core_(std::make_shared<TStatusBusCore>())
{
}

TStatusBus::~TStatusBus() = default;

TStatusSubscription TStatusBus::add(std::shared_ptr<TStatusSubscriber> s)
{
    s->seq = core_->nextSeq++;
    for (const TStatusSubscriber::Key& k : s->keys) {
        if (k.every)
            core_->every[size_t(k.list)].push_back(s);
        else
            core_->byId[size_t(k.list)][k.id].push_back(s);
    }
    ++core_->count;
    return TStatusSubscription(core_, std::move(s));
}

TStatusSubscription TStatusBus::subscribe(
    TStatusChannel channel, const QString& id, THandler handler, TStatusTier tier)
{
    auto s = std::make_shared<TStatusSubscriber>();
    s->keys.append({listOf(channel, tier), false, id});
    s->handler = std::move(handler);
    return add(std::move(s));
}

TStatusSubscription TStatusBus::subscribeEvery(TStatusChannel channel, THandler handler, TStatusTier tier)
{
    auto s = std::make_shared<TStatusSubscriber>();
    s->keys.append({listOf(channel, tier), true, QString()});
    s->handler = std::move(handler);
    return add(std::move(s));
}

TStatusSubscription TStatusBus::subscribe(
    std::span<const TStatusKey> keys, TKeyedHandler handler, TStatusTier tier)
{
    // Without keys nothing is registered and the handle returned is inactive.
    if (keys.empty())
        return {};
    auto s = std::make_shared<TStatusSubscriber>();
    auto takesEvery = [&keys](TStatusChannel c) {
        return std::any_of(
            keys.begin(), keys.end(), [c](const TStatusKey& k) { return k.every && k.channel == c; });
    };
    const bool every[3]
        = {takesEvery(TStatusChannel::S), takesEvery(TStatusChannel::G), takesEvery(TStatusChannel::Photo)};
    // Keys are few: a repeat is found by looking back.
    for (const TStatusKey& k : keys) {
        // An id is dropped when the same channel is also taken whole. Keys "all of S" and "S,
        // 1/2/3" leave one entry, so `fan` calls the handler once for a record of 1/2/3, not
        // twice.
        if (every[int(k.channel)] && !k.every)
            continue;
        const int list = listOf(k.channel, tier);
        const bool seen = std::any_of(s->keys.begin(), s->keys.end(), [&](const TStatusSubscriber::Key& o) {
            return o.list == list && o.every == k.every && o.id == k.id;
        });
        if (!seen)
            s->keys.append({list, k.every, k.every ? QString() : k.id});
    }
    s->keyed = std::move(handler);
    return add(std::move(s));
}

TStatusSubscription TStatusBus::setAlertSink(TAlertHandler handler)
{
    auto s = std::make_shared<TStatusSubscriber>();
    s->alertSink = true;
    s->alerts = std::move(handler);
    // There is one sink at a time: the previous one goes dead here, and its handle reports
    // inactive from now on.
    if (core_->alertSink)
        core_->alertSink->live = false;
    core_->alertSink = s;
    return TStatusSubscription(core_, std::move(s));
}

TStatusSubscription TStatusBus::watchBlocks(std::function<void(const QString& text)> handler)
{
    auto s = std::make_shared<TStatusSubscriber>();
    s->blockWatcher = true;
    s->block = std::move(handler);
    core_->blockWatchers.push_back(s);
    ++core_->count;
    return TStatusSubscription(core_, std::move(s));
}

void TStatusBus::deliver(const QString& text)
{
    // Held here: a handler may free the bus's owner.
    const std::shared_ptr<TStatusBusCore> core = core_;
    ++core->blocks;
    if (!core->blockWatchers.empty()) {
        // A copy, as a watcher may add or end watchers; one added now first sees the next block.
        const TSubscriberList watchers = core->blockWatchers;
        for (const std::shared_ptr<TStatusSubscriber>& w : watchers)
            if (w->live)
                w->block(text);
    }
    const TStatusBlockText block = ParseStatusBlock(text);
    if (!block.alerts.empty() && core->alertSink) {
        const std::shared_ptr<TStatusSubscriber> sink = core->alertSink;
        // A sink returning false ends the block here: its records reach no handler and don't
        // update the last values.
        if (!sink->alerts(block.alerts))
            return;
    }
    for (const TStatusRecord& r : block.records) {
        // Stored before the fan-out, so a handler asking `lastValue` for this id gets the new
        // value, and stored even when nobody subscribed.
        if (r.listLine)
            (r.kind == TStatusKind::S ? core->lastS : core->lastG).insert(r.id, r.value);
        // Condition subscribers get a record before cell subscribers do, over all its channels:
        // with a list line and a photo value the order is conditions list, conditions photo, cells
        // list, cells photo.
        for (const TStatusTier tier : {TStatusTier::Conditions, TStatusTier::Cells}) {
            if (r.listLine) {
                const auto channel = r.kind == TStatusKind::S ? TStatusChannel::S : TStatusChannel::G;
                core->fan(listOf(channel, tier), r.id, r.value, r.type);
            }
            if (r.photoValue)
                core->fan(listOf(TStatusChannel::Photo, tier), r.id, *r.photoValue, r.type);
        }
    }
}

// Gives nullopt for an id no list line has named yet, which differs from an empty value received.
std::optional<QString> TStatusBus::lastValue(TStatusKind kind, const QString& id) const
{
    const QHash<QString, QString>& last = kind == TStatusKind::S ? core_->lastS : core_->lastG;
    const auto it = last.constFind(id);
    return it == last.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::uint64_t TStatusBus::blockNumber() const
{
    return core_->blocks;
}

std::size_t TStatusBus::subscriberCount() const
{
    return core_->count;
}
