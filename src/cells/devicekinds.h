#pragma once
// The device cells' kinds: the component types of switches, dimmers, values, set points, clocks,
// texts, icon rows, coloured light and thermostats, how the pages make their cells and how their
// photo icons behave. RegisterDeviceCells (cellclasses.h) registers them with the cells' makers.
#include "pages/cellfactory.h"

class TzarvoCellKinds;

constexpr TCellClass kEmptyStartCell {"TzarvoEmptyStartCell"};
constexpr TCellClass kSwitchCell {"TzarvoSwitchCell"};
constexpr TCellClass kDimmerCell {"TzarvoDimmerCell"};
constexpr TCellClass kSendValueCell {"TzarvoSendValueCell"};
constexpr TCellClass kFreeValueCell {"TzarvoFreeValueCell"};
constexpr TCellClass kClockCell {"TzarvoClockCell"};
constexpr TCellClass kFreeControlCell {"TzarvoFreeControlCell"};
constexpr TCellClass kIconRowCell {"TzarvoIconRowCell"};
constexpr TCellClass kFlexTextCell {"TzarvoFlexTextCell"};
constexpr TCellClass kRGBCell {"TzarvoRGBCell"};
constexpr TCellClass kRTCCell {"TzarvoRTCCell"};
constexpr TCellClass kRTCSmallCell {"TzarvoRTCSmallCell"};

// False when one of them could not be registered (a type claimed already).
bool RegisterDeviceCellKinds(TzarvoCellKinds& kinds);
