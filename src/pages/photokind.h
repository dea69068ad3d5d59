#pragma once
// How the icons of one cell kind behave on a photo page, as the kind describes it (cellkinds.h):
// what the icon shows, which values reach it, what a tap opens. The photo rules, the routing and
// the icon read only this, never the component type.
#include "pages/photoroute.h"

#include <QString>

#include <functional>
#include <optional>

class TzarvoPageComponent;

enum class TPhotoViewKind { None, PWROverview, SonosCompact, Camera, Weather, Chart };

// The value text of a text icon.
enum class TPhotoText {
    None, // a picture
    Fixed, // the value with the kind's decimals and unit
    Scaled, // the node's factor, shift, decimals and units
    Label, // the node's name
    Flex, // a scrolling text
    Time, // a clock
};

// What the picture of an icon follows.
enum class TPhotoPicture {
    Numbered, // the numbered pictures of the options, off and on
    IconRow, // a default picture; items of the row switch it
    Thermostat, // the thermostat's state
    Static, // an image of the image cache, nothing else
    AlbumCover, // the picture fetched from the address the node's value names
};

// How the pop-up strip of a kind's cell is placed.
enum class TPhotoStripKind {
    Standard,
    ColourTemperature, // none while the node has a colour-temperature id
    Position, // none while the node has a position id
    Thermostat,
    SetPoint,
    Player,
};

struct TPhotoKind {
    // A tap shows the kind's cell in the pop-up strip; the cells of other kinds stay hidden.
    bool popup = false;
    TPhotoStripKind strip = TPhotoStripKind::Standard;
    // A tap does not switch the cell.
    bool noSwitch = false;
    // A long press runs the cell's own long action (scene learning).
    bool longPress = false;

    TPhotoText text = TPhotoText::None;
    // Fixed: the decimals (the option "decimals" overrides them where decimalsOption) and the
    // unit after the number.
    int decimals = 1;
    bool decimalsOption = false;
    QString unit;

    TPhotoPicture picture = TPhotoPicture::Numbered;
    // Album covers and static images are no icons and draw no background.
    bool isIcon = true;
    bool noBackground = false;
    // The classic design draws white behind the icon.
    bool whitePanel = false;
    // The level of a dimmer.
    bool dimLevel = false;
    // The background shows the node's colour (red, green, blue).
    bool rgbColour = false;
    // Design one: a picture of its own for some numbers (the option text, the number); unset or
    // nothing: the numbered icon.
    std::function<std::optional<QString>(const QString& extra, int nr)> designOnePicture;
    // The view the icon embeds for a node; unset: none.
    std::function<TPhotoViewKind(const TzarvoPageComponent& node)> view;

    TPhotoRouteKind route = TPhotoRouteKind::None;
    // A player: values by its "udn", polled as a player, a tap opens the full-screen player.
    bool player = false;
};
