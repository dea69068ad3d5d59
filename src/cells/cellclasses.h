#pragma once
// Registers the device cells with the list page's cell factory. The program calls it once at
// start, before the first layout is built; a class not registered stands in as a plain cell.
class TzarvoPageParts;

void RegisterDeviceCells(TzarvoPageParts& parts);
