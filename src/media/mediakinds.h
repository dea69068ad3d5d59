#pragma once
// The media views' kinds: the component types of web pages, cameras, charts, players and album
// covers, weather, charging stations and energy elements, how the pages make their cells and how
// their photo icons behave. RegisterMediaCells (mediacells.h) registers them with the makers.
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

// False when one of them could not be registered (a type claimed already).
bool RegisterMediaCellKinds(TzarvoCellKinds& kinds);
