#pragma once
// One call to the controller, made only by the controller object.
#include "base/replycode.h"
#include "base/types.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TzarvoRequest;

// Keeps requests on lists (the controller object that made them): told by each of its requests
// as it is destroyed, so it drops it from them.
class IzarvoRequestKeeper {
public:
    virtual ~IzarvoRequestKeeper() = default;
    virtual void forgetRequest(TzarvoRequest* r) = 0;
};

class TzarvoRequest {
public:
    TzarvoRequest() = default;
    ~TzarvoRequest();
    TzarvoRequest(const TzarvoRequest&) = delete;
    TzarvoRequest& operator=(const TzarvoRequest&) = delete;

    QString postcom;
    int postver = 0;
    int postsubver = -1; // -1: no sub-version on the version line
    // The body as one item holding all lines (see BodyTextList); empty list: no body.
    QStringList postbody;
    QDateTime onTime;
    // Receiver of the reply; not owned. Cleared (with doReturn) when the receiver goes away; the
    // guard also covers a reply on its way, whose warnings may wait in a dialog.
    QPointer<QObject> sender;
    // With a read for a configuration node: which node of the sender's tree (see
    // TzarvoPageComponent::senderId); 0 otherwise.
    quint64 senderNode = 0;
    TReplyCode toDo {};
    bool doReturn = false;
    int nid = 0;
    QString snid;
    int tag = 0;
    bool simuPlayback = false;
    int ErrorNr = 0;
    // Why it failed, in words for the log (set by the link with ErrorNr).
    QString errorText;
    int statusCode = 0;
    int contentType = 0;
    QString requestResultString;
    QByteArray requestData;
    // Single reads of a multi read, owned.
    std::vector<std::unique_ptr<TzarvoRequest>> subrequests;
    // The lists this request is on; none: on no list. Not owned; it outlives its requests.
    IzarvoRequestKeeper* keeper = nullptr;
    // Twin sent over the other path; the two point at each other. Not owned.
    TzarvoRequest* relatedRequest = nullptr;
    int relatedStatusCode = 0;
    // Why the twin's reply was refused for its size, when it was: the pair's reason then.
    QString relatedRefusal;

    bool hasBody() const { return !postbody.isEmpty(); }
    // Makes this request and other twins of each other.
    void linkTwin(TzarvoRequest* other);
    void unlinkTwin();
};

// Receiver of the values of one multi read, for windows that are not cells.
class TSetValueListener : public QObject {
    Q_OBJECT
public:
    explicit TSetValueListener(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    SVLProc setValue;
    TNProc allSet;
};
