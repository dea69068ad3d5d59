#pragma once
// A node binding for tests: the account and design it is set to, and what the nodes of its
// trees asked of it.
#include "model/nodebinding.h"
#include "model/pagecomponent.h"

#include <QObject>
#include <QString>

#include <vector>

class TRecordingBinding : public IzarvoNodeBinding {
public:
    struct Read {
        QString id;
        // The node as the reply finds it again.
        const TzarvoPageComponent* node;
        int tag;
        bool operator==(const Read&) const = default;
    };
    struct EnergyRead {
        const TzarvoPageComponent* node;
        qint64 id;
        bool operator==(const EnergyRead&) const = default;
    };

    int account = 0;
    int design = 0;
    std::vector<Read> reads;
    std::vector<EnergyRead> energyReads;
    int visibilityResets = 0;

    int accountNr() const override { return account; }
    void getValueForGroup(const QString& id, QObject* sender, quint64 node, int tag) override
    {
        reads.push_back({id, TzarvoPageComponent::fromSender(sender, node), tag});
    }
    void getPWRjson(QObject* sender, quint64 node, qint64 id) override
    {
        energyReads.push_back({TzarvoPageComponent::fromSender(sender, node), id});
    }
    void resetVisible() override { ++visibilityResets; }
    int designType() const override { return design; }
};
