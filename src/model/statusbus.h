#pragma once
// Pushed status on its way to whoever acts on it: a block is read once, the last value of every
// status group is kept, the alerts go to the one alert sink, and every line goes to the
// subscribers of its id, in arrival order. Subscribers hold their subscription as a handle; it
// ends when the handle goes, also while a line is being delivered.
#include "model/statuslines.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// How a subscriber reads a line: an "S" or a "G" line of a list page (the fourth token is the
// value), or an "S" line of a photo page (the value is every token after the type).
enum class TStatusChannel { S, G, Photo };
// Conditions of a line are delivered before the cells of the same line: a cell reads its node's
// enable state.
enum class TStatusTier { Conditions, Cells };

// What one subscription follows: an id of a channel, or every id of it.
struct TStatusKey {
    TStatusChannel channel = TStatusChannel::S;
    QString id;
    bool every = false;
};

class TStatusBus;
struct TStatusBusCore;
struct TStatusSubscriber;

class TStatusSubscription {
public:
    TStatusSubscription() = default;
    ~TStatusSubscription();
    TStatusSubscription(TStatusSubscription&& o) noexcept = default;
    TStatusSubscription& operator=(TStatusSubscription&& o) noexcept;
    TStatusSubscription(const TStatusSubscription&) = delete;
    TStatusSubscription& operator=(const TStatusSubscription&) = delete;

    bool active() const;
    void reset();

private:
    friend class TStatusBus;
    TStatusSubscription(std::weak_ptr<TStatusBusCore> core, std::shared_ptr<TStatusSubscriber> sub);
    std::weak_ptr<TStatusBusCore> core_;
    std::shared_ptr<TStatusSubscriber> sub_;
};

class TStatusBus {
public:
    using THandler = std::function<void(const QString& id, const QString& value, const QString& type)>;
    // A handler of several channels learns which one the line came on.
    using TKeyedHandler = std::function<void(
        TStatusChannel channel, const QString& id, const QString& value, const QString& type)>;
    // The alerts of one block, in order; false stops the block (its status lines go nowhere).
    using TAlertHandler = std::function<bool(const std::vector<TAlertEvent>& alerts)>;

    TStatusBus();
    ~TStatusBus();
    TStatusBus(const TStatusBus&) = delete;
    TStatusBus& operator=(const TStatusBus&) = delete;

    [[nodiscard]] TStatusSubscription subscribe(
        TStatusChannel channel, const QString& id, THandler handler, TStatusTier tier = TStatusTier::Cells);
    // Every line of the channel, for a subscriber whose ids are no fixed set.
    [[nodiscard]] TStatusSubscription subscribeEvery(
        TStatusChannel channel, THandler handler, TStatusTier tier = TStatusTier::Cells);
    // One subscription for several keys (one record, one place in the order): a line reaches it
    // once, whichever of its keys it matches. A key repeated, or an id of a channel the keys
    // also take whole, counts once. No keys: no subscription.
    [[nodiscard]] TStatusSubscription subscribe(
        std::span<const TStatusKey> keys, TKeyedHandler handler, TStatusTier tier = TStatusTier::Cells);
    // The one alert sink: a later one takes the place of the one before.
    [[nodiscard]] TStatusSubscription setAlertSink(TAlertHandler handler);
    // Every block whole as it arrives, before it is read (how the connection slices it).
    [[nodiscard]] TStatusSubscription watchBlocks(std::function<void(const QString& text)> handler);

    void deliver(const QString& text);

    // The value of the last list line of the group (the fourth token).
    std::optional<QString> lastValue(TStatusKind kind, const QString& id) const;
    // The blocks delivered so far, the one being delivered among them: what a subscriber works out
    // once per block it keys by this.
    std::uint64_t blockNumber() const;
    // Subscriptions in force, the alert sink aside.
    std::size_t subscriberCount() const;

private:
    TStatusSubscription add(std::shared_ptr<TStatusSubscriber> s);
    std::shared_ptr<TStatusBusCore> core_;
};
