#pragma once
// The rules of the switch cell without widgets: reading its option text, the picture sets, the
// blinds position level, and what a press, a hold and a release send.
#include <QString>

#include <optional>

// One picture of a set: an icon number of the image cache (with an image id for 999) or a named
// picture. An empty reference stands for no picture.
struct TPictureRef {
    int icon = 0;
    int id = 0;
    bool inverted = false;
    QString name;

    bool isEmpty() const { return icon <= 0 && name.isEmpty(); }
    bool operator==(const TPictureRef&) const = default;
};

// The off and on pictures an image-set code gives in one design.
struct TSwitchPictures {
    TPictureRef off, on;
    // 1..5 for the blinds sets (their position pictures), else 0.
    int positionIcon = 0;
    // The set's pictures come from the custom icon items (SW999).
    bool custom = false;
    bool operator==(const TSwitchPictures&) const = default;
};

// The set named by the first five characters of the option text ("SW016 ..."), compared with
// case; nothing when the text begins with no known code.
std::optional<TSwitchPictures> SwitchPicturesFor(const QString& extra, bool designOne);

struct TSwitchOptions {
    bool inverted = false; // "Inv" anywhere
    bool readonly = false; // "RO" anywhere
    bool confirm = false; // "confirm" with a value other than "0"
    bool stop = false; // a "stop" item
    QString stopGroup;
    bool twobutton = false; // "twobutton", only with an image set
    std::optional<TSwitchPictures> pictures;
    // Custom pictures (SW999): icon number and image id, -1 when not given.
    int cicon1nr = -1, cicon1id = -1, cicon2nr = -1, cicon2id = -1;
    bool cicon1inv = false, cicon2inv = false;
    bool isJalz = false;
    bool onlypos = false; // only together with a position id
    bool hasPosID = false, hasTiltID = false;
    qint64 posID = 0, tiltID = 0;
};

// Reads the option text; an empty text gives the defaults.
TSwitchOptions ParseSwitchOptions(const QString& extra, bool designOne);

// The custom off and on pictures of SW999: nothing when neither is given; one missing is replaced
// by the "IMnone" picture.
std::optional<TSwitchPictures> CustomSwitchPictures(const TSwitchOptions& o);

// The blinds picture level of a position 0..100: 1 (open) .. 5 (closed).
int BlindsLevel(int pos);
// The named picture of a blinds family 1..5 at a level 1..5 ("blinds03-2").
QString BlindsPictureName(int family, int level);

// The value a held (or briefly pressed) button of a two-button cell sends: button 1 is the on
// button; inverted cells swap them.
QString TwoButtonValue(int button, bool inverted);
// The value a switch sends for a shown state.
inline QString SwitchValue(bool shownOn, bool inverted)
{
    return shownOn != inverted ? QStringLiteral("1") : QStringLiteral("0");
}
