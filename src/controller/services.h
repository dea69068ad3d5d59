#pragma once
// What the controller object calls on the page framework, the cells, the media views and the
// function windows. The controller links no widgets, so it reaches them only through these
// narrow interfaces; the real classes derive from them. A sender of a request is a QObject; the
// reply dispatch finds out what it can receive with dynamic_cast. The other way, from the
// widgets to the controller, goes through frontdoor.h.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class TzarvoPageComponent;
struct TzarvoFrameData;

// A cell (and the other receivers with the same four-argument setValue): value of a status
// group or object id.
class IzarvoValueReceiver {
public:
    virtual ~IzarvoValueReceiver() = default;
    virtual void setValue(const QString& id, const QString& eis, const QString& value, int tag) = 0;
};

// A photo page: routes values to its icons by id and tag.
class IzarvoStatusStringReceiver {
public:
    virtual ~IzarvoStatusStringReceiver() = default;
    virtual void processStatusString(const QString& id, const QString& value, int tag) = 0;
};

// An energy-manager consumer cell: gets the JSON of its own consumer.
class IzarvoPWRElementReceiver {
public:
    virtual ~IzarvoPWRElementReceiver() = default;
    virtual void setValue(const QString& id, const QString& eis, const QString& value, int tag) = 0;
};

// A web cell showing the energy manager's chart page.
class IzarvoWebCellReceiver {
public:
    virtual ~IzarvoWebCellReceiver() = default;
    virtual void PWRHTMLLoaded(const QString& html) = 0;
};

// Photo icon, album-cover cell and the full-screen player: take a cover picture.
class IzarvoImageReceiver {
public:
    virtual ~IzarvoImageReceiver() = default;
    virtual void parseImage(const QByteArray& data) = 0;
};

// Marker of the photo icon: an energy-manager command reply to it changes nothing.
class IzarvoPhotoIconMarker {
public:
    virtual ~IzarvoPhotoIconMarker() = default;
};

// The statistics of one chart id.
class IzarvoStatisticsReceiver {
public:
    virtual ~IzarvoStatisticsReceiver() = default;
    virtual void parseXMLString(const QString& xml) = 0;
    virtual void failedCon() = 0;
};

// The registry of every chart's statistics; the program hands the controller object the one it
// keeps (none: no charts are built).
class IzarvoStatisticsRegistry {
public:
    virtual ~IzarvoStatisticsRegistry() = default;
    // Every chart asks again at its next poll.
    virtual void resetLoad() = 0;
};

// The page header whose title bar shows the connection status.
class IzarvoStatusIconHeader {
public:
    virtual ~IzarvoStatusIconHeader() = default;
    virtual QObject* headerObject() = 0;
    virtual bool hasStatusImage() const = 0;
    // Icon number of the image cache, tinted by the header with its second foreground colour.
    virtual void setStatusIcon(int iconNr) = 0;
};

// Where the user is in the page interface, kept over a rebuild of it: for every page frame in
// tree order, the pages of its stack from the bottom up.
struct TPagePlace {
    // The page node's number and name; a page without a number cannot be found again.
    bool known = false;
    int number = 0;
    QString name;
    int scroll = 0;
    // The frame the page was meant for while that frame was hidden (-1: none).
    int heldForFrame = -1;
};
struct TLayoutPlace {
    std::vector<std::vector<TPagePlace>> stacks;
};

// The page interface of the current account.
class IzarvoLayout {
public:
    virtual ~IzarvoLayout() = default;
    virtual QObject* layoutObject() = 0;
    virtual void RefreshValues(QObject* sender) = 0;
    virtual void GotoPageNr(int i) = 0;
    virtual void iconsVisibilityUpdate() = 0;
    virtual void RefreshImages() = 0;
    virtual void snapshotsucces(int snapid, const QByteArray& data) = 0;
    virtual void snapshotfailed(int snapid) = 0;
    virtual TLayoutPlace place() const { return {}; }
    virtual void restorePlace(const TLayoutPlace&) { }
};

// Builds the page interface, a child of owner, on a configuration tree and a frame tree
// (neither owned by it). The program hands the controller one; without it there is no page
// interface (tests of the controller alone).
using TLayoutFactory
    = std::function<IzarvoLayout*(QObject* owner, TzarvoPageComponent* tree, TzarvoFrameData* frames)>;
