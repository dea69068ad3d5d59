#pragma once
// Registers the device cells' kinds (devicekinds.h) and the makers of their classes. The program
// calls it once at start, before the first layout is built; a class not registered stands in as a
// plain cell.
class TzarvoPageParts;

void RegisterDeviceCells(TzarvoPageParts& parts);
