/*
 * Builds the XML text of a whole profile in memory and returns it with counts of what it holds.
 * Generate() appends in document order: settings, frames, alerts, images, then for each page its
 * own component followed by its cells. The random choices come from one Rng seeded by the two
 * arguments, so an added or removed draw shifts every choice after it. Small lambdas share the
 * running state: newGroup() advances the address counter, and component() writes each component to
 * the same buffer. Callers need at least one page, and two for the second page frame to have its
 * page.
 */
#pragma once
// A profile configuration as a large installation sends it: pages of mixed cells, most of them
// with a group address of their own, rooms and functions named in several languages, options
// per cell type, conditions on some cells, coloured and photo pages, two page frames, alerts and
// images. Deterministic: the same arguments give the same bytes.
#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>

namespace profilegen {

struct Profile {
    QByteArray xml;
    int pages = 0;
    // Counts the cells only; the component that describes each page is not included.
    int cells = 0;
    // Distinct non-empty status groups of the cells.
    int groups = 0;
};

// A 64-bit xorshift generator. The state must never be zero, since shifts and exclusive-ors of
// zero give zero for ever; any other seed works.
class Rng {
public:
    explicit Rng(uint64_t seed)
        : s(seed)
    {
    }
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 11);
    }
    // Gives 0 to n - 1, so n must be above zero. Even below(1) uses up a draw.
    int below(int n) { return int(next() % uint32_t(n)); }
    // With 88, the draws 0 to 87 count as true and 88 to 99 as false.
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t s;
};

// Ampersands go first; done second, the replacement would also alter those just written for the
// less-than signs. Quotes stay as they are, so the result suits element text, not attribute
// values.
inline QByteArray escaped(const QString& t)
{
    QByteArray b = t.toUtf8();
    b.replace("&", "&amp;");
    b.replace("<", "&lt;");
    return b;
}

inline Profile Generate(int pages, int cellsPerPage = 70)
{
    static const char* const rooms[] = {"Küche", "Wohnzimmer", "Bad", "Schlafzimmer", "Salle à manger",
        "Büro", "Garage", "Terrasse", "Kinderzimmer", "Flur", "Séjour", "Gäste-WC", "Keller", "Dachboden",
        "Living room", "Entrée", "Garten", "Hall", "Wintergarten", "Sauna"};
    static const char* const functions[] = {"Licht", "Deckenlicht", "Rollladen", "Steckdose", "Heizung",
        "Spots", "Lüftung", "Temperatur", "Fenster", "Lamp", "Store", "Éclairage", "Licht & Ventilator",
        "Markise", "Wandleuchte", "Präsenz"};
    // Cell types with their share in a real installation (per mille).
    static const struct {
        const char* type;
        int share;
    } types[] = {{"switch", 230}, {"dimmer", 130}, {"subpage", 70}, {"tempc", 60}, {"text", 40},
        {"groupheader", 50}, {"time", 25}, {"tempcontrol", 60}, {"rgb", 40}, {"sendvalue", 60},
        {"flextext", 30}, {"freevalue", 40}, {"camera", 10}, {"iconrow", 20}, {"humid", 20}, {"inten", 15},
        {"wind", 10}, {"press", 10}, {"freecontrol", 20}, {"url", 10}, {"graph", 10}, {"sonos", 5},
        {"rtc", 10}, {"weatherinfo", 5}, {"albumcover", 5}, {"staticimage", 10}, {"ocppcharger", 5},
        {"pwrelement", 5}};
    // Summed from the table because the shares add up to 1005, not 1000. Drawing below the real
    // sum gives each type exactly its share of the total, also after an entry is added or changed.
    int total = 0;
    for (const auto& t : types)
        total += t.share;

    // Up to 130 cells per page, each pair of arguments has its own seed: 800 pages of 70 cells add
    // 104870 to the constant, which also keeps the seed from being zero.
    Rng rng(0x5EED0000u + uint64_t(pages) * 131 + uint64_t(cellsPerPage));
    Profile out;
    out.pages = pages;
    QByteArray& x = out.xml;
    // An estimate of 230 bytes a cell, about 12.9 MB for 800 pages of 70, to save regrowing the
    // buffer; a longer text still fits. The cast comes first so the product is not computed in
    // int.
    x.reserve(qsizetype(pages) * cellsPerPage * 230 + 64 * 1024);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile>\n"
         "<md5>0123456789abcdef0123456789abcdef</md5>\n<startpage>1</startpage><returnpage>1</returnpage>"
         "<returnpagetime>120</returnpagetime><design_pref>1004</design_pref><pwrsetup/>\n";
    // An outer frame holds two page frames, ids 2 and 3, which show pages 1 and 2; frame 2 names
    // frame 3 as its target.
    x += "<frame><type>h</type><baseframeid>3</baseframeid><id>1</id><frames>\n"
         "<frame><type>p</type><pt>x</pt><pv>360</pv><pm>0</pm><id>2</id><target>3</target><page>1</page>"
         "<align>ml</align></frame>\n"
         "<frame><type>p</type><pt>r</pt><pm>200</pm><id>3</id><target>-1</target><page>2</page></frame>\n"
         "</frames></frame>\n";
    // The remainder keeps the page between 1 and pages: with 800 pages alert 60 goes to page 61,
    // with two pages alert 3 goes to page 2.
    for (int a = 1; a <= 60; ++a)
        x += "<alert><alertservice>" + QByteArray::number(a) + "</alertservice><alertname>Alarm "
            + QByteArray::number(a) + "</alertname><alertmessage>Tür " + QByteArray::number(a)
            + " offen seit [t]</alertmessage><alertsound>bell</alertsound><alertgotopage>"
            + QByteArray::number(a % pages + 1)
            + "</alertgotopage><alertmaxevery>2</alertmaxevery></alert>\n";
    // Photo pages below draw their background from ids 1 to 300, so the two numbers must change
    // together.
    for (int i = 1; i <= 300; ++i)
        x += "<limage><limageID>" + QByteArray::number(i) + "</limageID><limageLocalName>picture"
            + QByteArray::number(i) + ".png</limageLocalName><limageVersion>1</limageVersion>"
            + "<limageProfile>1</limageProfile><limageType>1</limageType></limage>\n";
    x += "<components>\n";

    // Group addresses: most cells have one of their own, some share a central one.
    int nextGroup = 0;
    QSet<QByteArray> groups;
    // Three-level group addresses, then controller object ids once those run out.
    auto groupAddress = [&](int n) {
        if (n >= 65536)
            return QByteArray::number(1000000 + n);
        // Parts run to 31, 7 and 255: number 2047 gives 0/7/255, 2048 gives 1/0/0, and 65535, the
        // last to fit, gives 31/7/255.
        return QByteArray::number(n / 2048) + "/" + QByteArray::number(n / 256 % 8) + "/"
            + QByteArray::number(n % 256);
    };
    // About 88 in 100 calls take the next unused address, the rest repeat an earlier one. The very
    // first call always takes a new one, as there is nothing to repeat and below(0) would divide
    // by zero.
    auto newGroup = [&]() -> QByteArray {
        return rng.chance(88) || nextGroup == 0 ? groupAddress(nextGroup++)
                                                : groupAddress(rng.below(nextGroup));
    };
    auto component = [&x](int page, int order, const char* type, const QByteArray& desc,
                         const QByteArray& status, const QByteArray& send, const QByteArray& value,
                         const QByteArray& extra, const QByteArray& raw, int iex) {
        // Text is appended as given, so the caller escapes it. Empty fields and a zero iex leave
        // their element out altogether.
        x += "<component><page>" + QByteArray::number(page) + "</page><order>" + QByteArray::number(order)
            + "</order><type>" + type + "</type>";
        if (!desc.isEmpty())
            x += "<desc>" + desc + "</desc>";
        if (!status.isEmpty())
            x += "<statusgroup>" + status + "</statusgroup>";
        if (!send.isEmpty())
            x += "<sendgroup>" + send + "</sendgroup>";
        if (!value.isEmpty())
            x += "<value>" + value + "</value>";
        if (!extra.isEmpty())
            x += "<extra>" + extra + "</extra>";
        if (!raw.isEmpty())
            x += "<rawextra>" + raw + "</rawextra>";
        if (iex)
            x += "<iex>" + QByteArray::number(iex) + "</iex>";
        x += "</component>\n";
    };

    for (int p = 1; p <= pages; ++p) {
        const QString room = QString::fromUtf8(rooms[rng.below(int(std::size(rooms)))]);
        // Pages 1 and 2, which the frames show at the start, are never photo pages; for them the
        // draw is not even made.
        const int photo = p > 2 && rng.chance(5) ? 1 : 0;
        QByteArray pageExtra = "IconID=" + QByteArray::number(rng.below(40) + 1);
        if (rng.chance(40))
            pageExtra += ",bgColorR=" + QByteArray::number(rng.below(256)) + ",bgColorG=40,bgColorB="
                + QByteArray::number(rng.below(256)) + ",fgBarColorB=200,indicolor=white";
        if (photo)
            pageExtra += ",bgImageID=" + QByteArray::number(rng.below(300) + 1) + ",bgImageDisplayType=1";
        component(p, 1, "page", escaped(QStringLiteral("%1 %2").arg(room).arg(p)), {}, {}, {}, pageExtra, {},
            photo);
        for (int c = 0; c < cellsPerPage; ++c) {
            // Walks the table, taking off each share until the rest falls inside one: 365 less 230
            // is 135, less 130 is 5, which is below 70 and so picks subpage. As pick is below the
            // total, an entry is always found.
            int pick = rng.below(total);
            const char* type = types[0].type;
            for (const auto& t : types) {
                if (pick < t.share) {
                    type = t.type;
                    break;
                }
                pick -= t.share;
            }
            const QByteArray t(type);
            const QString function = QString::fromUtf8(functions[rng.below(int(std::size(functions)))]);
            QByteArray desc = escaped(function + u' ' + room);
            if (rng.chance(50))
                desc += " " + QByteArray::number(c + 1);
            QByteArray status, send, value, extra, raw;
            if (t == "subpage") {
                value = QByteArray::number(rng.below(pages) + 1);
            } else if (t == "text" || t == "groupheader") {
                extra = rng.chance(30) ? QByteArray("spacer") : QByteArray();
            } else if (t == "camera") {
                extra = "size=640x480,url=http://10.0.0." + QByteArray::number(rng.below(250) + 2)
                    + "/video.cgi";
                raw = "ptz=1";
            } else if (t == "rgb") {
                status = newGroup();
                extra = "Rst=" + newGroup() + ",Gst=" + newGroup() + ",Bst=" + newGroup();
            } else if (t == "rtc") {
                value = QByteArray::number(rng.below(16) + 1);
            } else {
                status = newGroup();
                // In the other 30 of 100 cases the cell sends to the group it listens to.
                send = rng.chance(70) ? newGroup() : status;
                extra = "icon=" + QByteArray::number(rng.below(120) + 1);
                if (t == "dimmer")
                    extra += ",min=0,max=100";
                else if (t == "tempc" || t == "freevalue")
                    extra += ",unit=°C,dec=1";
                else if (t == "tempcontrol" || t == "freecontrol")
                    extra += ",ct=" + newGroup() + ",min=16,max=28,step=0.5";
                else if (t == "sendvalue")
                    value = QByteArray::number(rng.below(4));
            }
            // The second draw is made only when the first fails, so about 20 cells in 100 get a
            // vis condition and 4 an en condition. The comma is needed only after options already
            // there, such as the camera's.
            if (rng.chance(20))
                raw += QByteArray(raw.isEmpty() ? "" : ",")
                    + "vis=2,viscid=" + QByteArray::number(rng.below(5000) + 1);
            else if (rng.chance(5))
                raw += QByteArray(raw.isEmpty() ? "" : ",")
                    + "en=3,encid=" + QByteArray::number(rng.below(5000) + 1);
            // A shared address counts once. Send groups and those inside the options are not
            // counted unless they are also some cell's status group.
            if (!status.isEmpty())
                groups.insert(status);
            // Order 1 belongs to the page's own component, so the cells start at 2.
            component(p, c + 2, type, desc, status, send, value, extra, raw, 0);
            ++out.cells;
        }
    }
    x += "</components>\n</profile>\n";
    out.groups = int(groups.size());
    return out;
}

} // namespace profilegen
