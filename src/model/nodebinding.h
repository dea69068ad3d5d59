#pragma once
// What the nodes of a configuration tree ask of the controller object that made the tree. A
// tree holds one or none; without one the account number is 0, reads go nowhere and the design
// is the classic one.
#include <QtGlobal>

class QObject;
class QString;

class IzarvoNodeBinding {
public:
    virtual ~IzarvoNodeBinding() = default;
    // The account whose value store holds the nodes' current values.
    virtual int accountNr() const = 0;
    // A value read of a node: sender is the node's tree (senderObject) and node its sender id
    // (senderId); the reply finds the node again with TzarvoPageComponent::fromSender.
    virtual void getValueForGroup(const QString& id, QObject* sender, quint64 node, int tag) = 0;
    // The energy manager's JSON of id, answered to the node as a value read is.
    virtual void getPWRjson(QObject* sender, quint64 node, qint64 id) = 0;
    // A visibility condition changed: the pages showing the tree lay out again.
    virtual void resetVisible() = 0;
    virtual int designType() const = 0;
};
