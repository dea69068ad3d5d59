#pragma once
// Showing a cached image of the configuration in a label, animated GIFs included.
class QLabel;
class TLocalImages;

// Nothing for no label or cache, or when the cache has no entry of that id and kind (the label
// keeps what it shows). An animated GIF plays through a player kept as the label's child; anything
// else stops that player and shows the still picture, or nothing when the file is missing or broken.
void setImageToImage(QLabel* control, int identifier, int kind, const TLocalImages* cache);
