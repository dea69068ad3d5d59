#pragma once
// The storage behind one configuration tree, for the code that builds trees (the profile parser,
// the cache reader) and for the nodes themselves: an arena of nodes, one pool of texts and one
// table of child ranges. Views never need this header.
#include "model/pagecomponent.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <memory>
#include <vector>

// What only some nodes have: page colours, camera values, condition ids, the kept status text.
struct TzarvoNodeExt {
    // Background, text, separator, title bar background, title bar text.
    TAlphaColor colors[5] = {};
    quint8 colorSet = 0; // bit i: colors[i] was given by the options
    quint8 pageIconColor = 0;
    qint32 bgImageID = 0;
    qint32 bgImageDisplayType = 0;
    qint32 camIv = 0;
    double camFv = 0;
    quint64 encid = 0;
    quint64 viscid = 0;
    QString sValue1;
};

// The texts of a node as ids of its tree's pool.
struct TzarvoTextIds {
    quint32 type = 0;
    quint32 name = 0;
    quint32 statusGroup = 0;
    quint32 sendGroup = 0;
    quint32 value = 0;
    quint32 options = 0;
    quint32 rawOptions = 0;
};

class TzarvoComponentTree {
public:
    TzarvoComponentTree(TzarvoPageComponent* root, IzarvoNodeBinding* binding);
    ~TzarvoComponentTree();
    TzarvoComponentTree(const TzarvoComponentTree&) = delete;
    TzarvoComponentTree& operator=(const TzarvoComponentTree&) = delete;

    TzarvoPageComponent* root() const { return root_; }
    IzarvoNodeBinding* binding() const { return binding_; }
    // Differs between all trees of a run.
    quint32 generation() const { return generation_; }
    // The object value reads of this tree's nodes name as their sender; freed with the tree.
    QObject* token();

    // ---- texts ----
    enum class Encoding : quint8 { Utf8, Latin1, Utf16LE };
    // The id of a text given as bytes (UTF-16LE: pairs of bytes); 0 for no bytes. While a build
    // is open (beginBuild) a text met before gets the id it got then.
    quint32 addText(QByteArrayView bytes, Encoding encoding);
    quint32 addText(QStringView text);
    // a + sep + b as a new text.
    quint32 joinTexts(quint32 a, QChar sep, quint32 b);
    QString text(quint32 id) const;
    QStringView view(quint32 id) const
    {
        return id == 0 ? QStringView()
                       : QStringView(pool_.constData() + spans_[id].offset, spans_[id].size());
    }
    // The known type of a text id (see typeOf), and the text id of a known type.
    static quint8 knownTypeOfText(quint32 id);
    static quint32 textOfKnownType(quint8 type) { return quint32(type) + 1; }
    // The known type spelled by bytes (ASCII), or kOtherType.
    static quint8 knownTypeOf(QByteArrayView ascii);
    static quint8 knownTypeOf(QStringView text);
    // Whether the text may hold one of the condition keys "en", "vis", "encid", "viscid"; found
    // once per text.
    bool mayHoldCondition(quint32 id);

    // Opens a build: from here until endBuild a text that repeats one met shortly before gets
    // that one's id; endBuild gives back the room the pool and the tables did not use.
    void beginBuild(size_t expectedTexts = 0);
    void endBuild();

    // ---- nodes ----
    static TzarvoTextIds textsOf(const TzarvoPageComponent* n);
    // type is the known type of ids.type (kOtherType for any other text).
    static void setTexts(TzarvoPageComponent* n, const TzarvoTextIds& ids, quint8 type);
    static quint8 typeOf(const TzarvoPageComponent* n) { return n->type_; }
    // A new empty node at the end of the arena.
    TzarvoPageComponent* newNode();
    // The node with that index (0: the root); none beyond the last.
    TzarvoPageComponent* node(quint32 index) const;
    quint32 nodeCount() const { return count_; }
    // f(node) for every node of the arena (not the root), in index order.
    template <typename F> void forEachNode(F&& f)
    {
        quint32 left = count_ - 1;
        for (size_t k = 0; k < chunks_.size() && left; ++k) {
            const quint32 n = std::min(left, chunkSize(quint32(k)));
            for (quint32 i = 0; i < n; ++i)
                f(chunks_[k] + i);
            left -= n;
        }
    }

    // ---- children ----
    // A slot holds a node pointer; bit 0 set: the node is a reference, owned elsewhere.
    static constexpr quintptr kReference = 1;
    static quintptr slotOf(TzarvoPageComponent* n, bool owned)
    {
        return quintptr(n) | (owned ? 0 : kReference);
    }
    static TzarvoPageComponent* nodeOf(quintptr slot)
    {
        return reinterpret_cast<TzarvoPageComponent*>(slot & ~kReference);
    }
    // Gives parent the n items as its children (replacing any it had).
    void setChildren(TzarvoPageComponent* parent, const quintptr* items, quint32 n);
    void appendChild(TzarvoPageComponent* parent, TzarvoPageComponent* child, bool owned);
    quintptr slot(quint32 i) const { return kids_[i]; }
    void reserveSlots(size_t n) { kids_.reserve(n); }

    // ---- extras ----
    TzarvoNodeExt& ext(TzarvoPageComponent* n);
    const TzarvoNodeExt* extOf(const TzarvoPageComponent* n) const
    {
        return n->ext_ ? &exts_[n->ext_ - 1] : nullptr;
    }

    // Bytes held by the tree (nodes, texts, tables), for the benchmarks.
    size_t bytesUsed() const;

    // Known types: the cell types in their order, then "section" and "linkedpage".
    static constexpr quint8 kCellTypeCount = 30;
    static constexpr quint8 kSection = 30;
    static constexpr quint8 kLinkedPage = 31;
    static constexpr quint8 kKnownTypeCount = 32;
    static constexpr quint8 kOtherType = 255;
    // Cell types the node operations ask for by name.
    enum KnownType : quint8 {
        kEmptyStartup,
        kSwitch,
        kDimmer,
        kPage,
        kSubpage,
        kSendValue,
        kTempc,
        kInten,
        kWind,
        kPress,
        kHumid,
        kTempControl,
        kRgb,
        kCamera,
        kTime,
        kFreeValue,
        kFreeControl,
        kFlexText,
        kIconRow,
        kText,
        kSonos,
        kRtc,
        kUrl,
        kGraph,
        kGroupHeader,
        kAlbumCover,
        kStaticImage,
        kWeatherInfo,
        kOcppCharger,
        kPwrElement,
    };

private:
    struct Span {
        quint32 offset;
        // The size; in the top two bits what is known of the text (kLookedAt, kMayHoldCondition).
        quint32 sizeFacts;
        quint32 size() const { return sizeFacts & kSizeMask; }
    };
    static constexpr quint32 kSizeMask = 0x3FFFFFFF;
    static constexpr quint32 kLookedAt = 0x80000000;
    static constexpr quint32 kMayHoldCondition = 0x40000000;
    quint32 appendSpan(qsizetype offset, qsizetype size);
    // Room for units more code units at the end of the pool, then the text written there.
    char16_t* tail(qsizetype units);
    void growPool(qsizetype units);
    quint32 commit(qsizetype units);

    static quint32 chunkSize(quint32 k) { return k < 8 ? (16u << k) : 4096u; }

    TzarvoPageComponent* root_;
    IzarvoNodeBinding* binding_;
    quint32 generation_;
    std::unique_ptr<QObject> token_;

    // Each text is followed by a 0 code unit, so a piece handed out as a QString ends in one.
    QString pool_;
    std::vector<Span> spans_;
    bool building_ = false;
    // While building: the text last met per hash slot, with its place in the pool, so that a
    // text met again is compared without a look into the spans. A repeated option list or name
    // is found again; a text seen once costs one probe.
    struct Recent {
        quint32 tag = 0;
        quint32 id = 0;
        quint32 offset = 0;
        quint32 size = 0;
    };
    static constexpr size_t kRecent = 8192;
    std::vector<Recent> recent_;

    // Arena: chunks of nodes, growing from 16 to 4096 nodes each; index i of the tree is arena
    // slot i - 1 (the root lives outside).
    std::vector<TzarvoPageComponent*> chunks_;
    quint32 count_ = 1;
    std::vector<quintptr> kids_;
    std::vector<TzarvoNodeExt> exts_;
};
