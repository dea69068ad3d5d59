/*
 * Turns the option text of a switch cell into settings and picture references. ParseSwitchOptions
 * looks up the image set through SwitchPicturesFor first and then reads the comma-separated items,
 * some of which depend on that set. For the code SW999 the lookup only marks the pictures as
 * custom; CustomSwitchPictures builds them later from the icon numbers in the parsed options. No
 * state is kept between calls, so the results depend on the arguments alone.
 */
#include "cells/switchrules.h"

#include "base/text.h"

namespace {

struct SetRow {
    const char* code;
    int off, on;
    const char* d1off; // nullptr: the icons serve in design one too
    // Read only when d1off is set, so a row gives both names or neither.
    const char* d1on;
};

// Image sets SW001..SW025: classic icons and the named pictures of design one.
constexpr SetRow kSets[] = {
    {"SW001", 1, 2, "d1in2168", "d1in2095"},
    {"SW002", 3, 5, "d1in2424", "d1in2423"},
    {"SW003", 3, 4, "d1in2424", "d1in2423"},
    {"SW004", 4, 5, "d1in2424", "d1in2423"},
    {"SW005", 7, 6, "d1in2688", "d1in2686"},
    {"SW006", 8, 10, nullptr, nullptr},
    {"SW007", 8, 9, nullptr, nullptr},
    {"SW008", 9, 10, "d1in2690", "d1in2691"},
    {"SW009", 11, 12, nullptr, nullptr},
    {"SW010", 13, 14, nullptr, nullptr},
    {"SW011", 15, 16, nullptr, nullptr},
    {"SW012", 17, 18, nullptr, nullptr},
    {"SW013", 19, 20, nullptr, nullptr},
    {"SW014", 21, 22, nullptr, nullptr},
    {"SW015", 23, 24, nullptr, nullptr},
    {"SW016", 25, 26, "d1in1069", "d1in1066"},
    {"SW017", 27, 28, "d1in2671", "d1in2673"},
    {"SW018", 29, 33, nullptr, nullptr},
    {"SW019", 29, 32, nullptr, nullptr},
    {"SW020", 29, 31, nullptr, nullptr},
    {"SW021", 29, 30, nullptr, nullptr},
    {"SW022", 30, 33, nullptr, nullptr},
    {"SW023", 34, 35, "d1in2411", "d1in2410"},
    {"SW024", 36, 37, "d1in2317", "d1in2304"},
    {"SW025", 38, 39, nullptr, nullptr},
};

// The name stays empty, which is how a reference to a cached icon differs from one made by
// named().
TPictureRef icon(int n)
{
    TPictureRef r;
    r.icon = n;
    return r;
}

TPictureRef named(const QString& n)
{
    TPictureRef r;
    r.name = n;
    return r;
}

// A custom icon number or image id: a whole number ("001" is 1); "none" or anything else: unset.
int customNumber(const QString& v)
{
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    // -1 is also the default of the cicon fields, so an unreadable number and an absent item look
    // the same to CustomSwitchPictures.
    return ok ? n : -1;
}

} // namespace

std::optional<TSwitchPictures> SwitchPicturesFor(const QString& extra, bool designOne)
{
    if (extra.size() < 5 || !extra.startsWith(QLatin1String("SW")))
        return std::nullopt;
    // Only the first five characters count, so "SW016,confirm=1" still finds SW016: icons 25 and
    // 26 in the classic design, "d1in1069" and "d1in1066" in design one.
    const QStringView code = QStringView(extra).left(5);
    for (const SetRow& r : kSets) {
        if (code != QLatin1String(r.code))
            continue;
        TSwitchPictures p;
        if (designOne && r.d1off) {
            p.off = named(QLatin1String(r.d1off));
            p.on = named(QLatin1String(r.d1on));
        } else {
            p.off = icon(r.off);
            p.on = icon(r.on);
        }
        return p;
    }
    // SW026 to SW030 are the blinds families 1 to 5. For SW028 n is 3: off is "blinds03-5"
    // (closed), on is "blinds03-1" (open) and positionIcon is 3.
    for (int n = 1; n <= 5; ++n) {
        if (code == QStringLiteral("SW0%1").arg(25 + n)) {
            TSwitchPictures p;
            p.off = named(BlindsPictureName(n, 5));
            p.on = named(BlindsPictureName(n, 1));
            p.positionIcon = n;
            return p;
        }
    }
    if (code == QLatin1String("SW999")) {
        TSwitchPictures p;
        // Both references stay empty here, because the icon numbers stand in other items of the
        // text.
        p.custom = true;
        return p;
    }
    return std::nullopt;
}

TSwitchOptions ParseSwitchOptions(const QString& extra, bool designOne)
{
    TSwitchOptions o;
    if (extra.isEmpty())
        return o;
    // Both marks are searched in the whole text before it is split, so they also count inside a
    // longer item.
    o.inverted = extra.contains(QLatin1String("Inv"));
    o.readonly = extra.contains(QLatin1String("RO"));
    // Has to come before the loop: "twobutton" is accepted only if a set was found.
    o.pictures = SwitchPicturesFor(extra, designOne);
    // Keys compared with case, only items with a value; a repeated key: the last one wins.
    for (const QString& item : SplitDelimited(u',', extra)) {
        const QStringList kv = SplitDelimited(u'=', item);
        if (kv.size() < 2)
            continue;
        const QString& k = kv[0];
        const QString& v = kv[1];
        if (k == QLatin1String("confirm")) {
            o.confirm = v != QLatin1String("0");
        } else if (k == QLatin1String("stop")) {
            o.stop = true;
            o.stopGroup = v;
        } else if (k == QLatin1String("twobutton")) {
            o.twobutton = o.pictures.has_value();
        } else if (k == QLatin1String("cicon1nr")) {
            o.cicon1nr = customNumber(v);
        } else if (k == QLatin1String("cicon1id")) {
            o.cicon1id = customNumber(v);
        } else if (k == QLatin1String("cicon2nr")) {
            o.cicon2nr = customNumber(v);
        } else if (k == QLatin1String("cicon2id")) {
            o.cicon2id = customNumber(v);
        } else if (k == QLatin1String("cicon1inv")) {
            o.cicon1inv = v == QLatin1String("1");
        } else if (k == QLatin1String("cicon2inv")) {
            o.cicon2inv = v == QLatin1String("1");
        } else if (k == QLatin1String("isJalz")) {
            o.isJalz = true;
        } else if (k == QLatin1String("onlypos")) {
            o.onlypos = v == QLatin1String("1");
        } else if (k == QLatin1String("posID")) {
            // Records that the item is there, whatever number its value gives.
            o.hasPosID = true;
            o.posID = SafeStrToInt64(v, 0);
        } else if (k == QLatin1String("tiltID")) {
            o.hasTiltID = true;
            o.tiltID = SafeStrToInt64(v, 0);
        }
    }
    // Checked after the loop because "onlypos" may stand before "posID" in the text.
    if (o.posID <= 0)
        o.onlypos = false;
    return o;
}

std::optional<TSwitchPictures> CustomSwitchPictures(const TSwitchOptions& o)
{
    auto ref = [](int nr, int id, bool inv) -> std::optional<TPictureRef> {
        // 999 takes its picture from the image id, so without a positive id it counts as not
        // given; other icon numbers do without one.
        if (nr <= 0 || (nr == 999 && id <= 0))
            return std::nullopt;
        TPictureRef r;
        r.icon = nr;
        // An id that was not given is -1 and becomes 0, the default of TPictureRef.
        r.id = std::max(0, id);
        r.inverted = inv;
        return r;
    };
    const auto off = ref(o.cicon1nr, o.cicon1id, o.cicon1inv);
    const auto on = ref(o.cicon2nr, o.cicon2id, o.cicon2inv);
    if (!off && !on)
        return std::nullopt;
    TSwitchPictures p;
    p.custom = true;
    p.off = off ? *off : named(QStringLiteral("IMnone"));
    p.on = on ? *on : named(QStringLiteral("IMnone"));
    return p;
}

int BlindsLevel(int pos)
{
    // The limits are tested from the top down, so each test needs only its lower bound: 63 gives 2
    // and 62 gives 3. Positions above 100 give 1 and negative ones 5.
    if (pos >= 86)
        return 1;
    if (pos >= 63)
        return 2;
    if (pos >= 39)
        return 3;
    if (pos >= 16)
        return 4;
    return 5;
}

QString BlindsPictureName(int family, int level)
{
    return QStringLiteral("blinds0%1-%2").arg(family).arg(level);
}

QString TwoButtonValue(int button, bool inverted)
{
    // Uninverted, button 1 sends "1" and button 2 sends "0"; inverted, button 1 sends "0" and
    // button 2 "1". A number other than 1 is treated like button 2.
    return (button == 1) != inverted ? QStringLiteral("1") : QStringLiteral("0");
}
