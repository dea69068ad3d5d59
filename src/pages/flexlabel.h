#pragma once
// The single-line label for texts that may not fit: a text that fits stands still, a longer one
// slides slowly back and forth so that all of it comes into view. Shared by the text cell, the
// photo page's text icons and the player views, which set the inner label's font and colour.
#include "model/theme.h"
#include "pages/zlabel.h"

#include <QString>
#include <QWidget>

class QVariantAnimation;

// The text a flex label shows for a configuration text: the five XML entities decoded in one
// pass ("&amp;lt;" shows as "&lt;", never as "<").
QString FlexLabelText(const QString& text);

// Where the sliding runs: from X 5 to the point where the text's end meets the panel's right
// edge; nothing when the text fits.
struct TFlexSlide {
    double from = 5;
    double to = 0;
};
std::optional<TFlexSlide> FlexSlideFor(double textWidth, double panelWidth);
// The inner label's X at a time of the 10 s back-and-forth cycle (5 s each way, eased in and
// out sinusoidally).
double FlexSlideX(const TFlexSlide& s, qint64 msIntoCycle);

class TzFlexLabel : public QWidget {
    Q_OBJECT
public:
    // theme: the look its text is measured in.
    TzFlexLabel(const TzarvoTheme& theme, QWidget* parent);
    ~TzFlexLabel() override;

    // Shows a new text (entities decoded); the same text at the same widths changes nothing and
    // leaves a running slide undisturbed.
    void setText(const QString& si);
    const QString& text() const { return FTextx; }
    // Recomputes the sliding after a size change; owners call it after their own layout too.
    void DoResize();

    // The inner label: owners set its font and colour (then setText measures with that font).
    TzLabel* FLabelx = nullptr;
    // Centre a text that fits.
    bool centerIfFit = false;

    // The measured width of the shown text; whether it slides now.
    double textWidth() const { return FTWidth; }
    bool sliding() const;
    QVariantAnimation* animation() const { return FAnimationx; }
    static constexpr int kSlideMs = 5000;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    const TzarvoTheme& theme_;
    void stopSlide();
    double measure(const QString& t) const;

    QVariantAnimation* FAnimationx = nullptr;
    QString FTextx;
    double FTWidth = 0;
    double saveWidth = -1;
    double saveTextWidth = -1;
    TFlexSlide slide_;
    bool slides_ = false;
};
