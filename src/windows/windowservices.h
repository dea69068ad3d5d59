#pragma once
// What the function windows are handed when they are made: the controller's roles, the main
// window's dialogs and the kit the cells they make are handed. Each window keeps the ones it uses.
#include "base/dialogs.h"
#include "controller/frontdoor.h"
#include "pages/pagekit.h"

class TzarvoDesign;

struct TFunctionWindowServices {
    IzarvoDeviceValues& values;
    IzarvoFunctionData& data;
    IzarvoSession& session;
    IzarvoAccounts& accounts;
    IzarvoFirmwareEnergy& firmware;
    IzarvoDialogs& dialogs;
    const TzarvoCellKit& cells;
    // The look the windows show; the style window changes it.
    TzarvoDesign& design;
};

// Every role from one controller.
inline TFunctionWindowServices WindowServicesOf(
    IzarvoController& controller, IzarvoDialogs& dialogs, const TzarvoCellKit& cells, TzarvoDesign& design)
{
    return {controller, controller, controller, controller, controller, dialogs, cells, design};
}
