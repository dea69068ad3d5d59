#pragma once
// Where the player views put their parts, and the full-screen player's colours: pure rules of the
// view size, the design and the scale, tested without widgets.
#include "base/types.h"

#include <QRect>

// A finger needs this much room around a picture, whatever the picture's size.
inline constexpr int kPlayerMinTouch = 44;
// The tap area of a button: the picture's rectangle grown to the touch size around its centre.
QRect PlayerTouchRect(const QRect& picture);

// The compact player in a photo icon of w x h.
struct TPlayerCompactLayout {
    QRect slider; // the visible track
    QRect mute;
    QRect prev;
    QRect play;
    QRect next;
};
TPlayerCompactLayout PlayerCompactLayout(int w, bool designOne, double buttonscale);

// The list cell of width w.
struct TPlayerCellLayout {
    int height = 0;
    bool band = false; // design one: the accent band under the title and the buttons
    QRect bandRect;
    QRect slider;
    QRect mute;
    QRect fullScreen;
    QRect title;
    QRect line;
    QRect shuffle;
    QRect prev;
    QRect play;
    QRect next;
    QRect repeat;
    QRect cover;
};
TPlayerCellLayout PlayerCellLayout(int w, bool designOne, double SF, double buttonscale, bool bottomOfGroup);

// The full-screen player of w x h.
struct TPlayerFullLayout {
    QRect exit;
    QRect groupName;
    QRect band;
    QRect art; // empty: hidden (less than 50 pixels of room)
    QRect line1;
    QRect line2;
    QRect track;
    QRect elapsed;
    QRect remaining;
    QRect slider;
    QRect mute;
    QRect rooms;
    QRect favourites;
    QRect vline;
    QRect hline;
    QRect play;
    QRect shuffle;
    QRect prev;
    QRect next;
    QRect repeat;
    QRect roomsPanel; // open; closed it lies one width to the left
    QRect favouritesPanel; // open; closed it lies one width to the right
    QRect darkCover;
};
TPlayerFullLayout PlayerFullLayout(int w, int h);
// The progress bar over a track for a play fraction.
QRect PlayerProgressRect(const QRect& track, double fraction);

// The album-cover cell of width w: its height and the square picture.
struct TAlbumCoverLayout {
    int height = 0;
    QRect picture;
    bool operator==(const TAlbumCoverLayout&) const = default;
};
TAlbumCoverLayout AlbumCoverLayout(int w, bool designOne, double xy);
// The height at creation, before the first layout.
int AlbumCoverCreateHeight(int w, double xy);

// The WCAG contrast ratio of a colour (its alpha drawn over the background) on an opaque one.
double PlayerContrast(TAlphaColor fg, TAlphaColor bg);
// The preferred text colour when it reads on the background (4.5:1), else black or white,
// whichever reads better.
TAlphaColor PlayerReadableText(TAlphaColor preferred, TAlphaColor background);

// The full-screen player's colours for a design type and colour scheme.
struct TPlayerFullColours {
    TAlphaColor fg1 = 0; // transport buttons
    TAlphaColor fg1b = 0; // the lines of the control band
    TAlphaColor fg2 = 0; // mute; in design one the progress bar
    TAlphaColor fg3 = 0; // group name, titles, exit, rows
    TAlphaColor fg3b = 0; // in design one the seek track
    // The time labels: fg3b in the classic design; the text colour in design one, where the
    // half-transparent one reads too faintly on the page colour.
    TAlphaColor timeText = 0;
    TAlphaColor fg4 = 0; // favourites and rooms buttons
    TAlphaColor bg1 = 0; // background, panels, rows
    TAlphaColor bandTop = 0; // the control band (a gradient in the classic design)
    TAlphaColor bandBottom = 0;
    TAlphaColor progress = 0;
    bool operator==(const TPlayerFullColours&) const = default;
};
TPlayerFullColours PlayerFullColours(int designType, int scheme);
// The slider style of design one for a colour scheme: "trackbarstyleD01C0" + 1..6.
QString PlayerSliderStyle(bool designOne, int scheme);
