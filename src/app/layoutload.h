#pragma once
// Building the page interface from the current account's caches, until the controller object
// does it itself: the three caches are read and a page interface is made and handed to the
// controller, which raises onLayoutChanged.
#include <memory>

class TMivo;
class TzarvoPageComponent;
struct TzarvoFrameData;
class TzarvoAlerts;

struct TLoadedConfiguration {
    TLoadedConfiguration();
    ~TLoadedConfiguration();
    TLoadedConfiguration(TLoadedConfiguration&&) noexcept;
    TLoadedConfiguration& operator=(TLoadedConfiguration&&) noexcept;

    std::unique_ptr<TzarvoPageComponent> tree;
    std::unique_ptr<TzarvoFrameData> frames;
    std::unique_ptr<TzarvoAlerts> alerts;
};

// Frees the previous layout first; a damaged cache is logged and leaves the defaults.
TLoadedConfiguration LoadLayoutFromCaches(TMivo& mivo);
