#pragma once
// What the function windows are handed when they are made: the controller's roles and the main
// window's dialogs. Each window keeps the ones it uses.
#include "base/dialogs.h"
#include "controller/frontdoor.h"

struct TFunctionWindowServices {
    IzarvoDeviceValues& values;
    IzarvoFunctionData& data;
    IzarvoSession& session;
    IzarvoAccounts& accounts;
    IzarvoFirmwareEnergy& firmware;
    IzarvoDialogs& dialogs;
};

// Every role from one controller.
inline TFunctionWindowServices WindowServicesOf(IzarvoController& controller, IzarvoDialogs& dialogs)
{
    return {controller, controller, controller, controller, controller, dialogs};
}
