#pragma once
// The showcase: one configuration holding every cell and view kind, assembled from the fragments
// in tests/fixtures/showcase, and a loopback controller that answers it like a device would. Used
// by end-to-end tests, the render tool and people trying the program by hand (zarvo_showcase).
//
// A fragment (NN-<topic>.xml) is one <fragment> element holding "component" elements in the
// profile configuration format: each page's "page" component, then its cells, page numbers in
// the owner's range. Optional <devicevalue group="1/5/1">21.5</devicevalue> elements give the
// device's first values (the client's parser ignores them). {{NAME}} placeholders are replaced.
#include "support/testcontroller.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TzarvoSettings;

// The folder of the fragments.
QString ShowcaseFragmentFolder();
// The fragment files in file-name order.
QStringList ShowcaseFragmentFiles();

// The whole profile: a start page listing every fragment's first page, then the fragments in
// file-name order, with placeholders substituted (unknown ones left as they are). "RETURNPAGE"
// becomes the page the frames return to after a minute without use (-1: they stay).
QString ShowcaseProfileXML(const QHash<QString, QString>& vars = {});
// One fragment (its file name, "10-switches.xml") in a profile of its own: one page frame showing
// the fragment's first page, placeholders substituted; empty when the file cannot be read.
QString ShowcaseFragmentProfileXML(const QString& fileName, const QHash<QString, QString>& vars = {});
// The checksum the profile carries ("md5"); a client whose requests name another one is told
// that its configuration is out of date.
QString ShowcaseChecksum(const QString& profileXML);
// The device's first values: the "devicevalue" elements of a profile, by group.
QHash<QString, QString> ShowcaseDeviceValues(const QString& profileXML);
// The page number of the first "page" component of a fragment's text; 0 when it has none.
int ShowcaseFirstPage(const QString& fragmentXML);

// The loopback controller answering the showcase: serves the profile and its profile list,
// keeps a value per status group/id (reads answered from it, writes stored and pushed back as
// status on the next keep-alive, like a device would), records every request.
class TShowcaseDevice {
public:
    // fragment: the file name of the one fragment whose pages it serves; empty: the whole showcase.
    explicit TShowcaseDevice(const QHash<QString, QString>& vars = {}, const QString& fragment = {});
    ~TShowcaseDevice();
    TShowcaseDevice(const TShowcaseDevice&) = delete;
    TShowcaseDevice& operator=(const TShowcaseDevice&) = delete;

    int port() const { return controller_->port(); }
    QString fingerprint() const { return controller_->fingerprint(); }
    const QString& profileXML() const { return profile_; }

    // Sets a value and pushes it as status.
    void setValue(const QString& group, const QString& value);
    // The value held for a group; a null string when there is none.
    QString value(const QString& group) const;
    // Every write, "group=value", in order.
    QStringList writes() const;
    // Every request after the persistent start, "path|body".
    QStringList requests() const { return controller_->requests(); }
    // Extra answers by request path ("/iphone/gstatistic", ...): the body text -> reply body.
    // Runs on the device's thread; takes precedence over the built-in answers.
    void answerPath(const QString& path, std::function<QByteArray(const QString& body)> answer);
    // Writes a topic answers itself (players' commands): the handler returns true when it took
    // the write, which is then recorded but not echoed as status. Runs on the device's thread.
    void handleWrites(std::function<bool(const QString& group, const QString& value)> handler);
    // An account record pointing at this device, ready for the settings list.
    std::unique_ptr<TzarvoSettings> account() const;

    // The built-in answer to a request (exposed for tests of the device itself).
    QByteArray answer(const QString& path, const QString& body);
    // What a write to group does: the status groups that follow it (the group itself, and every
    // component's status group whose send group it is).
    QStringList statusGroupsOfWrite(const QString& group) const;

private:
    void write(const QString& group, const QString& eis, const QString& value);
    void push(const QStringList& lines);

    std::unique_ptr<TestController> controller_;
    QString profile_;
    QString checksum_;
    mutable std::mutex mutex_;
    QHash<QString, QString> values_;
    QStringList writes_;
    QHash<QString, QStringList> followers_;
    QHash<QString, std::function<QByteArray(const QString&)>> extra_;
    std::vector<std::function<bool(const QString&, const QString&)>> writeHandlers_;
};

// The function windows' answers (showcase_windows.cpp).
void InstallShowcaseWindows(TShowcaseDevice& device);

// Topic behaviour of the device, each in its own showcase_<topic>.cpp.
// Room-temperature controllers: "rtc<id>" reads answer the status record, commands change it.
void InstallShowcaseRtc(TShowcaseDevice& device);

// Scenes, commands, schedule parts and presence simulation (showcase_scenes.cpp).
void InstallShowcaseScenes(TShowcaseDevice& device);
// Standard, day and week schedules kept like a controller keeps them.
void InstallShowcaseSchedules(TShowcaseDevice& device);
