#pragma once
// Registers the charts with the page framework: the statistics registry the controller makes,
// the graph cell of list pages and the chart of photo-page icons.
class TzarvoPageParts;

void RegisterChartCells(TzarvoPageParts& parts);
