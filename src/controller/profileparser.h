#pragma once
// The profile configuration parser: one XML document from the controller (or a built-in demo)
// in, the configuration tree, frame tree, alert definitions, image list and profile settings out.
// It touches no controller state; the controller object applies the result.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TzarvoPageComponent;
struct TzarvoFrameData;
class TzarvoAlerts;
class TImageInfo;
class IzarvoNodeBinding;

struct TProfileParseOptions {
    // The demo number (1 to 3), 0 for a real account.
    int demo = 0;
    // The translated name of the cell that ends a demo ("Stop demo").
    QString stopDemoName;
    // Receives the log lines of the parse ("subpage: ..."); optional.
    std::function<void(const QString& line)> onLog;
    // What the nodes of the new tree ask of the controller object; none: they ask nothing.
    IzarvoNodeBinding* binding = nullptr;
};

struct TProfileSettings {
    int startpage = 0;
    QString md5;
    int preferedProfile = -1;
    int returnpage = 0;
    int returnpageTime = 60;
    bool deviceHasPWRSetup = false;
    bool mainConfigPWREnabled = true;
};

struct TProfileParseResult {
    TProfileParseResult();
    ~TProfileParseResult();
    TProfileParseResult(TProfileParseResult&&) noexcept;
    TProfileParseResult& operator=(TProfileParseResult&&) noexcept;

    bool ok = false;
    QString error;
    // Always set: the definitions read, as far as the parse came.
    std::unique_ptr<TzarvoAlerts> alerts;
    // Set when ok.
    std::unique_ptr<TzarvoPageComponent> basePage;
    // The first frame of the document with its groups; none without frames.
    std::unique_ptr<TzarvoFrameData> startFrame;
    // Real accounts only; a demo drops them.
    std::vector<std::unique_ptr<TImageInfo>> images;
    TProfileSettings settings;
    int pageCount = 0;
    bool hasStartPage = false;

    // A start frame and a start page: the caches are written and the layout rebuilt.
    bool complete() const { return ok && startFrame && hasStartPage; }
};

// Page numbers above this make the parse fail (each missing page below a number becomes a
// placeholder, so a wild number would ask for millions of nodes).
inline constexpr int kMaxProfilePages = 100'000;

TProfileParseResult parseProfileXML(const QByteArray& xml, const TProfileParseOptions& options = {});
