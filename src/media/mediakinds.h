#pragma once
// The media views' kinds: the component types of web pages, cameras, charts, players and album
// covers, weather, charging stations and energy elements, how the pages make their cells and how
// their photo icons behave. Each module registers its own with its makers.
#include "pages/cellfactory.h"

class TzarvoCellKinds;

constexpr TCellClass kWebCell {"TzarvoWebCell"};
constexpr TCellClass kCameraCell {"TzarvoCameraCell"};
constexpr TCellClass kGraphCell {"TzarvoGraphCell"};
constexpr TCellClass kSonosCell {"TzarvoSonosCell"};
constexpr TCellClass kImageCell {"TzarvoImageCell"};
constexpr TCellClass kWeatherCell {"TzarvoWeatherCell"};
constexpr TCellClass kChargerCell {"TzarvoOCPPChargerCell"};
constexpr TCellClass kPWRElementCell {"TzarvoPWRElementCell"};
constexpr TCellClass kPWROverviewCell {"TzarvoPWROverviewCell"};

// Each module's kinds, registered with its makers; false when one of them could not be registered
// (a type claimed already).
bool RegisterCameraKinds(TzarvoCellKinds& kinds);
// Web pages, weather, charging stations, energy elements.
bool RegisterWebEnergyKinds(TzarvoCellKinds& kinds);
bool RegisterChartKinds(TzarvoCellKinds& kinds);
// Players and album covers.
bool RegisterPlayerKinds(TzarvoCellKinds& kinds);
// All of them.
bool RegisterMediaCellKinds(TzarvoCellKinds& kinds);
