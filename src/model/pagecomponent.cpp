#include "model/pagecomponent.h"

#include "base/colors.h"
#include "base/text.h"
#include "base/typedvalue.h"
#include "base/valuestore.h"
#include "model/textpool.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

TzarvoTreeHooks PageComponentHooks;

namespace {

const QString kPage = QStringLiteral("page");
const QString kSection = QStringLiteral("section");
const QString kSubpage = QStringLiteral("subpage");
const QString kVersionText = QStringLiteral("zarvoComponentFileVersion");
const QString kLinkedPage = QStringLiteral("linkedpage");

// Limits of the cache reader: real trees are five levels deep and a large installation holds
// some hundred thousand nodes.
constexpr int kMaxComponentDepth = 64;
constexpr int kMaxComponentNodes = 2'000'000;

int accountNr()
{
    return PageComponentHooks.accountNr ? PageComponentHooks.accountNr() : 0;
}

void readValue(const QString& id, QObject* sender, int tag)
{
    if (PageComponentHooks.getValueForGroup)
        PageComponentHooks.getValueForGroup(id, sender, tag);
}

QDateTime now()
{
    return PageComponentHooks.now ? PageComponentHooks.now() : QDateTime::currentDateTime();
}

int floorToInt(double x)
{
    if (std::isnan(x))
        return 0;
    const double f = std::floor(x);
    if (f <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (f >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(f);
}

// Calls f(key, value) for each part of an option text, in order, as the own option lookup and
// the colour options read it: parts split at "," (quoted commas kept), parts of 0 or 1 character
// skipped, each split at "=", parts with fewer than two pieces skipped; the value is the second
// piece. The views stay valid until keep or text change.
template <typename F> void forEachOption(const QString& text, QStringList& keep, F&& f)
{
    if (text.size() < 2 || !text.contains(u'='))
        return;
    if (!text.contains(u'"')) {
        // Without quotes the delimited-text rule is a plain split; no list is built.
        const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        for (qsizetype start = 0; start <= n;) {
            qsizetype end = start;
            qsizetype eq = -1;
            qsizetype eq2 = -1;
            for (; end < n && p[end] != u','; ++end)
                if (p[end] == u'=') {
                    if (eq < 0)
                        eq = end;
                    else if (eq2 < 0)
                        eq2 = end;
                }
            if (end - start > 1 && eq >= 0)
                f(QStringView(p + start, eq - start),
                    QStringView(p + eq + 1, (eq2 < 0 ? end : eq2) - eq - 1));
            start = end + 1;
        }
        return;
    }
    QStringList parts;
    SplitDelimited(QLatin1Char(','), text, parts);
    QStringList pieces;
    for (const QString& part : std::as_const(parts)) {
        if (part.size() <= 1)
            continue;
        SplitDelimited(QLatin1Char('='), part, pieces);
        if (pieces.size() < 2)
            continue;
        keep.append(pieces[0]);
        keep.append(pieces[1]);
        f(QStringView(keep[keep.size() - 2]), QStringView(keep.last()));
    }
}

// A walk follows a referenced child only when that child is not already on the walk's path, so
// a cache file whose references form a cycle cannot make a walk run forever.
bool mayEnter(const TzarvoPageComponent* parent, const TzarvoPageComponent* child,
    const QList<const TzarvoPageComponent*>& path)
{
    if (!child)
        return false;
    return parent->ownsChild(child) || !path.contains(child);
}

bool isOneOf(const QString& t, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (t == QLatin1String(n))
            return true;
    return false;
}

} // namespace

double DateTimeToDays(const QDateTime& t)
{
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

TzarvoPageComponent::TzarvoPageComponent(QObject* owner)
{
    if (!owner)
        return;
    if (auto* node = qobject_cast<TzarvoPageComponent*>(owner)) {
        owner_ = node;
        node->owned_.append(this);
    } else {
        setParent(owner);
    }
}

TzarvoPageComponent::~TzarvoPageComponent()
{
    if (owner_) {
        // Freed on its own (a discarded reference record): the owner forgets it.
        QList<TzarvoPageComponent*>& list = owner_->owned_;
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (list[i] == this) {
                list.remove(i);
                break;
            }
    }
    // Owned children go first, front to back, then owned nodes that are not in the list.
    // Referenced ones belong to another node and may be gone already, so ownership is looked up in
    // the own list, never through the child.
    const QList<TzarvoPageComponent*> kids = std::exchange(childeren, {});
    // The own list is empty from here on, so a child's detaching from it finds nothing to do.
    const QList<TzarvoPageComponent*> own = std::exchange(owned_, {});
    if (kids == own) {
        for (qsizetype i = 0; i < own.size(); ++i) {
            if (i + kPrefetchAhead < own.size())
                prefetchNode(own[i + kPrefetchAhead]);
            delete own[i];
        }
        return;
    }
    QSet<const TzarvoPageComponent*> left(own.cbegin(), own.cend());
    for (TzarvoPageComponent* c : kids)
        if (left.remove(c)) // a node listed twice under the same parent is freed once
            delete c;
    for (TzarvoPageComponent* c : own)
        if (left.contains(c))
            delete c;
}

QString TzarvoPageComponent::valueKey() const
{
    if (statusgroup == QLatin1String("0"))
        return getExtraValue(QStringLiteral("RSt"));
    return statusgroup;
}

QString TzarvoPageComponent::statusName(const char* suffix) const
{
    return QString::number(accountNr()) + QLatin1Char('.') + valueKey() + QLatin1String(suffix);
}

int TzarvoPageComponent::currentIValue() const
{
    return GetStatusInt(statusName(".I1"));
}
void TzarvoPageComponent::setCurrentIValue(int v)
{
    SetStatusInt(statusName(".I1"), v);
}
int TzarvoPageComponent::currentIValue2() const
{
    return GetStatusInt(statusName(".I2"));
}
void TzarvoPageComponent::setCurrentIValue2(int v)
{
    SetStatusInt(statusName(".I2"), v);
}
int TzarvoPageComponent::currentIValue3() const
{
    return GetStatusInt(statusName(".I3"));
}
void TzarvoPageComponent::setCurrentIValue3(int v)
{
    SetStatusInt(statusName(".I3"), v);
}
double TzarvoPageComponent::currentFValue() const
{
    return GetStatusFloat(statusName(".F1"));
}
void TzarvoPageComponent::setCurrentFValue(double v)
{
    SetStatusFloat(statusName(".F1"), v);
}
double TzarvoPageComponent::currentFValue2() const
{
    return GetStatusFloat(statusName(".F2"));
}
void TzarvoPageComponent::setCurrentFValue2(double v)
{
    SetStatusFloat(statusName(".F2"), v);
}
double TzarvoPageComponent::currentFValue3() const
{
    return GetStatusFloat(statusName(".F3"));
}
void TzarvoPageComponent::setCurrentFValue3(double v)
{
    SetStatusFloat(statusName(".F3"), v);
}
QString TzarvoPageComponent::currentSValue() const
{
    return GetStatusValue(statusName(".S1"));
}
void TzarvoPageComponent::setCurrentSValue(const QString& v)
{
    SetStatusValue(statusName(".S1"), v);
}

void TzarvoPageComponent::addChildComponent(TzarvoPageComponent* pc)
{
    if (!pc)
        return;
    // A node of this branch is added as a reference only: adopting it would make it own itself.
    bool ancestor = false;
    for (const TzarvoPageComponent* o = this; o && !ancestor; o = o->owner_)
        ancestor = o == pc;
    if (!pc->owner_ && !pc->parent() && !ancestor) {
        pc->owner_ = this;
        owned_.append(pc);
    }
    childeren.append(pc);
}

// Loading a tree sets ".I1" and ".F1" of every node's value key to "0". Within one load the writes
// of a key after its first change nothing, so each key is written once, in first-seen order, when
// the load ends, also when it ends with an error.
class TzarvoPageComponent::ZeroWrites {
public:
    ZeroWrites()
        : account(accountNr())
    {
    }
    ZeroWrites(const ZeroWrites&) = delete;
    ZeroWrites& operator=(const ZeroWrites&) = delete;
    ~ZeroWrites()
    {
        static const QString zero = QStringLiteral("0");
        const QString prefix = QString::number(account) + QLatin1Char('.');
        QString name;
        for (const QString& key : std::as_const(order)) {
            name.resize(0);
            name.append(prefix).append(key).append(QLatin1String(".I1"));
            SetStatusValue(name, zero);
            name[name.size() - 2] = u'F';
            SetStatusValue(name, zero);
        }
    }
    void add(const QString& key)
    {
        // A set of the keys seen, by open addressing over indexes into order.
        if (order.size() * 2 >= qsizetype(table.size())) {
            table.assign(table.empty() ? 256 : table.size() * 2, 0);
            for (qsizetype k = 0; k < order.size(); ++k)
                table[find(order[k], hashOf(order[k]))] = quint32(k + 1);
        }
        const quint64 h = hashOf(key);
        const size_t i = find(key, h);
        if (table[i] == 0) {
            order.append(key);
            table[i] = quint32(order.size());
        }
    }

private:
    static quint64 hashOf(const QString& key)
    {
        return TextHash(QByteArrayView(reinterpret_cast<const char*>(key.constData()), key.size() * 2));
    }
    // The slot holding key, or the empty slot where it belongs.
    size_t find(const QString& key, quint64 h) const
    {
        const size_t mask = table.size() - 1;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask)
            if (table[i] == 0 || order[table[i] - 1] == key)
                return i;
    }

    int account;
    QList<QString> order;
    std::vector<quint32> table;
};

void TzarvoPageComponent::Init()
{
    init(nullptr);
}

void TzarvoPageComponent::prefetchNode(const TzarvoPageComponent* n)
{
    if (!n)
        return;
    const char* p = reinterpret_cast<const char*>(n);
    for (size_t off = 0; off < sizeof(TzarvoPageComponent); off += 64)
        __builtin_prefetch(p + off);
}

void TzarvoPageComponent::InitTree()
{
    ZeroWrites zeros;
    struct Item {
        TzarvoPageComponent* node;
        qsizetype next;
    };
    std::vector<Item> stack {{this, 0}};
    while (!stack.empty()) {
        Item& top = stack.back();
        const QList<TzarvoPageComponent*>& kids = top.node->childeren;
        if (top.next < kids.size()) {
            // The nodes of a large tree are no longer in the cache: the ones a few places ahead
            // are fetched while this one is set up.
            if (top.next + kPrefetchAhead < kids.size())
                prefetchNode(kids[top.next + kPrefetchAhead]);
            TzarvoPageComponent* c = kids[top.next++];
            if (top.node->ownsChild(c))
                stack.push_back({c, 0});
            continue;
        }
        top.node->init(&zeros);
        stack.pop_back();
    }
}

void TzarvoPageComponent::init(ZeroWrites* zeros)
{
    linked = false;
    bgColorSet = fgColorSet = spColorSet = bgBarColorSet = fgBarColorSet = false;
    camIv = 0;
    pageIconColor = 0;
    topOfGroup = false;
    bottomOfGroup = false;
    inPhotoPage = false;
    // currentIValue := 0 and currentFValue := 0, both stored as "0".
    if (zeros) {
        if (statusgroup == QLatin1String("0"))
            zeros->add(valueKey());
        else
            zeros->add(statusgroup);
    } else {
        ZeroWrites one;
        one.add(valueKey());
    }
    if (cType == QLatin1String("camera")) {
        double ratio = 0;
        bool found = false;
        const QString size = GetExtraValue(extra, QStringLiteral("size"), &found);
        if (found) {
            const QStringList wh = SplitDelimited(QLatin1Char('x'), size);
            if (wh.size() >= 2) {
                const double w = ParseFloat(wh[0]);
                const double h = ParseFloat(wh[1]);
                if (w == 0 || h == 0)
                    ratio = 0;
                else if (w > 0)
                    ratio = h / w;
                else
                    ratio = 0.7;
            }
        }
        bool mobo = false;
        GetExtraValue(extra, QStringLiteral("MoboT24"), &mobo);
        if (mobo)
            camIv = 90;
        camFv = ratio;
    }
    fillColors();
    initVisEn();
}

void TzarvoPageComponent::fillColors()
{
    if (cType != kPage)
        return;
    bgImageID = -1;
    bgImageDisplayType = 0;
    int bg[4] = {255, 255, 255, 255};
    int fg[4] = {0, 0, 0, 255};
    int sp[4] = {255, 255, 255, 0};
    int bb[4] = {0, 0, 150, 255};
    int fb[4] = {0, 0, 0, 255};
    struct Group {
        const char* prefix;
        int* comp;
        bool* set;
    };
    const Group groups[] = {{"bgColor", bg, &bgColorSet}, {"fgColor", fg, &fgColorSet},
        {"spColor", sp, &spColorSet}, {"bgBarColor", bb, &bgBarColorSet}, {"fgBarColor", fb, &fgBarColorSet}};
    QStringList keep;
    forEachOption(extra, keep, [&](QStringView key, QStringView val) {
        if (key == u"indicolor") {
            pageIconColor = val == u"white" ? 1 : val == u"black" ? 2 : 0;
            return;
        }
        if (key == u"bgImageID") {
            bgImageID = StrToIntOrThrow(val);
            return;
        }
        if (key == u"bgImageDisplayType") {
            bgImageDisplayType = StrToIntOrThrow(val);
            return;
        }
        for (const Group& g : groups) {
            const qsizetype pl = qsizetype(qstrlen(g.prefix));
            if (key.size() != pl + 1 || !key.startsWith(QLatin1String(g.prefix)))
                continue;
            const int idx = QStringView(u"RGBA").indexOf(key.back());
            if (idx < 0)
                continue;
            g.comp[idx] = StrToIntOrThrow(val);
            *g.set = true;
        }
    });
    fgColor = 0xFF000000u;
    auto make = [](const int* c) { return MakeAlphaColor(c[0], c[1], c[2], c[3]); };
    if (bgColorSet)
        bgColor = make(bg);
    if (fgColorSet)
        fgColor = make(fg);
    if (spColorSet)
        spColor = make(sp);
    if (bgBarColorSet)
        bgBarColor = make(bb);
    if (fgBarColorSet)
        fgBarColor = make(fb);
}

void TzarvoPageComponent::initVisEn()
{
    en = 1;
    vis = 1;
    encid = 0;
    viscid = 0;
    enval = kConditionUnknown;
    visval = kConditionUnknown;
    // Every key holds "en" or "vis"; most option texts hold neither.
    auto mayHold = [](const QString& t) {
        const char16_t* p = reinterpret_cast<const char16_t*>(t.constData());
        const qsizetype n = t.size();
        for (qsizetype i = 0; i + 1 < n; ++i) {
            if (p[i] == u'e' && p[i + 1] == u'n')
                return true;
            if (p[i] == u'v' && p[i + 1] == u'i' && i + 2 < n && p[i + 2] == u's')
                return true;
        }
        return false;
    };
    const bool inRaw = mayHold(extraraw);
    const bool inExtra = mayHold(extra);
    if (!inRaw && !inExtra)
        return;
    // "en", "vis", "encid", "viscid" with the own lookup, the raw options first; the last match
    // of a text wins.
    QStringView values[4];
    bool found[4] = {false, false, false, false};
    QStringList keep;
    auto scan = [&](const QString& text, QStringView(&v)[4], bool(&f)[4]) {
        forEachOption(text, keep, [&](QStringView key, QStringView value) {
            int i = -1;
            switch (key.size()) {
            case 2:
                i = key == u"en" ? 0 : -1;
                break;
            case 3:
                i = key == u"vis" ? 1 : -1;
                break;
            case 5:
                i = key == u"encid" ? 2 : -1;
                break;
            case 6:
                i = key == u"viscid" ? 3 : -1;
                break;
            default:
                break;
            }
            if (i >= 0) {
                v[i] = value;
                f[i] = true;
            }
        });
    };
    if (inRaw)
        scan(extraraw, values, found);
    if (!(found[0] && found[1] && found[2] && found[3]) && inExtra) {
        QStringView fromExtra[4];
        bool foundExtra[4] = {false, false, false, false};
        scan(extra, fromExtra, foundExtra);
        for (int i = 0; i < 4; ++i)
            if (!found[i])
                values[i] = fromExtra[i];
    }
    if (!values[0].isEmpty())
        en = quint8(StrToIntOrThrow(values[0]));
    if (!values[1].isEmpty())
        vis = quint8(StrToIntOrThrow(values[1]));
    auto toId = [](QStringView s) -> quint64 {
        if (s.isEmpty() || s == u"-1")
            return 0;
        bool ok = false;
        const quint64 v = s.toULongLong(&ok, 10);
        return ok ? v : 0;
    };
    encid = toId(values[2]);
    viscid = toId(values[3]);
}

QString TzarvoPageComponent::getExtraValue(const QString& param, bool preferRaw) const
{
    QStringView result;
    bool found = false;
    QStringList keep;
    auto scan = [&](const QString& text) {
        forEachOption(text, keep, [&](QStringView key, QStringView value) {
            if (key == param) {
                result = value;
                found = true;
            }
        });
    };
    scan(preferRaw ? extraraw : extra);
    if (preferRaw && !found)
        scan(extra);
    return result.toString();
}

QString TzarvoPageComponent::getPIN() const
{
    if (cType != kPage)
        return QString();
    return GetExtraValue(extra, QStringLiteral("PIN"));
}

bool TzarvoPageComponent::isSpacer() const
{
    return cType == QLatin1String("time") && extra.contains(QLatin1String("spacer"), Qt::CaseInsensitive);
}

namespace {

// The cell types, "section" and "linkedpage": every type a tree repeats.
constexpr const char* kKnownTypes[] = {"emptystartup", "switch", "dimmer", "page", "subpage", "sendvalue",
    "tempc", "inten", "wind", "press", "humid", "tempcontrol", "rgb", "camera", "time", "freevalue",
    "freecontrol", "flextext", "iconrow", "text", "sonos", "rtc", "url", "graph", "groupheader", "albumcover",
    "staticimage", "weatherinfo", "ocppcharger", "pwrelement", "section", "linkedpage"};
constexpr int kCellTypeCount = 30;

struct KnownTypes {
    QString names[std::size(kKnownTypes)];
    QSet<QString> cells;
    // Indexes into names by length, for the lookup from bytes.
    QList<int> byLength[16];

    KnownTypes()
    {
        for (size_t i = 0; i < std::size(kKnownTypes); ++i) {
            names[i] = QString::fromLatin1(kKnownTypes[i]);
            if (i < kCellTypeCount)
                cells.insert(names[i]);
            byLength[std::strlen(kKnownTypes[i])].append(int(i));
        }
    }
};

const KnownTypes& knownTypes()
{
    static const KnownTypes k;
    return k;
}

} // namespace

bool TzarvoPageComponent::isCellType(const QString& t)
{
    return knownTypes().cells.contains(t);
}

QString TzarvoPageComponent::sharedTypeName(const QString& t)
{
    const KnownTypes& k = knownTypes();
    if (t.size() < qsizetype(std::size(k.byLength)))
        for (int i : k.byLength[t.size()])
            if (k.names[i] == t)
                return k.names[i];
    return t;
}

const QString* TzarvoPageComponent::knownTypeName(QByteArrayView t)
{
    const KnownTypes& k = knownTypes();
    if (t.size() >= qsizetype(std::size(k.byLength)))
        return nullptr;
    for (int i : k.byLength[t.size()])
        if (std::memcmp(kKnownTypes[i], t.data(), size_t(t.size())) == 0)
            return &k.names[i];
    return nullptr;
}

int TzarvoPageComponent::getNumberOfSections() const
{
    int n = 0;
    for (const TzarvoPageComponent* c : childeren)
        if (c && c->cType == kSection)
            ++n;
    return n;
}

TzarvoPageComponent* TzarvoPageComponent::getSection(int secnr) const
{
    if (secnr < 0)
        return nullptr;
    int n = 0;
    for (TzarvoPageComponent* c : childeren)
        if (c && c->cType == kSection && n++ == secnr)
            return c;
    return nullptr;
}

int TzarvoPageComponent::getNumberOfCells() const
{
    int n = 0;
    for (const TzarvoPageComponent* c : childeren)
        if (c && isCellType(c->cType))
            ++n;
    return n;
}

TzarvoPageComponent* TzarvoPageComponent::getCell(int cellnr) const
{
    if (cellnr < 0)
        return nullptr;
    int n = 0;
    for (TzarvoPageComponent* c : childeren)
        if (c && isCellType(c->cType) && n++ == cellnr)
            return c;
    return nullptr;
}

QList<TzarvoPageComponent*> TzarvoPageComponent::findPage(int pageNr, int curdep, int maxdep)
{
    QList<TzarvoPageComponent*> out;
    QList<const TzarvoPageComponent*> path;
    findPath(pageNr, curdep, maxdep, out, path);
    return out;
}

bool TzarvoPageComponent::findPath(int pageNr, int curdep, int maxdep, QList<TzarvoPageComponent*>& out,
    QList<const TzarvoPageComponent*>& path)
{
    if (cType != kPage)
        return false;
    if (value == QString::number(pageNr)) {
        out = {this};
        return true;
    }
    if (curdep >= maxdep || childeren.isEmpty())
        return false;
    TzarvoPageComponent* section = childeren.first();
    if (!mayEnter(this, section, path))
        return false;
    path.append(this);
    path.append(section);
    bool hit = false;
    for (TzarvoPageComponent* c : std::as_const(section->childeren)) {
        if (mayEnter(section, c, path) && c->findPath(pageNr, curdep + 1, maxdep, out, path)) {
            out.prepend(this);
            hit = true;
            break;
        }
    }
    path.removeLast();
    path.removeLast();
    return hit;
}

bool TzarvoPageComponent::conditionHolds(quint8 mode, quint8& cval, quint64 cid, int tag)
{
    if (mode == 0)
        return false;
    if (mode == 1)
        return true;
    if (cval == kConditionUnknown) {
        if (cid != 0)
            readValue(QString::number(cid), this, tag);
        cval = kConditionPending;
        return false;
    }
    if (cval == kConditionPending)
        return false;
    if (mode == 2 && cval == 0)
        return false;
    if (mode == 3 && cval != 0)
        return false;
    return true;
}

bool TzarvoPageComponent::isEnabled()
{
    return conditionHolds(en, enval, encid, kEnableTag);
}

bool TzarvoPageComponent::isVisible()
{
    return conditionHolds(vis, visval, viscid, kVisibleTag);
}

void TzarvoPageComponent::refreshVisEnStatus()
{
    if ((en == 2 || en == 3) && encid != 0)
        readValue(QString::number(encid), this, kEnableTag);
    if ((vis == 2 || vis == 3) && viscid != 0)
        readValue(QString::number(viscid), this, kVisibleTag);
}

void TzarvoPageComponent::setValue(const QString& svalue, const QString& EIS, int Tag)
{
    Q_UNUSED(EIS);
    if (Tag == kEnableTag) {
        enval = SafeStrToInt(svalue, 0) > 0 ? 1 : 0;
        return;
    }
    if (Tag == kVisibleTag) {
        const quint8 v = SafeStrToInt(svalue, 0) > 0 ? 1 : 0;
        const bool changed = v != visval;
        visval = v;
        if (changed && PageComponentHooks.resetVisiblePageComponents)
            PageComponentHooks.resetVisiblePageComponents();
        return;
    }
    const QString& t = cType;
    if (isOneOf(t, {"switch", "time"})) {
        setCurrentIValue(floorToInt(ParseFloat(svalue)));
    } else if (t == QLatin1String("dimmer")) {
        const double x = ParseFloat(svalue);
        setCurrentIValue(floorToInt(x));
        setCurrentFValue(x);
    } else if (isOneOf(t, {"tempc", "inten", "wind", "press", "humid", "freevalue"})) {
        setCurrentFValue(ParseFloat(svalue));
    } else if (isOneOf(t, {"flextext", "albumcover", "weatherinfo", "ocppcharger", "pwrelement"})) {
        setCurrentSValue(svalue);
    } else if (isOneOf(t, {"tempcontrol", "freecontrol"})) {
        if (Tag == 0)
            setCurrentFValue(ParseFloat(svalue));
        else if (Tag == 1)
            setCurrentFValue2(ParseFloat(svalue));
    } else if (t == QLatin1String("rgb")) {
        if (Tag == 0)
            setCurrentIValue(floorToInt(ParseFloat(svalue)));
        else if (Tag == 1)
            setCurrentIValue2(floorToInt(ParseFloat(svalue)));
        else if (Tag == 2)
            setCurrentIValue3(floorToInt(ParseFloat(svalue)));
    }
}

void TzarvoPageComponent::processStatusString(
    const QString& group, const QString& value, const QString& vtype, int d)
{
    Q_UNUSED(vtype);
    QList<const TzarvoPageComponent*> path;
    statusString(group, value, d, path);
}

void TzarvoPageComponent::statusString(
    const QString& group, const QString& val, int d, QList<const TzarvoPageComponent*>& path)
{
    if (cType == kPage || (cType == kSection && d > 0)) {
        path.append(this);
        const QList<TzarvoPageComponent*> kids = childeren;
        for (TzarvoPageComponent* c : kids)
            if (mayEnter(this, c, path))
                c->statusString(group, val, d - 1, path);
        path.removeLast();
    }
    if (group.isEmpty())
        return;
    if ((vis == 2 || vis == 3) && group == QString::number(viscid))
        setValue(val, QString(), kVisibleTag);
    if ((en == 2 || en == 3) && group == QString::number(encid))
        setValue(val, QString(), kEnableTag);
}

void TzarvoPageComponent::resetVisEnToAppOpen()
{
    QList<const TzarvoPageComponent*> path;
    resetVisEn(10, path);
}

void TzarvoPageComponent::resetVisEn(int depth, QList<const TzarvoPageComponent*>& path)
{
    if (vis != 0 && vis != 1)
        visval = kConditionUnknown;
    if (en != 0 && en != 1)
        enval = kConditionUnknown;
    if (depth <= 0)
        return;
    path.append(this);
    for (TzarvoPageComponent* c : std::as_const(childeren))
        if (mayEnter(this, c, path))
            c->resetVisEn(depth - 1, path);
    path.removeLast();
}

void TzarvoPageComponent::refreshValuesDept(int d)
{
    QList<const TzarvoPageComponent*> path;
    refreshValues(d, path);
}

void TzarvoPageComponent::refreshValues(int d, QList<const TzarvoPageComponent*>& path)
{
    refreshVisEnStatus();
    const QString& t = cType;
    const bool descend = t == kSection || ((t == kPage || t == kSubpage) && d > 0);
    if (descend) {
        const int cd = t == kSection ? d : d - 1;
        path.append(this);
        for (TzarvoPageComponent* c : std::as_const(childeren))
            if (mayEnter(this, c, path))
                c->refreshValues(cd, path);
        path.removeLast();
        return;
    }
    auto halfHourPassed = [this] {
        const double nowDays = DateTimeToDays(now());
        if (std::fabs(nowDays - currentFValue()) * 86400.0 <= 1800.0)
            return false;
        setCurrentFValue(nowDays);
        return true;
    };
    if (isOneOf(t,
            {"switch", "dimmer", "tempc", "inten", "wind", "press", "humid", "freevalue", "time", "flextext",
                "albumcover"})) {
        readValue(statusgroup, this, 0);
    } else if (t == QLatin1String("rtc")) {
        if (!value.isEmpty())
            readValue(QStringLiteral("rtc") + value, this, 0);
    } else if (t == QLatin1String("weatherinfo")) {
        if (halfHourPassed())
            readValue(statusgroup, this, 0);
    } else if (t == QLatin1String("ocppcharger")) {
        const int n = SafeStrToInt(statusgroup, 0);
        if (n > 0)
            readValue(
                QStringLiteral("cid") + QString::number((quint64(1) << 50) + quint64(n) * 100 + 99), this, 0);
    } else if (t == QLatin1String("pwrelement")) {
        if (halfHourPassed()) {
            const qint64 id = SafeStrToInt64(statusgroup, 0);
            if (id != 0) {
                if (PageComponentHooks.getPWRjson)
                    PageComponentHooks.getPWRjson(this, id);
            } else {
                readValue(QStringLiteral("cid844424930131972"), this, 0);
            }
        }
    } else if (isOneOf(t, {"tempcontrol", "freecontrol"})) {
        readValue(statusgroup, this, 0);
        bool found = false;
        const QString ct = GetExtraValue(extra, QStringLiteral("ct"), &found);
        if (found)
            readValue(ct, this, 1);
    } else if (t == QLatin1String("rgb")) {
        // Red, green and blue land in I1, I2 and I3, the slots the cells and icons read.
        static const char* const keys[3] = {"Rst", "Gst", "Bst"};
        for (int tag = 0; tag < 3; ++tag) {
            bool found = false;
            const QString id = GetExtraValue(extra, QLatin1String(keys[tag]), &found);
            if (found)
                readValue(id, this, tag);
        }
    }
}

void TzarvoPageComponent::setGrouping()
{
    QList<const TzarvoPageComponent*> path;
    grouping(path);
}

void TzarvoPageComponent::grouping(QList<const TzarvoPageComponent*>& path)
{
    path.append(this);
    for (TzarvoPageComponent* c : std::as_const(childeren)) {
        if (!c)
            continue;
        c->topOfGroup = c->inPhotoPage = c->bottomOfGroup = c->BottomShadowMargin = false;
        if (c->cType == kSection && mayEnter(this, c, path))
            c->grouping(path);
    }
    path.removeLast();
    const int design = PageComponentHooks.designType ? PageComponentHooks.designType() : 0;
    if (design != 1)
        return;
    QList<TzarvoPageComponent*> shown;
    for (TzarvoPageComponent* c : std::as_const(childeren))
        if (c && c->isVisible())
            shown.append(c);
    auto isPageLike = [](const TzarvoPageComponent* n) { return n->cType == kPage || n->cType == kSubpage; };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        TzarvoPageComponent* c = shown[i];
        TzarvoPageComponent* p = i > 0 ? shown[i - 1] : nullptr;
        TzarvoPageComponent* n = i + 1 < shown.size() ? shown[i + 1] : nullptr;
        if (isOneOf(c->cType, {"camera", "graph", "url"})) {
            c->topOfGroup = c->bottomOfGroup = c->BottomShadowMargin = true;
            if (p)
                p->bottomOfGroup = p->BottomShadowMargin = true;
            if (n)
                n->topOfGroup = true;
        } else if (isPageLike(c)) {
            c->topOfGroup = c->bottomOfGroup = c->BottomShadowMargin = true;
            if (p) {
                p->bottomOfGroup = true;
                if (!isPageLike(p))
                    p->BottomShadowMargin = true;
            }
            if (n) {
                n->topOfGroup = true;
                if (isPageLike(n))
                    c->BottomShadowMargin = false;
            }
        } else if (c->cType == QLatin1String("groupheader") || c->isSpacer()) {
            if (p)
                p->bottomOfGroup = p->BottomShadowMargin = true;
            if (n)
                n->topOfGroup = true;
        }
    }
    if (!shown.isEmpty()) {
        shown.first()->topOfGroup = true;
        shown.last()->bottomOfGroup = shown.last()->BottomShadowMargin = true;
    }
    for (TzarvoPageComponent* c : std::as_const(childeren))
        if (c && (c->cType == QLatin1String("groupheader") || c->isSpacer()))
            c->bottomOfGroup = c->topOfGroup = false;
}

// ---- components cache ----

namespace {

void writeNode(TValueWriter& w, const TzarvoPageComponent* n, QHash<const TzarvoPageComponent*, int>& done)
{
    const auto it = done.constFind(n);
    if (it != done.constEnd()) {
        w.WriteString(QString());
        w.WriteString(kLinkedPage);
        w.WriteInteger(it.value());
        return;
    }
    w.WriteString(n->Name);
    w.WriteString(n->cType);
    w.WriteString(n->statusgroup);
    w.WriteString(n->sendgroup);
    w.WriteString(n->value);
    w.WriteString(n->extra);
    w.WriteString(n->extraraw);
    w.WriteInteger(n->iex);
    done.insert(n, int(done.size()));
    w.WriteListBegin();
    for (const TzarvoPageComponent* c : n->childeren)
        if (c)
            writeNode(w, c, done);
    w.WriteListEnd();
}

} // namespace

QByteArray TzarvoPageComponent::SaveToBytes() const
{
    QByteArray out;
    TValueWriter w(out);
    w.WriteString(kVersionText + QStringLiteral(" 2"));
    QHash<const TzarvoPageComponent*, int> done;
    writeNode(w, this, done);
    return out;
}

bool TzarvoPageComponent::SaveToFile(const QString& fn) const
{
    return WriteTypedValueFile(fn, SaveToBytes());
}

class TzarvoComponentReader {
public:
    TzarvoComponentReader(const QByteArray& values)
        : r(values)
    {
    }

    void load(TzarvoPageComponent* root)
    {
        const QString first = r.ReadString();
        QString name = first;
        if (first.left(25) == kVersionText) {
            version = StrToIntOrThrow(first.mid(26));
            name = r.ReadString();
        }
        if (readRecord(root, name, 0))
            throw ZarvoReadError("Invalid component file: the root is a reference");
        root->init(&zeros);
    }

private:
    // Fills node from its record; a reference record answers the node it stands for.
    TzarvoPageComponent* readRecord(TzarvoPageComponent* node, const QString& name, int depth)
    {
        node->Name = name;
        const QString ct = type();
        if (ct == kLinkedPage) {
            const qint32 p = r.ReadInteger();
            if (p < 0 || p >= done.size())
                throw ZarvoReadError("Invalid component file: a reference points nowhere");
            return done[p];
        }
        node->cType = ct;
        node->statusgroup = text();
        node->sendgroup = text();
        node->value = text();
        node->extra = text();
        if (version >= 2) {
            node->extraraw = text();
            node->iex = r.ReadInteger();
        } else {
            node->extraraw.clear();
            node->iex = 0;
        }
        if (done.size() >= kMaxComponentNodes)
            throw ZarvoReadError("Invalid component file: too many nodes");
        done.append(node);
        r.ReadListBegin();
        while (!r.EndOfList()) {
            if (depth + 1 > kMaxComponentDepth)
                throw ZarvoReadError("Invalid component file: nested too deep");
            auto* child = new TzarvoPageComponent(node);
            const QString childName = text();
            if (TzarvoPageComponent* ref = readRecord(child, childName, depth + 1)) {
                node->childeren.append(ref);
                delete child;
            } else {
                node->childeren.append(child);
            }
        }
        r.ReadListEnd();
        node->init(&zeros);
        return nullptr;
    }

    static TTextPool::Encoding encodingOf(TValueType t)
    {
        switch (t) {
        case TValueType::Utf8String:
            return TTextPool::Encoding::Utf8;
        case TValueType::WString:
            return TTextPool::Encoding::Utf16LE;
        default:
            return TTextPool::Encoding::Latin1;
        }
    }

    QString text()
    {
        const TValueReader::StringBytes s = r.ReadStringBytes();
        return pool.text(s.bytes, encodingOf(s.type));
    }

    QString type()
    {
        const TValueReader::StringBytes s = r.ReadStringBytes();
        // The known types are ASCII: the same bytes in either single-byte type.
        if (s.type != TValueType::WString)
            if (const QString* known = TzarvoPageComponent::knownTypeName(s.bytes))
                return *known;
        return TzarvoPageComponent::sharedTypeName(pool.text(s.bytes, encodingOf(s.type)));
    }

    TValueReader r;
    TTextPool pool;
    int version = 1;
    QList<TzarvoPageComponent*> done;
    TzarvoPageComponent::ZeroWrites zeros;
};

void TzarvoPageComponent::LoadFromBytes(const QByteArray& values)
{
    TzarvoComponentReader reader(values);
    reader.load(this);
}

bool TzarvoPageComponent::LoadFromFile(const QString& fn, QString* error)
{
    return LoadTypedValueFile(fn, error, [this](const QByteArray& v) { LoadFromBytes(v); });
}
