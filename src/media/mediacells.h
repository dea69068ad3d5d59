#pragma once
// Registers the media views with the page framework: their kinds (mediakinds.h), the camera cell
// with the list page's cell factory and the camera frame of photo-page icons, and the web, energy,
// charging-station and weather views (webenergycells.h). The program calls it once at start,
// beside the device cells, before the first layout is built, with the threads every camera it
// builds shares.
#include <memory>

class TCameraStreams;
class TzarvoPageParts;

void RegisterMediaCells(TzarvoPageParts& parts, std::shared_ptr<TCameraStreams> cameraStreams);
