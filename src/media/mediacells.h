#pragma once
// Registers the media views with the page framework: the camera cell with the list page's cell
// factory and the camera frame of photo-page icons, and the web, energy, charging-station and
// weather views (webenergycells.h). The program calls it once at start, beside the device cells,
// before the first layout is built.
void RegisterMediaCells();
