/*
 * Gives the nodes of a configuration tree their behaviour, while the shared tree object holds
 * their texts, child slots and optional extras. After loading, InitTree turns option texts into
 * colours and condition modes; a refresh then asks the binding for values, and the answers arrive
 * in setValue, which puts them in the status store or in the node's condition bytes. Status
 * strings reach the conditions by a walk of their own. isVisible and isEnabled judge those bytes,
 * and setGrouping relies on isVisible to mark where groups of cells start and end. Walks that
 * follow referenced children carry the path of nodes above them, to stop at cycles.
 */
#include "model/pagecomponent.h"

#include "base/clock.h"
#include "base/colors.h"
#include "base/text.h"
#include "base/typedvalue.h"
#include "base/valuestore.h"
#include "model/componenttree.h"
#include "model/nodebinding.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

// What the condition options of a node set.
struct TzarvoConditions {
    // Modes as conditionHolds reads them: 0 fails, 1 holds, 2 holds for a nonzero value and 3 for
    // a zero one. The default of 1 makes a node without options shown and enabled.
    quint8 en = 1;
    quint8 vis = 1;
    // The ids name the values that modes above 1 depend on; 0 stands for no id.
    quint64 encid = 0;
    quint64 viscid = 0;
};

namespace {

using Tree = TzarvoComponentTree;

int accountNr(const Tree* tree)
{
    const IzarvoNodeBinding* b = tree->binding();
    return b ? b->accountNr() : 0;
}

QDateTime now()
{
    return QDateTime::fromMSecsSinceEpoch(Clock().wallMs());
}

// Rounds down and clamps to the int range, because converting a double outside that range to int
// is undefined in C++. NaN is caught first: it fails both range tests and would reach the
// conversion. So 2.9 gives 2, -0.5 gives -1 and 1e20 gives the largest int.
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
template <typename F> void forEachOption(QStringView text, QStringList& keep, F&& f)
{
    if (text.size() < 2 || !text.contains(u'='))
        return;
    if (!text.contains(u'"')) {
        // Without quotes the delimited-text rule is a plain split; no list is built.
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype start = 0; start <= n;) {
            qsizetype end = start;
            qsizetype eq = -1;
            qsizetype eq2 = -1;
            for (; end < n && p[end] != u','; ++end)
                if (p[end] == u'=') {
                    // The first "=" ends the key and the second ends the value; later ones are
                    // ignored. From "a=1,b,c=2=3" the callback gets (a, 1) and (c, 2), while "b"
                    // is skipped for its length.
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
    SplitDelimited(QLatin1Char(','), text.toString(), parts);
    QStringList pieces;
    for (const QString& part : std::as_const(parts)) {
        if (part.size() <= 1)
            continue;
        SplitDelimited(QLatin1Char('='), part, pieces);
        if (pieces.size() < 2)
            continue;
        // The next round overwrites pieces, so both strings are parked in keep. Views handed out
        // earlier survive the growth of the list, since it moves the string objects and not their
        // characters.
        keep.append(pieces[0]);
        keep.append(pieces[1]);
        f(QStringView(keep[keep.size() - 2]), QStringView(keep.last()));
    }
}

// A walk follows a referenced child only when that child is not already on the walk's path, so
// a cache file whose references form a cycle cannot make a walk run forever.
bool mayEnter(const TzarvoPageComponent* child, bool owned, const QList<const TzarvoPageComponent*>& path)
{
    // Only references are looked up in the path; an owned child is entered without the search.
    return child && (owned || !path.contains(child));
}

// An option that must be an integer: plain digits, the usual case, read in line; anything else
// by the general rule, which throws for what is no integer.
qint32 optionInt(QStringView v)
{
    const char16_t* p = v.utf16();
    const qsizetype n = v.size();
    const qsizetype from = n > 0 && p[0] == u'-' ? 1 : 0;
    // Nine digits are at most 999999999, which fits 32 bits, so the loop needs no overflow test. A
    // lone "-", a tenth digit or a stray character as in "12a" ends up in the general rule below.
    if (n - from >= 1 && n - from <= 9) {
        qint32 r = 0;
        qsizetype i = from;
        for (; i < n && p[i] >= u'0' && p[i] <= u'9'; ++i)
            r = r * 10 + (p[i] - u'0');
        if (i == n)
            return from ? -r : r;
    }
    return StrToIntOrThrow(v);
}

// Whether v is the ASCII text s, compared in line (option keys are compared by the thousand).
template <size_t N> bool isAscii(QStringView v, const char (&s)[N])
{
    // N counts the terminating zero of the literal, hence N - 1 characters to compare.
    if (v.size() != qsizetype(N - 1))
        return false;
    for (size_t i = 0; i + 1 < N; ++i)
        if (v[qsizetype(i)].unicode() != char16_t(s[i]))
            return false;
    return true;
}

// 0 to 3 for the condition keys "en", "vis", "encid", "viscid" (case-sensitive), else -1.
int conditionKey(QStringView key)
{
    return isAscii(key, "en")    ? 0
        : isAscii(key, "vis")    ? 1
        : isAscii(key, "encid")  ? 2
        : isAscii(key, "viscid") ? 3
                                 : -1;
}

// The colour group a page colour key sets (background, text, separator, bar background, bar
// text) and its component (R, G, B, A), or -1.
std::pair<int, int> colorKey(QStringView key)
{
    // A key is a prefix of 7 or 10 characters and one component letter, so other lengths are
    // turned away before any text is compared. "bgColorR" gives {0, 0} and "fgBarColorA" gives {4,
    // 3}. The group number also serves fillColors as an array index and as a bit number.
    const qsizetype n = key.size();
    if (n != 8 && n != 11)
        return {-1, -1};
    const int component = QStringView(u"RGBA").indexOf(key.back());
    if (component < 0)
        return {-1, -1};
    const QStringView prefix = key.first(n - 1);
    const int group = n == 8 ? (isAscii(prefix, "bgColor") ? 0
                              : isAscii(prefix, "fgColor") ? 1
                              : isAscii(prefix, "spColor") ? 2
                                                           : -1)
                             : (isAscii(prefix, "bgBarColor")        ? 3
                                     : isAscii(prefix, "fgBarColor") ? 4
                                                                     : -1);
    return {group, group < 0 ? -1 : component};
}

// The condition settings of a node: "en", "vis", "encid" and "viscid" with the own lookup, the
// raw options first; the last match of a text wins. Throws for a mode that is no integer.
TzarvoConditions readConditions(QStringView raw, QStringView options)
{
    // Raw options win key by key, not as a whole text. With raw "en=2,encid=77" and options
    // "en=1,vis=3,viscid=9" the result is en 2 and encid 77 from the first, vis 3 and viscid 9
    // from the second.
    QStringView values[4];
    bool found[4] = {false, false, false, false};
    QStringList keep;
    auto scan = [&](QStringView text, QStringView(&v)[4], bool(&f)[4]) {
        forEachOption(text, keep, [&](QStringView key, QStringView value) {
            const int i = conditionKey(key);
            if (i >= 0) {
                v[i] = value;
                f[i] = true;
            }
        });
    };
    scan(raw, values, found);
    // The second text is scanned just when the first left a key open. A key that is present with
    // an empty value counts as found, so it hides the one in options and leaves the default.
    if (!(found[0] && found[1] && found[2] && found[3])) {
        QStringView fromOptions[4];
        bool foundInOptions[4] = {false, false, false, false};
        scan(options, fromOptions, foundInOptions);
        for (int i = 0; i < 4; ++i)
            if (!found[i])
                values[i] = fromOptions[i];
    }
    TzarvoConditions c;
    if (!values[0].isEmpty())
        c.en = quint8(optionInt(values[0]));
    if (!values[1].isEmpty())
        c.vis = quint8(optionInt(values[1]));
    auto toId = [](QStringView s) -> quint64 {
        // An empty text and "-1" both mean that there is no id.
        if (s.isEmpty() || s == u"-1")
            return 0;
        // Plain digits, the usual case, in line; up to 19 of them cannot overflow.
        if (s.size() <= 19) {
            quint64 v = 0;
            qsizetype k = 0;
            for (; k < s.size() && s[k] >= u'0' && s[k] <= u'9'; ++k)
                v = v * 10 + (s[k].unicode() - u'0');
            if (k == s.size())
                return v;
        }
        // An id that is no valid number becomes 0 here, whereas a bad mode throws from optionInt.
        bool ok = false;
        const quint64 v = s.toULongLong(&ok, 10);
        return ok ? v : 0;
    };
    c.encid = toId(values[2]);
    c.viscid = toId(values[3]);
    return c;
}

} // namespace

// Conditions by the pair of option texts they were read from (raw << 32 | options): open
// addressing over a table at most half full.
class TzarvoConditionMemo {
public:
    // Room for about one pair of texts in eight nodes without growing.
    explicit TzarvoConditionMemo(quint32 nodes)
        : slots_(std::bit_ceil(std::max<size_t>(256, nodes / 4)), 0)
    {
        // Half the slots is the number of entries at which add doubles the table, so the entries
        // need not move before that. For 10000 nodes, 2500 is rounded up to 4096 slots with room
        // for 2048 entries.
        entries_.reserve(slots_.size() / 2);
    }
    // The result points into entries_ and is good until the next add, which may move them;
    // initVisEn copies it at once. The search ends because a table at most half full has an empty
    // slot on any probe path.
    const TzarvoConditions* find(quint64 key) const
    {
        for (size_t i = slotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
            const quint32 e = slots_[i];
            if (e == 0)
                return nullptr;
            if (entries_[e - 1].key == key)
                return &entries_[e - 1].conditions;
        }
    }
    void add(quint64 key, const TzarvoConditions& c)
    {
        // Checked before the entry goes in, to keep the table at most half full: with 256 slots
        // the 128th entry fits and the 129th doubles the table to 512. Duplicates are not looked
        // for, so a caller must try find first.
        if ((entries_.size() + 1) * 2 > slots_.size())
            rehash(slots_.size() * 2);
        entries_.push_back({key, c});
        place(key, quint32(entries_.size()));
    }

private:
    struct Entry {
        quint64 key;
        TzarvoConditions conditions;
    };
    size_t slotOf(quint64 key) const
    {
        // The raw text's number sits in the upper half of the key and affects only bits 32 and up
        // of the product. Taking the low bits would put all pairs with the same options text in
        // one slot, hence the shift. The mask works as a modulo because the slot count is a power
        // of two.
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    void place(quint64 key, quint32 e)
    {
        size_t i = slotOf(key);
        while (slots_[i] != 0)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = e;
    }
    void rehash(size_t size)
    {
        // Only the slot table is rebuilt; entries keep their positions, so the numbers stored in
        // the slots stay the same and just move to new places.
        slots_.assign(size, 0);
        for (size_t e = 0; e < entries_.size(); ++e)
            place(entries_[e].key, quint32(e + 1));
    }
    std::vector<Entry> entries_;
    // Holds positions in entries_ plus one, which leaves 0 free to mark an empty slot.
    std::vector<quint32> slots_;
};

// Counts days from 30 December 1899 with the time of day as the fraction: noon on 1 January 1900
// is 2.5. Date and time are taken as t shows them, without a change of time zone.
double DateTimeToDays(const QDateTime& t)
{
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

// Makes a root: it creates the tree it belongs to and takes index 0. The kOwnsTree flag makes the
// destructor delete that tree, so the nodes in it must not be used after the root is gone.
TzarvoPageComponent::TzarvoPageComponent(IzarvoNodeBinding* binding)
    : tree_(new TzarvoComponentTree(this, binding))
    , index_(0)
    , type_(Tree::kOtherType)
    , flags_(kOwnsTree)
{
}

// A node inside an existing tree; without kOwnsTree its destructor leaves the tree alone.
TzarvoPageComponent::TzarvoPageComponent(TzarvoComponentTree* tree, quint32 index)
    : tree_(tree)
    , index_(index)
    , type_(Tree::kOtherType)
{
}

TzarvoPageComponent::~TzarvoPageComponent()
{
    if (flags_ & kOwnsTree)
        delete tree_;
}

// ---- texts ----

QStringView TzarvoPageComponent::view(Text t) const
{
    return tree_->view(text_[t]);
}

void TzarvoPageComponent::setText(Text t, const QString& v)
{
    // The type is kept twice, as a number for fast tests and as a text, and both must change
    // together. A known type takes the text the tree already has for it; an unknown one becomes
    // kOtherType and keeps its own text.
    if (t == kType) {
        type_ = Tree::knownTypeOf(QStringView(v));
        text_[kType] = type_ != Tree::kOtherType ? Tree::textOfKnownType(type_) : tree_->addText(v);
        return;
    }
    text_[t] = tree_->addText(v);
}

QString TzarvoPageComponent::name() const
{
    return tree_->text(text_[kName]);
}
QString TzarvoPageComponent::componentType() const
{
    return tree_->text(text_[kType]);
}
QString TzarvoPageComponent::statusGroup() const
{
    return tree_->text(text_[kStatusGroup]);
}
QString TzarvoPageComponent::sendGroup() const
{
    return tree_->text(text_[kSendGroup]);
}
QString TzarvoPageComponent::nodeValue() const
{
    return tree_->text(text_[kValue]);
}
QString TzarvoPageComponent::options() const
{
    return tree_->text(text_[kExtra]);
}
QString TzarvoPageComponent::rawOptions() const
{
    return tree_->text(text_[kExtraRaw]);
}
void TzarvoPageComponent::setName(const QString& t)
{
    setText(kName, t);
}
void TzarvoPageComponent::setComponentType(const QString& t)
{
    setText(kType, t);
}
void TzarvoPageComponent::setStatusGroup(const QString& t)
{
    setText(kStatusGroup, t);
}
void TzarvoPageComponent::setSendGroup(const QString& t)
{
    setText(kSendGroup, t);
}
void TzarvoPageComponent::setNodeValue(const QString& t)
{
    setText(kValue, t);
}
void TzarvoPageComponent::setOptions(const QString& t)
{
    setText(kExtra, t);
}
void TzarvoPageComponent::setRawOptions(const QString& t)
{
    setText(kExtraRaw, t);
}

// ---- extras ----

template <typename T> T TzarvoPageComponent::extra(T TzarvoNodeExt::*field) const
{
    // Most getters below come through here: a node without an extras record answers with 0 or an
    // empty string, and asking does not create the record.
    const TzarvoNodeExt* e = tree_->extOf(this);
    return e ? e->*field : T();
}

bool TzarvoPageComponent::colorGiven(int which) const
{
    // One bit for each colour group, which tells a colour set by an option from one that merely
    // has a value.
    return extra(&TzarvoNodeExt::colorSet) & (1 << which);
}

TAlphaColor TzarvoPageComponent::color(int which) const
{
    const TzarvoNodeExt* e = tree_->extOf(this);
    return e ? e->colors[which] : 0;
}

int TzarvoPageComponent::backgroundImageId() const
{
    return extra(&TzarvoNodeExt::bgImageID);
}
int TzarvoPageComponent::backgroundImageMode() const
{
    return extra(&TzarvoNodeExt::bgImageDisplayType);
}
int TzarvoPageComponent::pageIconColor() const
{
    return extra(&TzarvoNodeExt::pageIconColor);
}
double TzarvoPageComponent::cameraAspect() const
{
    return extra(&TzarvoNodeExt::camFv);
}
int TzarvoPageComponent::cameraRotation() const
{
    return extra(&TzarvoNodeExt::camIv);
}
quint64 TzarvoPageComponent::enableConditionId() const
{
    return extra(&TzarvoNodeExt::encid);
}
quint64 TzarvoPageComponent::visibilityConditionId() const
{
    return extra(&TzarvoNodeExt::viscid);
}
QString TzarvoPageComponent::sValue1() const
{
    return extra(&TzarvoNodeExt::sValue1);
}
void TzarvoPageComponent::setSValue1(const QString& v)
{
    // Storing an empty text in a node without extras would create a record that says nothing new.
    if (v.isEmpty() && !ext_)
        return;
    tree_->ext(this).sValue1 = v;
}

// ---- children ----

template <typename F> void TzarvoPageComponent::forEachChild(F&& f) const
{
    // A slot packs the child's pointer and the kReference bit into one number, so f gets the node
    // and whether this parent owns it.
    for (quint32 i = 0; i < kidCount_; ++i) {
        const quintptr s = tree_->slot(kids_ + i);
        f(Tree::nodeOf(s), !(s & Tree::kReference));
    }
}

TzarvoPageComponent* TzarvoPageComponent::child(int i) const
{
    if (i < 0 || quint32(i) >= kidCount_)
        return nullptr;
    return Tree::nodeOf(tree_->slot(kids_ + quint32(i)));
}

QList<TzarvoPageComponent*> TzarvoPageComponent::children() const
{
    QList<TzarvoPageComponent*> out;
    out.reserve(kidCount_);
    forEachChild([&](TzarvoPageComponent* c, bool) { out.append(c); });
    return out;
}

// The new node gets its texts before it is linked in as an owned child. Its options are merely
// stored here; colours and conditions follow from Init or InitTree.
TzarvoPageComponent* TzarvoPageComponent::addChild(const TzarvoNodeTexts& t)
{
    TzarvoPageComponent* n = tree_->newNode();
    n->setText(kType, t.type);
    n->setText(kName, t.name);
    n->setText(kStatusGroup, t.statusGroup);
    n->setText(kSendGroup, t.sendGroup);
    n->setText(kValue, t.value);
    n->setText(kExtra, t.options);
    n->setText(kExtraRaw, t.rawOptions);
    n->iex_ = t.iex;
    tree_->appendChild(this, n, true);
    return n;
}

void TzarvoPageComponent::addChildComponent(TzarvoPageComponent* pc)
{
    // A reference is accepted just within the same tree; null and nodes of another tree are
    // ignored. The false below marks the slot as a reference, which keeps walks over owned
    // children from visiting the node twice.
    if (!pc || pc->tree_ != tree_)
        return;
    tree_->appendChild(this, pc, false);
}

bool TzarvoPageComponent::ownsChild(const TzarvoPageComponent* pc) const
{
    bool owns = false;
    forEachChild([&](const TzarvoPageComponent* c, bool owned) { owns |= owned && c == pc; });
    return owns;
}

// ---- current values ----

QString TzarvoPageComponent::valueKey() const
{
    // A status group of "0" sends the lookup to the "RSt" option, whose value then names the
    // stored values.
    if (view(kStatusGroup) == QLatin1String("0"))
        return getExtraValue(QStringLiteral("RSt"));
    return statusGroup();
}

// Builds the store key from account, value key and slot: account 7, group "1/2/3" and ".I1" give
// "7.1/2/3.I1". Nodes with the same account and value key therefore share their current values,
// and the setters below change them for all of these nodes.
QString TzarvoPageComponent::statusName(const char* suffix) const
{
    return QString::number(accountNr(tree_)) + QLatin1Char('.') + valueKey() + QLatin1String(suffix);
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

// ---- set-up after loading ----

void TzarvoPageComponent::Init()
{
    init(nullptr);
}

void TzarvoPageComponent::init(TzarvoConditionMemo* memo)
{
    // Clears just these bits. kOwnsTree lives in the same byte and must survive, or the destructor
    // would not delete the tree.
    flags_ &= quint8(~(kTop | kBottom | kInPhotoPage));
    // Set back by hand because init can run again on the same node: fillColors adds to colorSet
    // and starts from the icon colour already there.
    if (ext_) {
        TzarvoNodeExt& e = tree_->ext(this);
        e.colorSet = 0;
        e.camIv = 0;
        e.pageIconColor = 0;
    }
    if (type_ == Tree::kCamera) {
        const QString extra = options();
        double ratio = 0;
        bool found = false;
        const QString size = GetExtraValue(extra, QStringLiteral("size"), &found);
        if (found) {
            const QStringList wh = SplitDelimited(QLatin1Char('x'), size);
            if (wh.size() >= 2) {
                const double w = ParseFloat(wh[0]);
                const double h = ParseFloat(wh[1]);
                // The aspect is height over width, so "640x480" gives 0.75. A zero on either side
                // means no aspect, and a negative width falls back to 0.7.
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
        // A record is created only when there is something to keep. One that already exists is
        // written in any case, so that an aspect from an earlier run does not outlive its option.
        if (ratio != 0 || mobo || ext_) {
            TzarvoNodeExt& e = tree_->ext(this);
            if (mobo)
                e.camIv = 90;
            e.camFv = ratio;
        }
    }
    fillColors();
    initVisEn(memo);
}

void TzarvoPageComponent::InitTree()
{
    // The same option texts stand on many nodes: their conditions are read once per pair of texts.
    TzarvoConditionMemo memo(tree_->nodeCount());
    // Arena order: no node depends on another here.
    if (index_ == 0) {
        // Called on the root, this goes through the tree's own node list instead of following
        // child slots; the root is then set up by a separate call.
        tree_->forEachNode([&memo](TzarvoPageComponent* n) { n->init(&memo); });
        init(&memo);
    } else {
        // Below the root an explicit stack replaces recursion. Only owned children are pushed, so
        // a node that is merely referenced from here is left out.
        std::vector<TzarvoPageComponent*> todo {this};
        while (!todo.empty()) {
            TzarvoPageComponent* n = todo.back();
            todo.pop_back();
            n->forEachChild([&](TzarvoPageComponent* c, bool owned) {
                if (owned)
                    todo.push_back(c);
            });
            n->init(&memo);
        }
    }
    // A loaded tree starts from the first integer and float current values at 0 for every value
    // key of the account: a missing value reads as 0, so one pass over the store does it.
    ClearStatusValues(accountNr(tree_), {".I1", ".F1"});
}

void TzarvoPageComponent::fillColors()
{
    if (type_ != Tree::kPage)
        return;
    // Asking for the record creates it, so every page that is initialised has one, with or without
    // colour options.
    TzarvoNodeExt& e = tree_->ext(this);
    // Components an option leaves out come from here: "bgColorR=10" alone gives 10, 255, 255, 255.
    // The rows follow the group numbers of colorKey, the columns R, G, B, A.
    int comps[5][4]
        = {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 0}, {0, 0, 150, 255}, {0, 0, 0, 255}};
    quint8 set = 0;
    int bgImageID = -1;
    int bgImageDisplayType = 0;
    int iconColor = e.pageIconColor;
    QStringList keep;
    forEachOption(view(kExtra), keep, [&](QStringView key, QStringView val) {
        if (isAscii(key, "indicolor")) {
            iconColor = isAscii(val, "white") ? 1 : isAscii(val, "black") ? 2 : 0;
            return;
        }
        if (isAscii(key, "bgImageID")) {
            bgImageID = optionInt(val);
            return;
        }
        if (isAscii(key, "bgImageDisplayType")) {
            bgImageDisplayType = optionInt(val);
            return;
        }
        const auto [group, component] = colorKey(key);
        if (group >= 0) {
            comps[group][component] = optionInt(val);
            set |= quint8(1 << group);
        }
    });
    // Stored after the whole text is read, so a value that makes optionInt throw leaves the record
    // unchanged.
    e.bgImageID = bgImageID;
    e.bgImageDisplayType = bgImageDisplayType;
    e.pageIconColor = quint8(iconColor);
    e.colorSet |= set;
    // The foreground gets a colour even when no option names it, and its bit in colorSet stays
    // clear. This has to come before the loop, which overwrites it with a given colour.
    e.colors[kFg] = 0xFF000000u;
    for (int g = 0; g < 5; ++g)
        if (set & (1 << g))
            e.colors[g] = MakeAlphaColor(comps[g][0], comps[g][1], comps[g][2], comps[g][3]);
}

void TzarvoPageComponent::initVisEn()
{
    initVisEn(nullptr);
}

void TzarvoPageComponent::initVisEn(TzarvoConditionMemo* memo)
{
    // Defaults go in before the options are read: if a bad mode throws below, the node stays shown
    // and enabled. Both answers become unknown, so the next question about a conditional node asks
    // for its value again.
    en_ = 1;
    vis_ = 1;
    enval_ = kConditionUnknown;
    visval_ = kConditionUnknown;
    if (ext_) {
        TzarvoNodeExt& e = tree_->ext(this);
        e.encid = 0;
        e.viscid = 0;
    }
    // Only texts that may hold a key are read; most hold none.
    const quint32 raw = tree_->mayHoldCondition(text_[kExtraRaw]) ? text_[kExtraRaw] : 0;
    // A text that can't hold a key is replaced by 0 in the memo key as well, so nodes that differ
    // just in such texts share one entry. Raw text 5 with options text 9 gives the key 5 * 2^32 +
    // 9.
    const quint32 options = tree_->mayHoldCondition(text_[kExtra]) ? text_[kExtra] : 0;
    TzarvoConditions c;
    if (raw || options) {
        const quint64 key = (quint64(raw) << 32) | options;
        const TzarvoConditions* known = memo ? memo->find(key) : nullptr;
        if (known) {
            c = *known;
        } else {
            c = readConditions(raw ? view(kExtraRaw) : QStringView(), options ? view(kExtra) : QStringView());
            if (memo)
                memo->add(key, c);
        }
    }
    en_ = c.en;
    vis_ = c.vis;
    // The modes sit in the node itself; an extras record is needed just for an id.
    if (c.encid || c.viscid) {
        TzarvoNodeExt& e = tree_->ext(this);
        e.encid = c.encid;
        e.viscid = c.viscid;
    }
}

// ---- options ----

QString TzarvoPageComponent::getExtraValue(const QString& param, bool preferRaw) const
{
    QStringView result;
    bool found = false;
    // Must live until toString below, because for quoted texts the result is a view into these
    // strings.
    QStringList keep;
    auto scan = [&](QStringView text) {
        forEachOption(text, keep, [&](QStringView key, QStringView value) {
            if (key == param) {
                result = value;
                found = true;
            }
        });
    };
    // Keys are compared with case, and the last match in a text wins. The fallback to the plain
    // options depends on found and not on the value, so a raw key with an empty value still blocks
    // it.
    scan(view(preferRaw ? kExtraRaw : kExtra));
    if (preferRaw && !found)
        scan(view(kExtra));
    return result.toString();
}

QString TzarvoPageComponent::getPIN() const
{
    if (type_ != Tree::kPage)
        return QString();
    return GetExtraValue(options(), QStringLiteral("PIN"));
}

bool TzarvoPageComponent::isSpacer() const
{
    // Looks for the word anywhere in the options text, in any case; it need not be a key or a
    // value of its own.
    return type_ == Tree::kTime && view(kExtra).contains(QLatin1String("spacer"), Qt::CaseInsensitive);
}

bool TzarvoPageComponent::isCellType(const QString& t)
{
    // Relies on the order of the type numbers: cell types come before kCellTypeCount, so a type
    // added to the tree's list is a cell or not by its position alone.
    return Tree::knownTypeOf(QStringView(t)) < Tree::kCellTypeCount;
}

bool TzarvoPageComponent::isCell() const
{
    return type_ < Tree::kCellTypeCount;
}

// ---- sections and cells ----

int TzarvoPageComponent::getNumberOfSections() const
{
    int n = 0;
    forEachChild([&](const TzarvoPageComponent* c, bool) { n += c->type_ == Tree::kSection; });
    return n;
}

TzarvoPageComponent* TzarvoPageComponent::getSection(int secnr) const
{
    if (secnr < 0)
        return nullptr;
    int n = 0;
    for (quint32 i = 0; i < kidCount_; ++i) {
        TzarvoPageComponent* c = Tree::nodeOf(tree_->slot(kids_ + i));
        // The counter moves on sections alone, thanks to the short-circuit, so secnr is not a
        // child index: among a header and two sections, number 1 is the third child. getCell
        // counts cells in the same way.
        if (c->type_ == Tree::kSection && n++ == secnr)
            return c;
    }
    return nullptr;
}

int TzarvoPageComponent::getNumberOfCells() const
{
    int n = 0;
    forEachChild([&](const TzarvoPageComponent* c, bool) { n += c->isCell(); });
    return n;
}

TzarvoPageComponent* TzarvoPageComponent::getCell(int cellnr) const
{
    if (cellnr < 0)
        return nullptr;
    int n = 0;
    for (quint32 i = 0; i < kidCount_; ++i) {
        TzarvoPageComponent* c = Tree::nodeOf(tree_->slot(kids_ + i));
        if (c->isCell() && n++ == cellnr)
            return c;
    }
    return nullptr;
}

// Returns the pages from this one down to the match, both included and without the sections
// between them; the list is empty when nothing matches.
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
    if (type_ != Tree::kPage)
        return false;
    char digits[16];
    // The number is compared as text, so a page whose value is "07" is not found as 7. Formatting
    // into a local buffer saves a string for each page visited.
    const int len = std::snprintf(digits, sizeof digits, "%d", pageNr);
    if (view(kValue) == QLatin1String(digits, len)) {
        out = {this};
        return true;
    }
    // Below a page just its first child is searched, as the section that holds the next pages. A
    // page at maxdep can still match, but nothing under it is looked at.
    if (curdep >= maxdep || kidCount_ == 0)
        return false;
    const quintptr first = tree_->slot(kids_);
    TzarvoPageComponent* section = Tree::nodeOf(first);
    if (!mayEnter(section, !(first & Tree::kReference), path))
        return false;
    path.append(this);
    path.append(section);
    bool hit = false;
    for (quint32 i = 0; i < section->kidCount_ && !hit; ++i) {
        const quintptr s = tree_->slot(section->kids_ + i);
        TzarvoPageComponent* c = Tree::nodeOf(s);
        if (mayEnter(c, !(s & Tree::kReference), path)
            && c->findPath(pageNr, curdep + 1, maxdep, out, path)) {
            // The match starts the list and each page above it goes in front on the way back: [9],
            // then [4, 9], then [1, 4, 9].
            out.prepend(this);
            hit = true;
        }
    }
    // Two entries went in, so two come out, on a hit as well as on a miss.
    path.removeLast();
    path.removeLast();
    return hit;
}

// ---- values and conditions ----

QObject* TzarvoPageComponent::senderObject() const
{
    return tree_->token();
}

quint64 TzarvoPageComponent::senderId() const
{
    // Generation in the upper half and index in the lower: generation 3 and index 5 give 3 * 2^32
    // + 5. A request carries this number and not a pointer to the node.
    return (quint64(tree_->generation()) << 32) | index_;
}

IzarvoNodeBinding* TzarvoPageComponent::binding() const
{
    return tree_->binding();
}

void TzarvoPageComponent::readValue(const QString& id, int tag)
{
    if (IzarvoNodeBinding* b = binding())
        b->getValueForGroup(id, senderObject(), senderId(), tag);
}

void TzarvoPageComponent::readEnergyJson(qint64 id)
{
    if (IzarvoNodeBinding* b = binding())
        b->getPWRjson(senderObject(), senderId(), id);
}

// Judges a condition from its mode and the stored answer. The first call on an unknown answer
// sends the read and returns false, later calls return false without asking again, and once
// setValue has stored 0 or 1 the mode decides. So asking whether a node is visible can start a
// request, and a conditional node counts as hidden until the reply is in.
bool TzarvoPageComponent::conditionHolds(quint8 mode, quint8& cval, quint64 cid, int tag)
{
    if (mode == 0)
        return false;
    if (mode == 1)
        return true;
    if (cval == kConditionUnknown) {
        if (cid != 0)
            readValue(QString::number(cid), tag);
        cval = kConditionPending;
        return false;
    }
    // Tested before the modes, which compare with 0 and would take the pending marker for a value.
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
    // The id is looked up for modes above 1 alone; the others are decided without it.
    return conditionHolds(en_, enval_, en_ > 1 ? enableConditionId() : 0, kEnableTag);
}

bool TzarvoPageComponent::isVisible()
{
    return conditionHolds(vis_, visval_, vis_ > 1 ? visibilityConditionId() : 0, kVisibleTag);
}

void TzarvoPageComponent::refreshVisEnStatus()
{
    // Asks again without touching the stored answer, so a node keeps its state until the new value
    // arrives.
    if (en_ == 2 || en_ == 3)
        if (const quint64 id = enableConditionId())
            readValue(QString::number(id), kEnableTag);
    if (vis_ == 2 || vis_ == 3)
        if (const quint64 id = visibilityConditionId())
            readValue(QString::number(id), kVisibleTag);
}

// Takes every answer to a read, and Tag says what it is for: two reserved tags carry conditions,
// the small numbers choose a slot in the store. The numbers must match those used by
// refreshValues.
void TzarvoPageComponent::setValue(const QString& svalue, const QString& EIS, int Tag)
{
    Q_UNUSED(EIS);
    if (Tag == kEnableTag) {
        // Conditions are reduced to 0 or 1: "3" becomes 1, while "0", "-1" and text that is no
        // number become 0.
        enval_ = SafeStrToInt(svalue, 0) > 0 ? 1 : 0;
        return;
    }
    if (Tag == kVisibleTag) {
        const quint8 v = SafeStrToInt(svalue, 0) > 0 ? 1 : 0;
        const bool changed = v != visval_;
        // Stored before resetVisible, since a layout that calls isVisible has to find the new
        // answer. The unknown and pending markers also count as different, so the first reply
        // triggers a layout; a repeated one does not.
        visval_ = v;
        IzarvoNodeBinding* b = binding();
        if (changed && b)
            b->resetVisible();
        return;
    }
    switch (type_) {
    case Tree::kSwitch:
    case Tree::kTime:
        setCurrentIValue(floorToInt(ParseFloat(svalue)));
        break;
    // Keeps both forms: "42.7" is stored as 42 in I1 and as 42.7 in F1.
    case Tree::kDimmer: {
        const double x = ParseFloat(svalue);
        setCurrentIValue(floorToInt(x));
        setCurrentFValue(x);
        break;
    }
    case Tree::kTempc:
    case Tree::kInten:
    case Tree::kWind:
    case Tree::kPress:
    case Tree::kHumid:
    case Tree::kFreeValue:
        setCurrentFValue(ParseFloat(svalue));
        break;
    case Tree::kFlexText:
    case Tree::kAlbumCover:
    case Tree::kWeatherInfo:
    case Tree::kOcppCharger:
    case Tree::kPwrElement:
        setCurrentSValue(svalue);
        break;
    case Tree::kTempControl:
    case Tree::kFreeControl:
        // Tag 0 is the node's own value and tag 1 the one named by its "ct" option; they go to F1
        // and F2.
        if (Tag == 0)
            setCurrentFValue(ParseFloat(svalue));
        else if (Tag == 1)
            setCurrentFValue2(ParseFloat(svalue));
        break;
    case Tree::kRgb:
        if (Tag == 0)
            setCurrentIValue(floorToInt(ParseFloat(svalue)));
        else if (Tag == 1)
            setCurrentIValue2(floorToInt(ParseFloat(svalue)));
        else if (Tag == 2)
            setCurrentIValue3(floorToInt(ParseFloat(svalue)));
        break;
    default:
        break;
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
    // Pages are entered at any d, sections only while d is above 0, and each level takes one off.
    // From a page with d = 2 the walk reaches the cells in its sections; with d = 1 it stops at
    // the sections, whose own conditions are still checked.
    if (type_ == Tree::kPage || (type_ == Tree::kSection && d > 0)) {
        path.append(this);
        // A value may make a receiver change the tree's children: the list is taken first.
        std::vector<quintptr> kids;
        kids.reserve(kidCount_);
        for (quint32 i = 0; i < kidCount_; ++i)
            kids.push_back(tree_->slot(kids_ + i));
        for (quintptr s : kids) {
            TzarvoPageComponent* c = Tree::nodeOf(s);
            if (mayEnter(c, !(s & Tree::kReference), path))
                c->statusString(group, val, d - 1, path);
        }
        path.removeLast();
    }
    if (group.isEmpty())
        return;
    // Ids are compared as decimal text. Both tests run, because one value may drive visibility and
    // enabling of the same node.
    if ((vis_ == 2 || vis_ == 3) && group == QString::number(visibilityConditionId()))
        setValue(val, QString(), kVisibleTag);
    if ((en_ == 2 || en_ == 3) && group == QString::number(enableConditionId()))
        setValue(val, QString(), kEnableTag);
}

// Lists the ids that processStatusString would react to when called with the same d, each one
// once.
QStringList TzarvoPageComponent::conditionIds(int d) const
{
    QList<const TzarvoPageComponent*> path;
    QStringList out;
    collectConditionIds(d, path, out);
    out.removeDuplicates();
    return out;
}

// The same walk as statusString.
void TzarvoPageComponent::collectConditionIds(
    int d, QList<const TzarvoPageComponent*>& path, QStringList& out) const
{
    if (type_ == Tree::kPage || (type_ == Tree::kSection && d > 0)) {
        path.append(this);
        for (quint32 i = 0; i < kidCount_; ++i) {
            const quintptr s = tree_->slot(kids_ + i);
            const TzarvoPageComponent* c = Tree::nodeOf(s);
            if (mayEnter(c, !(s & Tree::kReference), path))
                c->collectConditionIds(d - 1, path, out);
        }
        path.removeLast();
    }
    if (vis_ == 2 || vis_ == 3)
        out.append(QString::number(visibilityConditionId()));
    if (en_ == 2 || en_ == 3)
        out.append(QString::number(enableConditionId()));
}

// Forgets the condition answers of this node and up to ten levels below it, sections counted as
// levels. Nothing is requested here; the next isVisible or isEnabled does that.
void TzarvoPageComponent::resetVisEnToAppOpen()
{
    QList<const TzarvoPageComponent*> path;
    resetVisEn(10, path);
}

void TzarvoPageComponent::resetVisEn(int depth, QList<const TzarvoPageComponent*>& path)
{
    if (vis_ != 0 && vis_ != 1)
        visval_ = kConditionUnknown;
    if (en_ != 0 && en_ != 1)
        enval_ = kConditionUnknown;
    if (depth <= 0)
        return;
    path.append(this);
    forEachChild([&](TzarvoPageComponent* c, bool owned) {
        if (mayEnter(c, owned, path))
            c->resetVisEn(depth - 1, path);
    });
    path.removeLast();
}

void TzarvoPageComponent::refreshValuesDept(int d)
{
    QList<const TzarvoPageComponent*> path;
    refreshValues(d, path);
}

void TzarvoPageComponent::refreshValues(int d, QList<const TzarvoPageComponent*>& path)
{
    // Done for every node reached, containers included, before deciding whether to go deeper.
    refreshVisEnStatus();
    const bool descend
        = type_ == Tree::kSection || ((type_ == Tree::kPage || type_ == Tree::kSubpage) && d > 0);
    if (descend) {
        // A section passes d on unchanged and just pages and subpages use it up. With d = 1 a page
        // refreshes the cells in its sections, but a subpage among them gets 0 and is not entered.
        const int cd = type_ == Tree::kSection ? d : d - 1;
        path.append(this);
        forEachChild([&](TzarvoPageComponent* c, bool owned) {
            if (mayEnter(c, owned, path))
                c->refreshValues(cd, path);
        });
        path.removeLast();
        return;
    }
    // Limits a request to one in half an hour. The types that use it keep their answers in S1,
    // which leaves F1 free for the time of the last request in days; 86400 turns the difference
    // into seconds. InitTree leaves F1 at 0, so the first refresh goes through. A true result also
    // records the new time, so call it just when the request will follow.
    auto halfHourPassed = [this] {
        const double nowDays = DateTimeToDays(now());
        if (std::fabs(nowDays - currentFValue()) * 86400.0 <= 1800.0)
            return false;
        setCurrentFValue(nowDays);
        return true;
    };
    switch (type_) {
    case Tree::kSwitch:
    case Tree::kDimmer:
    case Tree::kTempc:
    case Tree::kInten:
    case Tree::kWind:
    case Tree::kPress:
    case Tree::kHumid:
    case Tree::kFreeValue:
    case Tree::kTime:
    case Tree::kFlexText:
    case Tree::kAlbumCover:
        readValue(statusGroup(), 0);
        break;
    case Tree::kRtc:
        if (text_[kValue])
            readValue(QStringLiteral("rtc") + nodeValue(), 0);
        break;
    case Tree::kWeatherInfo:
        if (halfHourPassed())
            readValue(statusGroup(), 0);
        break;
    case Tree::kOcppCharger: {
        const int n = SafeStrToInt(statusGroup(), 0);
        // The id is built in 64 bits, as neither the shift by 50 nor the sum fits an int. For n =
        // 3 it is 2^50 + 399.
        if (n > 0)
            readValue(QStringLiteral("cid") + QString::number((quint64(1) << 50) + quint64(n) * 100 + 99), 0);
        break;
    }
    case Tree::kPwrElement:
        if (halfHourPassed()) {
            const qint64 id = SafeStrToInt64(statusGroup(), 0);
            if (id != 0) {
                readEnergyJson(id);
            } else {
                readValue(QStringLiteral("cid844424930131972"), 0);
            }
        }
        break;
    case Tree::kTempControl:
    case Tree::kFreeControl: {
        readValue(statusGroup(), 0);
        bool found = false;
        const QString ct = GetExtraValue(options(), QStringLiteral("ct"), &found);
        if (found)
            readValue(ct, 1);
        break;
    }
    case Tree::kRgb: {
        // Red, green and blue land in I1, I2 and I3, the slots the cells and icons read.
        static const char* const keys[3] = {"Rst", "Gst", "Bst"};
        const QString extra = options();
        for (int tag = 0; tag < 3; ++tag) {
            bool found = false;
            // The loop index is also the tag, which ties the order of keys to the slots chosen in
            // setValue. An absent key sends no request.
            const QString id = GetExtraValue(extra, QLatin1String(keys[tag]), &found);
            if (found)
                readValue(id, tag);
        }
        break;
    }
    default:
        break;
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
    forEachChild([&](TzarvoPageComponent* c, bool owned) {
        // Old marks go in every design, so a change to a design other than 1 leaves none behind.
        // Nested sections are handled on the way, before the children of this node are marked.
        c->flags_ &= quint8(~(kTop | kInPhotoPage | kBottom | kShadow));
        if (c->type_ == Tree::kSection && mayEnter(c, owned, path))
            c->grouping(path);
    });
    path.removeLast();
    const IzarvoNodeBinding* b = binding();
    const int design = b ? b->designType() : 0;
    if (design != 1)
        return;
    auto isPageLike
        = [](const TzarvoPageComponent* n) { return n->type_ == Tree::kPage || n->type_ == Tree::kSubpage; };
    QList<TzarvoPageComponent*> shown;
    forEachChild([&](TzarvoPageComponent* c, bool) {
        // Hidden children are left out, so the visible ones on either side of them become
        // neighbours. The call may also send the first read of a condition; such a child is
        // missing until its answer leads to another run.
        if (c->isVisible())
            shown.append(c);
    });
    for (qsizetype i = 0; i < shown.size(); ++i) {
        TzarvoPageComponent* c = shown[i];
        TzarvoPageComponent* p = i > 0 ? shown[i - 1] : nullptr;
        TzarvoPageComponent* n = i + 1 < shown.size() ? shown[i + 1] : nullptr;
        // These stand as a group of their own: the one before must end and the one after must
        // start. A switch, a camera and a switch thus become three groups.
        if (c->type_ == Tree::kCamera || c->type_ == Tree::kGraph || c->type_ == Tree::kUrl) {
            c->flags_ |= kTop | kBottom | kShadow;
            if (p)
                p->flags_ |= kBottom | kShadow;
            if (n)
                n->flags_ |= kTop;
        } else if (isPageLike(c)) {
            c->flags_ |= kTop | kBottom | kShadow;
            if (p) {
                p->flags_ |= kBottom;
                if (!isPageLike(p))
                    p->flags_ |= kShadow;
            }
            if (n) {
                n->flags_ |= kTop;
                // In a run of pages the shadow belongs to the last one. For pages A and B, A drops
                // its shadow here, and when B is handled it gives A a bottom edge but no shadow.
                if (isPageLike(n))
                    c->flags_ &= quint8(~kShadow);
            }
        } else if (c->type_ == Tree::kGroupHeader || c->isSpacer()) {
            // A header or spacer closes the group above it and opens one below.
            if (p)
                p->flags_ |= kBottom | kShadow;
            if (n)
                n->flags_ |= kTop;
        }
    }
    if (!shown.isEmpty()) {
        // The ends of the list have no neighbour to mark them, so they are closed here.
        shown.first()->flags_ |= kTop;
        shown.last()->flags_ |= kBottom | kShadow;
    }
    forEachChild([&](TzarvoPageComponent* c, bool) {
        // Runs last because neighbours and the two lines for the ends may have marked headers and
        // spacers as well. Only the edges are taken away; a shadow stays.
        if (c->type_ == Tree::kGroupHeader || c->isSpacer())
            c->flags_ &= quint8(~(kBottom | kTop));
    });
}
