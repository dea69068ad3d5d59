#include "model/componenttree.h"

#include "model/textpool.h"

#include <QStringDecoder>
#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr const char* kKnownTypes[TzarvoComponentTree::kKnownTypeCount]
    = {"emptystartup", "switch", "dimmer", "page", "subpage", "sendvalue", "tempc", "inten", "wind", "press",
        "humid", "tempcontrol", "rgb", "camera", "time", "freevalue", "freecontrol", "flextext", "iconrow",
        "text", "sonos", "rtc", "url", "graph", "groupheader", "albumcover", "staticimage", "weatherinfo",
        "ocppcharger", "pwrelement", "section", "linkedpage"};

// Arena chunks grow from 16 nodes to 4096, then stay at 4096: small trees stay small, a large one
// wastes at most one partly filled chunk.
constexpr quint32 kFirstChunkShift = 4;
constexpr quint32 kLastGrowingChunk = 8;
constexpr quint32 kChunkCap = 4096;
constexpr quint32 kGrowingSlots = 16 * ((1u << (kLastGrowingChunk)) - 1); // 4080

struct Place {
    quint32 chunk;
    quint32 offset;
};

Place placeOf(quint32 slot)
{
    if (slot < kGrowingSlots) {
        const quint32 k = quint32(std::bit_width((slot >> kFirstChunkShift) + 1)) - 1;
        return {k, slot - (((1u << k) - 1) << kFirstChunkShift)};
    }
    const quint32 rest = slot - kGrowingSlots;
    return {kLastGrowingChunk + rest / kChunkCap, rest % kChunkCap};
}

std::atomic<quint32> nextGeneration {1};

// The guarded sender of a tree's value reads.
class TzarvoTreeToken : public QObject {
public:
    TzarvoTreeToken(TzarvoComponentTree* t, quint32 g)
        : tree(t)
        , generation(g)
    {
    }
    TzarvoComponentTree* tree;
    quint32 generation;
};

bool mayHoldConditionKey(QStringView t)
{
    // Every key holds "en" or "vis"; most option texts hold neither.
    const char16_t* p = t.utf16();
    const qsizetype n = t.size();
#if defined(__SSE2__)
    if (n >= 10) {
        // Eight places at a time: "e" here and "n" next, or "v", "i", "s" from here on; the
        // last block overlaps the one before instead of reading beyond the text, and an "en"
        // that ends the text is looked at on its own.
        const __m128i e = _mm_set1_epi16(short(u'e'));
        const __m128i nn = _mm_set1_epi16(short(u'n'));
        const __m128i v = _mm_set1_epi16(short(u'v'));
        const __m128i i = _mm_set1_epi16(short(u'i'));
        const __m128i s = _mm_set1_epi16(short(u's'));
        auto block = [&](qsizetype at) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 2));
            const __m128i en = _mm_and_si128(_mm_cmpeq_epi16(a, e), _mm_cmpeq_epi16(b, nn));
            const __m128i vis = _mm_and_si128(
                _mm_and_si128(_mm_cmpeq_epi16(a, v), _mm_cmpeq_epi16(b, i)), _mm_cmpeq_epi16(c, s));
            return _mm_movemask_epi8(_mm_or_si128(en, vis)) != 0;
        };
        for (qsizetype at = 0; at + 10 <= n; at += 8)
            if (block(at))
                return true;
        return ((n - 10) % 8 != 0 && block(n - 10)) || (p[n - 2] == u'e' && p[n - 1] == u'n');
    }
#endif
    for (qsizetype k = 0; k + 1 < n; ++k)
        if ((p[k] == u'e' && p[k + 1] == u'n')
            || (k + 2 < n && p[k] == u'v' && p[k + 1] == u'i' && p[k + 2] == u's'))
            return true;
    return false;
}

// Widens n single-byte characters to UTF-16; false when one of them is above 0x7F. Short texts
// are the rule: the 16- and 8-byte steps overlap at the end instead of a loop per byte, and
// never read or write beyond the n characters.
bool widen(const char* s, qsizetype n, char16_t* d)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    if (n >= 16) {
        __m128i any = zero;
        auto step = [&](qsizetype i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            any = _mm_or_si128(any, v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
        };
        for (qsizetype i = 0; i + 16 <= n; i += 16)
            step(i);
        if (n % 16)
            step(n - 16);
        return _mm_movemask_epi8(any) == 0;
    }
    if (n >= 8) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 8), _mm_unpacklo_epi8(b, zero));
        return _mm_movemask_epi8(_mm_or_si128(a, b)) == 0;
    }
#endif
    quint8 high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        high |= quint8(s[i]);
        d[i] = quint8(s[i]);
    }
    return !(high & 0x80);
}

// Whether the n code units at a and b are the same. Texts are short: the 8- and 4-unit steps
// overlap at the end instead of a loop per unit, and never read beyond the n units.
bool sameUnits(const char16_t* a, const char16_t* b, qsizetype n)
{
#if defined(__SSE2__)
    if (n >= 8) {
        auto differ = [&](qsizetype i) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(x, y)) != 0xFFFF;
        };
        for (qsizetype i = 0; i + 8 <= n; i += 8)
            if (differ(i))
                return false;
        return n % 8 == 0 || !differ(n - 8);
    }
#endif
    if (n >= 4) {
        quint64 x[2], y[2];
        std::memcpy(&x[0], a, 8);
        std::memcpy(&x[1], a + n - 4, 8);
        std::memcpy(&y[0], b, 8);
        std::memcpy(&y[1], b + n - 4, 8);
        return x[0] == y[0] && x[1] == y[1];
    }
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

TzarvoComponentTree::TzarvoComponentTree(TzarvoPageComponent* root, IzarvoNodeBinding* binding)
    : root_(root)
    , binding_(binding)
    , generation_(nextGeneration.fetch_add(1, std::memory_order_relaxed))
{
    spans_.push_back({0, 0});
    // The known types hold the ids 1 to 32, in their order.
    for (const char* t : kKnownTypes)
        addText(QByteArrayView(t), Encoding::Latin1);
}

TzarvoComponentTree::~TzarvoComponentTree()
{
    // Arena nodes hold no resources: their storage goes as a whole.
    for (quint32 k = 0; k < chunks_.size(); ++k)
        ::operator delete(chunks_[k], std::align_val_t(alignof(TzarvoPageComponent)));
}

QObject* TzarvoComponentTree::token()
{
    if (!token_)
        token_ = std::make_unique<TzarvoTreeToken>(this, generation_);
    return token_.get();
}

TzarvoPageComponent* TzarvoPageComponent::fromSender(QObject* sender, quint64 senderId)
{
    const auto* t = dynamic_cast<const TzarvoTreeToken*>(sender);
    if (!t || quint32(senderId >> 32) != t->generation)
        return nullptr;
    return t->tree->node(quint32(senderId));
}

// ---- texts ----

inline quint32 TzarvoComponentTree::appendSpan(qsizetype offset, qsizetype size)
{
    spans_.push_back({quint32(offset), quint32(size)});
    return quint32(spans_.size() - 1);
}

inline char16_t* TzarvoComponentTree::tail(qsizetype units)
{
    // Room for the text and its closing 0. Writing past the end of a block that pieces handed
    // out share is safe: no piece reaches there, and a piece that changes copies first.
    if (pool_.data_ptr().freeSpaceAtEnd() < units + 1)
        growPool(units + 1);
    return pool_.data_ptr().data() + pool_.size();
}

void TzarvoComponentTree::growPool(qsizetype units)
{
    pool_.reserve(std::max(pool_.size() * 2, pool_.size() + units + 1024));
}

inline quint32 TzarvoComponentTree::commit(qsizetype units)
{
    QString::DataPointer& d = pool_.data_ptr();
    const qsizetype off = d.size;
    d.data()[off + units] = 0;
    d.size = off + units + 1;
    return appendSpan(off, units);
}

quint32 TzarvoComponentTree::addText(QByteArrayView bytes, Encoding encoding)
{
    const qsizetype n = bytes.size();
    const qsizetype units = encoding == Encoding::Utf16LE ? n / 2 : n;
    if (units == 0)
        return 0;
    const char* s = bytes.data();
    Recent* slot = nullptr;
    quint32 tag = 0;
    if (building_) {
        const quint64 h = TextHash(bytes) + quint64(encoding == Encoding::Utf16LE);
        slot = &recent_[size_t(h) & (kRecent - 1)];
        tag = quint32(h >> 32) | 1;
    }
    // The text is decoded at the end of the pool before the table is asked: the decoding goes on
    // while the table's slot is fetched, and a text met before is then one comparison of code
    // units, whatever its encoding. UTF-8 never takes more code units than bytes.
    char16_t* d = tail(units);
    qsizetype got = units;
    switch (encoding) {
    case Encoding::Latin1:
        widen(s, n, d);
        break;
    case Encoding::Utf8:
        if (!widen(s, n, d)) {
            got = DecodeWellFormedUtf8(s, n, d);
            if (got < 0) {
                QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                got = reinterpret_cast<char16_t*>(dec.appendToBuffer(reinterpret_cast<QChar*>(d), bytes)) - d;
            }
        }
        break;
    case Encoding::Utf16LE:
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(d, s, size_t(units) * 2);
        } else {
            for (qsizetype i = 0; i < units; ++i)
                d[i] = qFromLittleEndian<quint16>(s + 2 * i);
        }
        break;
    }
    if (slot && slot->tag == tag && qsizetype(slot->size) == got
        && sameUnits(reinterpret_cast<const char16_t*>(pool_.constData()) + slot->offset, d, got))
        return slot->id; // what was written at the end of the pool is left there unused
    const qsizetype offset = pool_.size();
    const quint32 id = commit(got);
    if (slot)
        *slot = {tag, id, quint32(offset), quint32(got)};
    return id;
}

quint32 TzarvoComponentTree::addText(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (building_ && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return addText(
            QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), Encoding::Utf16LE);
    char16_t* d = tail(text.size());
    std::memcpy(d, text.utf16(), size_t(text.size()) * 2);
    return commit(text.size());
}

quint32 TzarvoComponentTree::joinTexts(quint32 a, QChar sep, quint32 b)
{
    const Span sa = spans_[a];
    const Span sb = spans_[b];
    const qsizetype units = qsizetype(sa.size()) + 1 + sb.size();
    // Pieces of the pool itself: copied by offset, once the pool has room.
    char16_t* d = tail(units);
    const char16_t* base = reinterpret_cast<const char16_t*>(pool_.constData());
    std::memmove(d, base + sa.offset, size_t(sa.size()) * 2);
    d[sa.size()] = sep.unicode();
    std::memmove(d + sa.size() + 1, base + sb.offset, size_t(sb.size()) * 2);
    return commit(units);
}

QString TzarvoComponentTree::text(quint32 id) const
{
    if (id == 0)
        return QString();
    const Span s = spans_[id];
    // A piece of the pool that shares its block: no copy, and the block lives as long as any
    // piece does.
    QString::DataPointer d = pool_.data_ptr();
    d.ptr += s.offset;
    d.size = s.size();
    return QString(std::move(d));
}

void TzarvoComponentTree::beginBuild(size_t expectedTexts)
{
    building_ = true;
    // Of the texts a configuration holds about half are met before; the others average some
    // thirteen code units. Room for them from the start spares the pool the copies of growing.
    // A guess from a damaged input reserves no more than a large real tree needs.
    const size_t kept = std::min<size_t>(expectedTexts / 2, size_t(1) << 22);
    spans_.reserve(spans_.size() + kept);
    pool_.reserve(pool_.size() + qsizetype(kept) * 14);
    recent_.assign(kRecent, Recent {});
}

void TzarvoComponentTree::endBuild()
{
    building_ = false;
    recent_ = {};
    // Room left unused goes back only where it is more than an eighth: giving back a vector's
    // room copies it.
    if (pool_.capacity() - pool_.size() > pool_.size() / 8)
        pool_.squeeze();
    auto fit = [](auto& v) {
        if (v.capacity() - v.size() > v.size() / 8)
            v.shrink_to_fit();
    };
    fit(spans_);
    fit(kids_);
    fit(exts_);
}

quint8 TzarvoComponentTree::knownTypeOfText(quint32 id)
{
    return id >= 1 && id <= kKnownTypeCount ? quint8(id - 1) : kOtherType;
}

namespace {

// A text of up to 16 bytes as two words that between them hold every byte (read overlapping
// where the text is shorter), so two texts of one length are the same when their words are.
struct Words {
    quint64 a = 0;
    quint64 b = 0;
    bool operator==(const Words&) const = default;
};

constexpr quint64 littleEndianWord(const char* p, int k)
{
    quint64 v = 0;
    for (int i = k - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

template <typename Load> constexpr Words wordsOf(const char* p, qsizetype n, Load&& load)
{
    if (n >= 8)
        return {load(p, 8), load(p + n - 8, 8)};
    if (n >= 4)
        return {load(p, 4) | (load(p + n - 4, 4) << 32), 0};
    if (n >= 1)
        return {
            quint64(quint8(p[0])) | (quint64(quint8(p[n / 2])) << 8) | (quint64(quint8(p[n - 1])) << 16), 0};
    return {};
}

quint64 loadWord(const char* p, int k)
{
    if (k == 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        return qFromLittleEndian(v);
    }
    quint32 v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

// The known types in a table by a hash of their length and first and last letters, which
// tells all of them apart: a lookup is one place and a comparison of two words.
constexpr int kLongestType = 12;
constexpr size_t kTypeSlots = 128;
constexpr size_t typeSlotOf(qsizetype n, const char* p)
{
    return (size_t(n) * 20 + quint8(p[0]) + 2 * size_t(quint8(p[n - 1]))) & (kTypeSlots - 1);
}
struct TypeSlot {
    Words words;
    quint8 length = 0; // 0: no type here
    quint8 id = 0;
};
constexpr auto kTypeSlotTable = [] {
    std::array<TypeSlot, kTypeSlots> t {};
    for (quint8 i = 0; i < TzarvoComponentTree::kKnownTypeCount; ++i) {
        const qsizetype n = qsizetype(std::char_traits<char>::length(kKnownTypes[i]));
        TypeSlot& slot = t[typeSlotOf(n, kKnownTypes[i])];
        if (slot.length != 0)
            throw "two known types share a place"; // stops the build
        slot = {wordsOf(kKnownTypes[i], n, littleEndianWord), quint8(n), i};
    }
    return t;
}();

} // namespace

quint8 TzarvoComponentTree::knownTypeOf(QByteArrayView ascii)
{
    const qsizetype n = ascii.size();
    if (n == 0 || n > kLongestType)
        return kOtherType;
    const TypeSlot& slot = kTypeSlotTable[typeSlotOf(n, ascii.data())];
    return slot.length == n && slot.words == wordsOf(ascii.data(), n, loadWord) ? slot.id : kOtherType;
}

quint8 TzarvoComponentTree::knownTypeOf(QStringView text)
{
    char ascii[kLongestType];
    const qsizetype n = text.size();
    if (n > kLongestType)
        return kOtherType;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i].unicode() >= 0x80)
            return kOtherType;
        ascii[i] = char(text[i].unicode());
    }
    return knownTypeOf(QByteArrayView(ascii, n));
}

bool TzarvoComponentTree::mayHoldCondition(quint32 id)
{
    if (id == 0)
        return false;
    Span& s = spans_[id];
    if (!(s.sizeFacts & kLookedAt))
        s.sizeFacts |= kLookedAt | (mayHoldConditionKey(view(id)) ? kMayHoldCondition : 0);
    return s.sizeFacts & kMayHoldCondition;
}

// ---- nodes ----

TzarvoTextIds TzarvoComponentTree::textsOf(const TzarvoPageComponent* n)
{
    using N = TzarvoPageComponent;
    const quint32* t = n->text_;
    return {t[N::kType], t[N::kName], t[N::kStatusGroup], t[N::kSendGroup], t[N::kValue], t[N::kExtra],
        t[N::kExtraRaw]};
}

void TzarvoComponentTree::setTexts(TzarvoPageComponent* n, const TzarvoTextIds& ids, quint8 type)
{
    using N = TzarvoPageComponent;
    quint32* t = n->text_;
    t[N::kType] = ids.type;
    t[N::kName] = ids.name;
    t[N::kStatusGroup] = ids.statusGroup;
    t[N::kSendGroup] = ids.sendGroup;
    t[N::kValue] = ids.value;
    t[N::kExtra] = ids.options;
    t[N::kExtraRaw] = ids.rawOptions;
    n->type_ = type;
}

TzarvoPageComponent* TzarvoComponentTree::newNode()
{
    const Place p = placeOf(count_ - 1);
    if (p.chunk == chunks_.size())
        chunks_.push_back(
            static_cast<TzarvoPageComponent*>(::operator new(sizeof(TzarvoPageComponent) * chunkSize(p.chunk),
                std::align_val_t(alignof(TzarvoPageComponent)))));
    auto* n = new (chunks_[p.chunk] + p.offset) TzarvoPageComponent(this, count_);
    ++count_;
    return n;
}

TzarvoPageComponent* TzarvoComponentTree::node(quint32 index) const
{
    if (index == 0)
        return root_;
    if (index >= count_)
        return nullptr;
    const Place p = placeOf(index - 1);
    return chunks_[p.chunk] + p.offset;
}

// ---- children ----

void TzarvoComponentTree::setChildren(TzarvoPageComponent* parent, const quintptr* items, quint32 n)
{
    parent->kids_ = quint32(kids_.size());
    parent->kidCount_ = n;
    kids_.insert(kids_.end(), items, items + n);
}

void TzarvoComponentTree::appendChild(TzarvoPageComponent* parent, TzarvoPageComponent* child, bool owned)
{
    const quint32 first = parent->kids_;
    const quint32 n = parent->kidCount_;
    if (n == 0 || first + n != kids_.size()) {
        // The range moves to the end of the table, where it can grow; the old slots stay unused.
        const size_t to = kids_.size();
        kids_.resize(to + n);
        std::copy(kids_.begin() + first, kids_.begin() + first + n, kids_.begin() + to);
        parent->kids_ = quint32(to);
    }
    kids_.push_back(slotOf(child, owned));
    ++parent->kidCount_;
}

// ---- extras ----

TzarvoNodeExt& TzarvoComponentTree::ext(TzarvoPageComponent* n)
{
    if (!n->ext_) {
        exts_.emplace_back();
        n->ext_ = quint32(exts_.size());
    }
    return exts_[n->ext_ - 1];
}

size_t TzarvoComponentTree::bytesUsed() const
{
    size_t nodes = 0;
    for (quint32 k = 0; k < chunks_.size(); ++k)
        nodes += chunkSize(k) * sizeof(TzarvoPageComponent);
    return nodes + size_t(pool_.capacity()) * 2 + spans_.capacity() * sizeof(Span)
        + kids_.capacity() * sizeof(quintptr) + exts_.capacity() * sizeof(TzarvoNodeExt);
}
