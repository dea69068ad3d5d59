#pragma once
// The look of the small function windows (alert log, design style, energy manager, firmware
// update, about): one palette per design and colour scheme, readable in each, and the style
// sheet that puts it on a window's content. Also the little that every hosted window shares:
// the delayed realign and the notice that the main window gave its scroll box back.
#include "base/types.h"
#include "model/theme.h"

#include <QObject>
#include <QString>

#include <functional>

class QScrollArea;
class QWidget;
class TScrollBoxFix;
class TScrollGuard;

// Colours of a window in one look, as 0xAARRGGBB.
struct TWindowPalette {
    TAlphaColor window, text, secondaryText, list, listText, border, button, buttonText, primary, primaryText;
};
// Classic: one light look. Design one: the scheme's card, text and accent colours, the accent
// darkened where light text on it would not be readable.
TWindowPalette WindowPalette(bool designOne, int scheme);
// The colour made darker (or, on a light text, lighter) until text reaches 4.5:1 on it.
TAlphaColor ReadableBackground(TAlphaColor background, TAlphaColor text);
// A text colour readable (4.5:1) on an opaque background: a translucent text made opaque
// first, then lighter or darker as needed; a readable one is kept as it is.
TAlphaColor ReadableText(TAlphaColor text, TAlphaColor background);
// A button's fill and caption made readable together: the lighter of the two stays, the darker
// one is darkened.
struct TReadableButton {
    TAlphaColor fill, text;
};
TReadableButton ReadableButton(TAlphaColor fill, TAlphaColor text);
// "#rrggbb" or "rgba(r, g, b, a)".
QString CssColour(TAlphaColor c);

// The style sheet of a window whose content root carries the object name root.
QString WindowStyleSheet(const QString& root, const TWindowPalette& p, bool designOne);
// Puts the look in force on root (its object name names it in the sheet).
void ApplyWindowLook(const TzarvoTheme& theme, QWidget* root);

// The scroll box the main window hosts for a window, at the window's design size; guard: that of
// the cells it shows, if any.
TScrollBoxFix* MakeHostedBox(QWidget* owner, int width, int height, TScrollGuard* guard = nullptr);
// The content page that fills box, named for the window's style sheet.
QWidget* AddBoxPage(TScrollBoxFix* box, const QString& name);

// The middle of a window that scrolls by drag when the window is given less height than it
// would like, so that its title and its buttons always stay in view. Transparent, without a
// frame or scroll bars; content becomes its widget.
QScrollArea* DragScrolledMiddle(QWidget* parent, QWidget* content, TScrollGuard* guard = nullptr);

// Realigns and repaints a hosted box now and 200 and 400 ms later, while context lives.
void RealignHostedBox(TScrollBoxFix* box, QObject* context);

// Calls returned each time the main window hands box back to home (its sub-window closed, by
// the window's own button or by Esc, a click beside it or another window taking the place).
class TBoxReturnWatch : public QObject {
public:
    TBoxReturnWatch(QWidget* box, QWidget* home, std::function<void()> returned);
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* box_;
    QWidget* home_;
    std::function<void()> returned_;
};
