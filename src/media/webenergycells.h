#pragma once
// Registers the web, energy, charging-station and weather views with the page framework: their
// cells with the list page's cell factory, the energy-flow and weather panels of photo-page icons,
// and the browser's page-text scheme. RegisterMediaCells runs it.
class TzarvoPageParts;

void RegisterWebEnergyCells(TzarvoPageParts& parts);
