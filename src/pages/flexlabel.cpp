/*
 * Shows a line of text in a panel and slides it back and forth when it is too wide to fit. setText
 * decodes and measures the text, then DoResize asks FlexSlideFor whether it fits and either lays
 * it out at rest or starts the animation, whose ticks get their position from FlexSlideX. slides_
 * tells whether the text needs a slide, the animation's state whether it is ticking; the two
 * differ while the widget is hidden.
 */
#include "pages/flexlabel.h"

#include "model/theme.h"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

// Decodes five entities in a single pass, so the result is never decoded again: "&amp;lt;" becomes
// "&lt;", not "<". An ampersand that starts none of them stays as it is.
QString FlexLabelText(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    static const struct {
        QLatin1String entity;
        QChar c;
    } entities[] = {
        {QLatin1String("&amp;"), u'&'},
        {QLatin1String("&apos;"), u'\''},
        {QLatin1String("&quot;"), u'"'},
        {QLatin1String("&lt;"), u'<'},
        {QLatin1String("&gt;"), u'>'},
    };
    QString out;
    out.reserve(text.size());
    const QStringView v(text);
    for (qsizetype i = 0; i < v.size(); ++i) {
        bool done = false;
        if (v[i] == u'&') {
            for (const auto& e : entities) {
                if (v.mid(i).startsWith(e.entity)) {
                    out += e.c;
                    // The loop's own ++i skips the last character: in "A &amp; B" i goes from 2 to
                    // 6 here, then to 7, the space.
                    i += e.entity.size() - 1;
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            out += v[i];
    }
    return out;
}

// No slide if the text is narrower than the panel; an equal width already slides. Text 200 wide in
// a panel of 120 runs from 5 to -80, where its right end meets the panel's edge.
std::optional<TFlexSlide> FlexSlideFor(double textWidth, double panelWidth)
{
    if (panelWidth > textWidth)
        return std::nullopt;
    return TFlexSlide {5, -(textWidth - panelWidth)};
}

double FlexSlideX(const TFlexSlide& s, qint64 msIntoCycle)
{
    const qint64 cycle = 2 * TzFlexLabel::kSlideMs;
    qint64 ms = msIntoCycle % cycle;
    // The remainder of a negative time is negative in C++; this brings it back into the cycle.
    if (ms < 0)
        ms += cycle;
    // p rises from 0 to 1 in the first half of the cycle and falls back in the second. The cosine
    // slows the text at both ends: from 5 to -80, p = 0.5 gives -37.5.
    const double p = ms <= TzFlexLabel::kSlideMs ? double(ms) / TzFlexLabel::kSlideMs
                                                 : double(cycle - ms) / TzFlexLabel::kSlideMs;
    const double eased = (1 - std::cos(std::numbers::pi * p)) / 2;
    return s.from + (s.to - s.from) * eased;
}

TzFlexLabel::TzFlexLabel(const TzarvoTheme& theme, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
{
    setObjectName(QStringLiteral("panelstylenb"));
    // Taps belong to whatever holds the label (a cell or an icon).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A widget not yet shown gets its resize event only on showing, so DoResize doesn't run here,
    // before FLabelx exists.
    resize(120, 17);
    FLabelx = new TzLabel(this);
    FLabelx->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabelx->setTextAlign(Qt::AlignLeft | Qt::AlignVCenter);
    FLabelx->setGeometry(0, 0, width(), height());
    FAnimationx = new QVariantAnimation(this);
    FAnimationx->setStartValue(0.0);
    FAnimationx->setEndValue(1.0);
    // One loop covers the way out and back. The animated value only drives the ticks; the position
    // comes from the loop time.
    FAnimationx->setDuration(2 * kSlideMs);
    FAnimationx->setLoopCount(-1);
    connect(FAnimationx, &QVariantAnimation::valueChanged, this,
        [this] { FLabelx->move(int(std::lround(FlexSlideX(slide_, FAnimationx->currentLoopTime()))), 0); });
    // Comes last because it uses both the label and the animation.
    setText(QString());
}

TzFlexLabel::~TzFlexLabel() = default;

double TzFlexLabel::measure(const QString& t) const
{
    double w = QFontMetricsF(FLabelx->labelFont()).horizontalAdvance(t);
    // This design needs extra room: a measured 100 becomes 118.
    if (theme_.designOne())
        w = w * 1.08 + 10;
    return w;
}

bool TzFlexLabel::sliding() const
{
    return slides_;
}

void TzFlexLabel::stopSlide()
{
    slides_ = false;
    if (FAnimationx->state() != QAbstractAnimation::Stopped)
        FAnimationx->stop();
}

void TzFlexLabel::setText(const QString& si)
{
    const QString t = FlexLabelText(si);
    const double w = measure(t);
    // Setting the same text again must not restart a running slide. The measured width is compared
    // too, so a changed font or design still gets a new layout.
    if (t == FTextx && width() == saveWidth && w == saveTextWidth)
        return;
    // Clearing slides_ makes DoResize treat the slide as new, so the new text starts from its
    // first position.
    stopSlide();
    saveWidth = width();
    FTextx = t;
    FLabelx->setText(t);
    FTWidth = saveTextWidth = w;
    DoResize();
}

void TzFlexLabel::DoResize()
{
    // The label is a little wider than the text: an integral label never cuts the last glyph.
    const int textW = int(std::ceil(FTWidth)) + 2;
    const std::optional<TFlexSlide> s = FlexSlideFor(FTWidth, width());
    if (!s) {
        stopSlide();
        if (centerIfFit) {
            FLabelx->setTextAlign(Qt::AlignHCenter | Qt::AlignVCenter);
            // Also takes back any offset a slide has left.
            FLabelx->setGeometry(0, 0, width(), height());
        } else {
            FLabelx->setTextAlign(Qt::AlignLeft | Qt::AlignVCenter);
            FLabelx->setGeometry(0, 0, textW, height());
        }
        return;
    }
    FLabelx->setTextAlign(Qt::AlignLeft | Qt::AlignVCenter);
    FLabelx->resize(textW, height());
    // A resize that leaves the slide's ends unchanged, such as one of height alone, lets the
    // animation go on, or stay paused, where it is.
    const bool same = slides_ && s->from == slide_.from && s->to == slide_.to;
    slide_ = *s;
    slides_ = true;
    if (same && FAnimationx->state() != QAbstractAnimation::Stopped)
        return;
    FAnimationx->stop();
    FLabelx->move(int(std::lround(slide_.from)), 0);
    // Nothing ticks for a label nobody sees; showing it starts the slide.
    if (isVisible())
        FAnimationx->start();
}

void TzFlexLabel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    DoResize();
}

void TzFlexLabel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!slides_)
        return;
    // Paused means it was hidden in mid-slide and goes on from there; stopped means the slide was
    // set up while hidden and starts afresh.
    if (FAnimationx->state() == QAbstractAnimation::Paused)
        FAnimationx->resume();
    else if (FAnimationx->state() == QAbstractAnimation::Stopped)
        FAnimationx->start();
}

void TzFlexLabel::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Only a running slide is paused, so slides_ stays set and showEvent can pick it up.
    if (FAnimationx->state() == QAbstractAnimation::Running)
        FAnimationx->pause();
}
