#pragma once
// Registers the music players with the page framework: the player and album-cover cells with the
// list page's cell factory, the compact player of photo-page icons and the full-screen player a
// photo page opens.
class TzarvoPageParts;

void RegisterPlayerCells(TzarvoPageParts& parts);
