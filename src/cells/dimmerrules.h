#pragma once
// The rules of the dimmer cell without widgets: its options, the colour-temperature scale, the
// value field's filter and when a change or a status may go out or be taken.
#include <QString>

struct TDimmerOptions {
    bool hasIcon = false; // "IconID" or "Image" given
    int iconId = 0; // "IconID"
    int iconNr = 0; // characters 3..5 of "Image" ("IM241": 241)
    bool iconInverted = false; // "IInv"
    bool onlyoff = false;
    bool noonoff = false;
    bool readonly = false; // "RO"
    bool textTop = false, textBottom = false, textCenter = false, textRight = false;
    bool extended = false; // "Extended"
    bool onlyext = false; // "OE"
    int step = 10; // "Step:" and three characters
    QString bitgroup;
    bool hasColorTemp = false; // "hasColorTemp" = "1"
    qint64 colorTempID = 0;
    int colorTempVariant = 1; // "colortemp": 2 inline slider, else dot and pop-up
    int ctMin = 2000, ctMax = 6500; // kelvin
};
TDimmerOptions ParseDimmerOptions(const QString& extra);
// "Step:" followed by three characters that form a whole number; 10 otherwise.
int DimmerStep(const QString& extra);

// Kelvin of a colour-temperature slider position 0..100 (0 is the coldest, max) and back. A range
// whose ends are equal falls back to 2000..6500 K.
int KelvinFromSlider(double s, int min, int max);
double SliderFromKelvin(int kelvin, int min, int max);

// The value field's text after typing: only its digits, as a number clamped to 0..100 (a longer
// number counts as above 100); empty when no digit is left.
QString DimmerEditText(const QString& typed);

// Milliseconds of the sending rules.
inline constexpr int kDimmerSendGapMs = 500; // at most one send per this time
inline constexpr int kDimmerTickMs = 250; // the trailing send's timer
inline constexpr int kDimmerEchoMs = 1000; // brightness status ignored after a local send
inline constexpr int kDimmerEchoCTMs = 30000; // colour-temperature status ignored after a send
inline constexpr double kDimmerPlaceholder = 15; // shown by a new cell until the stored level
inline constexpr int kDimmerPlaceholderMs = 400;
