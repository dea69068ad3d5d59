/*
 * Works out, from settings, text and sizes handed in as arguments, what a camera view asks of its
 * camera and where it puts the picture and sliders. The functions keep nothing between calls.
 * FormatPTZTemplate and ParsePTZPosition are the two directions of one exchange: the first writes
 * slider values into a command, the second reads a reply back into values. CameraPictureRect
 * yields the rectangle that CenterClickPoint later measures a click against. A template or click
 * that can't be used gives an empty optional, so callers test the result before sending.
 */
#include "media/camerarules.h"

#include "base/text.h"

#include <QStringList>

#include <cmath>

// With both addresses set the link decides; with one set that one is used directly on either link
// and the relay stays off, even for an account that uses it. Both empty gives an empty base.
TCameraRoute CameraBaseURL(const TCameraRouteIn& in)
{
    TCameraRoute r;
    const bool hasUrl = !in.url.isEmpty(), hasEx = !in.urlex.isEmpty();
    if (hasUrl && hasEx) {
        if (in.connectionLocal) {
            r.base = in.url;
            return r;
        }
        // From outside, the relay reaches the camera's local address.
        r.useZCS = in.accountUseZCS && !in.EnaZCS && !in.neverZCS;
        r.base = r.useZCS ? in.url : in.urlex;
        return r;
    }
    r.base = hasUrl ? in.url : in.urlex;
    return r;
}

QString CameraRTSPURL(const QString& rtsp, const QString& rtspex, bool connectionLocal)
{
    if (!rtspex.isEmpty() && (rtsp.isEmpty() || !connectionLocal))
        return rtspex;
    return rtsp;
}

namespace {

// "-1234567.5" is taken apart into sign, "1234567" and ".5", and comes back as "-1,234,567.5". The
// sign has to go first, or "-123" would count as four digits and become "-,123".
QString groupThousands(const QString& fixed)
{
    const bool neg = fixed.startsWith(QLatin1Char('-'));
    QString digits = neg ? fixed.mid(1) : fixed;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString rest = dot < 0 ? QString() : digits.mid(dot);
    // Working from the right keeps the positions still to come valid after an insert; i > 0
    // prevents a comma in front of "123".
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return (neg ? QStringLiteral("-") : QString()) + intPart + rest;
}

// Scientific form with an exponent of at least three digits: "1.00E+001".
QString scientific(double v, int digits)
{
    // digits counts significant figures, one of which stands before the point: 10 with three
    // digits is "1.00E+01" here and "1.00E+001" after the padding below.
    QString s = QString::number(v, 'E', std::max(0, digits - 1));
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    // Infinity and NaN have no exponent to pad.
    if (e < 0)
        return s;
    QString exp = s.mid(e + 2);
    while (exp.size() < 3)
        exp.prepend(QLatin1Char('0'));
    return s.left(e + 2) + exp;
}

// readNumber lets four digits through, so without this limit a template could ask for thousands of
// characters per value.
constexpr int kMaxFormatWidth = 64;

} // namespace

// One pass from left to right; next is the value a placeholder without an index takes.
// "pan=%0:.1f&tilt=%.0f" with 12.34 and -5 gives "pan=12.3&tilt=-5": the first names index 0, the
// second goes on with 1.
std::optional<QString> FormatPTZTemplate(const QString& tmpl, const std::array<double, 3>& values, int count)
{
    QString out;
    int next = 0;
    const qsizetype n = tmpl.size();
    // At most four digits are taken, so value can't overflow. Without a digit it returns false,
    // leaves i where it was and sets value to 0.
    auto readNumber = [&](qsizetype& i, int& value) {
        const qsizetype start = i;
        value = 0;
        while (i < n && tmpl[i].isDigit() && i - start < 4)
            value = value * 10 + tmpl[i++].digitValue();
        return i > start;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = tmpl[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= n)
            return std::nullopt;
        if (tmpl[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        int index = next;
        int number = 0;
        // Digits here may be an index or a width, and only a following ":" tells. For "%5f" the 5
        // is read, no ":" follows, and i goes back so that it is read again as the width.
        qsizetype save = i;
        if (readNumber(i, number) && i < n && tmpl[i] == QLatin1Char(':')) {
            index = number;
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < n && tmpl[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(i, width);
        int precision = -1;
        if (i < n && tmpl[i] == QLatin1Char('.')) {
            ++i;
            if (!readNumber(i, precision))
                return std::nullopt;
        }
        // The end of the template must be ruled out before tmpl[i] is read below, and index before
        // it reaches the array. With count 1, the second placeholder of "%f,%f" has index 1 and is
        // refused.
        if (i >= n || width > kMaxFormatWidth || precision > kMaxFormatWidth || index >= count || index >= 3)
            return std::nullopt;
        const double v = values[size_t(index)];
        QString text;
        switch (tmpl[i].toLower().unicode()) {
        case 'f':
            text = QString::number(v, 'f', precision < 0 ? 2 : precision);
            break;
        case 'n':
            text = groupThousands(QString::number(v, 'f', precision < 0 ? 2 : precision));
            break;
        case 'e':
            text = scientific(v, precision < 0 ? 15 : std::max(1, precision));
            break;
        case 'g':
            text = QString::number(v, 'G', precision < 0 ? 15 : std::max(1, precision));
            break;
        default:
            return std::nullopt;
        }
        // The width is a minimum: longer text is not cut. "%6.1f" of 12.34 gets two spaces in
        // front.
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
        // An explicit index moves the sequence too: "%1:f%f" uses values 1 and 2.
        next = index + 1;
    }
    return out;
}

std::optional<QPoint> CenterClickPoint(QPointF clickInView, const QRectF& picture, QSize bitmap)
{
    // Both sides of the picture are divisors below.
    if (picture.width() < 1 || picture.height() < 1 || bitmap.isEmpty())
        return std::nullopt;
    // For a picture 400 x 300 at (100, 0) from an 800 x 600 bitmap, a click at (300, 150) is 200,
    // 150 within the picture and gives (400, 300).
    const double px = std::round(clickInView.x() - picture.x());
    const double py = std::round(clickInView.y() - picture.y());
    if (px < 0 || py < 0 || px > picture.width() || py > picture.height())
        return std::nullopt;
    return QPoint(int(std::lround(px * bitmap.width() / picture.width())),
        int(std::lround(py * bitmap.height() / picture.height())));
}

QString CenterPathFor(const QString& tmpl, QPoint p)
{
    QString s = tmpl;
    s.replace(QLatin1String("[x]"), QString::number(p.x()));
    s.replace(QLatin1String("[y]"), QString::number(p.y()));
    return s;
}

namespace {

// The value of a maker's status line: what follows the key and the one character after it.
std::optional<double> statusLineValue(const QList<QStringView>& lines, const QString& key)
{
    for (QStringView l : lines) {
        const qsizetype at = l.indexOf(key);
        if (at >= 0)
            return ParseFloatDef(l.mid(at + key.size() + 1).toString(), 0);
    }
    return std::nullopt;
}

// The tag counts only between the AbsoluteHigh marks. The opening mark is tested before the search
// and the closing one after it, so an element written on a single line is read as well.
std::optional<double> tagValue(const QList<QStringView>& lines, const QString& tag)
{
    bool inside = false;
    for (QStringView l : lines) {
        if (l.contains(QLatin1String("<AbsoluteHigh>")))
            inside = true;
        if (inside) {
            const qsizetype at = l.indexOf(tag);
            if (at >= 0) {
                QStringView rest = l.mid(at + tag.size());
                const qsizetype lt = rest.indexOf(QLatin1Char('<'));
                return ParseFloatDef((lt < 0 ? rest : rest.left(lt)).toString(), 0);
            }
        }
        if (l.contains(QLatin1String("</AbsoluteHigh>")))
            inside = false;
    }
    return std::nullopt;
}

} // namespace

// The form is chosen by what the body contains, "pan" key lines first. Key lines return at once,
// so the tilt and zoom adjustments at the end apply to the makers' forms alone.
TPTZPosition ParsePTZPosition(const QString& body, const TPTZReadRules& rules)
{
    TPTZPosition r;
    auto keyLines = [&] {
        for (const char* key : {"pan", "tilt", "zoom"}) {
            bool found = false;
            const QString v = GetDelimitedValue(
                body, QString::fromLatin1(key), QLatin1Char('='), QLatin1Char('\n'), &found);
            if (!found)
                continue;
            const double d = ParseFloatDef(v.trimmed(), 0);
            if (key[0] == 'p')
                r.pan = d;
            else if (key[0] == 't')
                r.tilt = d;
            else
                r.zoom = d;
        }
        // This tests whether a value is present, not whether it differs from zero: "pan=0" counts
        // as read.
        r.read = r.pan || r.tilt || r.zoom;
        r.form = r.read ? 1 : 0;
        return r;
    };
    bool hasPan = false;
    GetDelimitedValue(body, QStringLiteral("pan"), QLatin1Char('='), QLatin1Char('\n'), &hasPan);
    if (hasPan)
        return keyLines();
    const QList<QStringView> lines = QStringView(body).split(QLatin1Char('\n'));
    if (body.contains(QLatin1String("status.AbsPosition[0]"))) {
        r.form = 2;
        if (auto v = statusLineValue(lines, QStringLiteral("status.AbsPosition[0]")))
            r.pan = *v / 100;
        if (auto v = statusLineValue(lines, QStringLiteral("status.AbsPosition[1]")))
            r.tilt = *v / 100;
        if (auto v = statusLineValue(lines, QStringLiteral("status.AbsPosition[2]")))
            r.zoom = *v / 10;
    } else if (body.contains(QLatin1String("status.Postion[0]"))) {
        // The spelling "Postion" is matched against the reply; changing it here would leave this
        // form unrecognised.
        r.form = 3;
        if (auto v = statusLineValue(lines, QStringLiteral("status.Postion[0]")))
            r.pan = *v;
        if (auto v = statusLineValue(lines, QStringLiteral("status.Postion[1]")))
            r.tilt = *v;
        // A raw 32 becomes zoom 0 and a raw 64 becomes 43.
        if (auto v = statusLineValue(lines, QStringLiteral("status.Postion[2]")))
            r.zoom = (*v / 32 - 1) * 43;
    } else if (body.contains(QLatin1String("<AbsoluteHigh>"))) {
        r.form = 4;
        r.pan = tagValue(lines, QStringLiteral("<azimuth>"));
        r.tilt = tagValue(lines, QStringLiteral("<elevation>"));
        r.zoom = tagValue(lines, QStringLiteral("<absoluteZoom>"));
    } else {
        return keyLines();
    }
    // Mirrors the tilt within its limits: with -20 to 90, a reported 70 becomes 0.
    if (r.tilt && rules.tiltInv)
        r.tilt = rules.maxtilt - *r.tilt + rules.mintilt;
    // The limits may be configured the wrong way round, and std::clamp requires the lower one
    // first.
    if (r.zoom)
        r.zoom = std::clamp(
            *r.zoom, std::min(rules.minzoom, rules.maxzoom), std::max(rules.minzoom, rules.maxzoom));
    r.read = true;
    return r;
}

// The smaller scale wins, leaving bars on the other axis: a 640 x 360 camera in an 800 x 600 view
// gets 800 x 450 at y 75. Sizes below 1 count as 1, which keeps the divisions defined.
QRectF CameraPictureRect(QSizeF view, QSize csize)
{
    const double cw = std::max(1, csize.width()), ch = std::max(1, csize.height());
    const double sx = view.width() / cw, sy = view.height() / ch;
    if (sx <= sy) {
        const double h = ch * sx;
        return QRectF(0, (view.height() - h) / 2, view.width(), h);
    }
    const double w = cw * sy;
    return QRectF((view.width() - w) / 2, 0, w, view.height());
}

QSize ParseCameraSize(const QString& text, QSize previous)
{
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    if (x < 0)
        return previous;
    return QSize(SafeStrToInt(text.left(x), 320), SafeStrToInt(text.mid(x + 1), 240));
}

// Widths and heights stop at 0 in views smaller than the margins. A 400 x 300 view outside design
// one gets a zoom slider 385 wide and a tilt slider 260 high.
TCameraSliderGeometry CameraSliderGeometry(bool designOne, QSize view)
{
    const int w = view.width(), h = view.height();
    TCameraSliderGeometry g;
    if (designOne) {
        // The thumbs are touch targets.
        const int t = 44;
        g.zoom = QRect(75, 20, std::max(0, w - 150), t);
        g.tilt = QRect(w - 45, 50, t, std::max(0, h - 100));
        g.pan = QRect(75, h - 75, std::max(0, w - 150), t);
    } else {
        const int t = 20;
        g.zoom = QRect(5, 2, std::max(0, w - 15), t);
        g.tilt = QRect(w - 20, 20, t, std::max(0, h - 40));
        g.pan = QRect(5, h - 20, std::max(0, w - 15), t);
    }
    return g;
}
