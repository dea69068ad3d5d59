#pragma once
// A node of the configuration tree: pages, their sections and their cells.
//
// A tree is one block of plain data owned by its root: the nodes sit side by side in an arena,
// their texts in one pool, their children as ranges of one table. Views hold and pass
// `TzarvoPageComponent*`; such a pointer stays valid while the root lives (freeing the root frees
// the tree). The root is the only node made on its own (`TzarvoPageComponent root;` or
// `std::make_unique<TzarvoPageComponent>()`); every other node is made by `addChild`, by the
// profile parser or by the cache reader.
#include "base/types.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <utility>

class TValueReader;
class TzarvoComponentTree;
struct TzarvoNodeExt;
class TzarvoConditionMemo;
class IzarvoNodeBinding;

// Condition values of the enable and visibility conditions besides the known 0 and 1.
inline constexpr quint8 kConditionUnknown = 255;
inline constexpr quint8 kConditionPending = 254;
// Tags of the condition reads.
inline constexpr int kEnableTag = 55551;
inline constexpr int kVisibleTag = 55552;

// The texts a node is made from; the texts after the last one given are empty.
struct TzarvoNodeTexts {
    TzarvoNodeTexts(QString type = {}, QString name = {}, QString statusGroup = {}, QString sendGroup = {},
        QString value = {}, QString options = {}, QString rawOptions = {}, int iex = 0)
        : type(std::move(type))
        , name(std::move(name))
        , statusGroup(std::move(statusGroup))
        , sendGroup(std::move(sendGroup))
        , value(std::move(value))
        , options(std::move(options))
        , rawOptions(std::move(rawOptions))
        , iex(iex)
    {
    }
    QString type;
    QString name;
    QString statusGroup;
    QString sendGroup;
    QString value;
    QString options;
    QString rawOptions;
    int iex = 0;
};

class TzarvoPageComponent {
public:
    // A root: an empty node that owns a new tree of its own, whose nodes ask binding for their
    // values (none: see IzarvoNodeBinding). The binding outlives the tree.
    explicit TzarvoPageComponent(IzarvoNodeBinding* binding = nullptr);
    ~TzarvoPageComponent();
    TzarvoPageComponent(const TzarvoPageComponent&) = delete;
    TzarvoPageComponent& operator=(const TzarvoPageComponent&) = delete;

    // --- what cells, media views and windows read ---
    // Texts are pieces of the tree's pool: getting one allocates nothing. A copy kept after the
    // tree is freed stays valid (it keeps the pool alive).
    QString name() const;
    QString componentType() const;
    QString statusGroup() const;
    QString sendGroup() const;
    QString nodeValue() const;
    // The option text (key "=" value items separated by ",") and the raw one.
    QString options() const;
    QString rawOptions() const;
    int iexKind() const { return iex_; }
    bool isTopOfGroup() const { return flags_ & kTop; }
    bool isBottomOfGroup() const { return flags_ & kBottom; }
    bool hasBottomShadowMargin() const { return flags_ & kShadow; }
    bool isInPhotoPage() const { return flags_ & kInPhotoPage; }
    bool hasBgColor() const { return colorGiven(kBg); }
    TAlphaColor backgroundColor() const { return color(kBg); }
    bool hasFgColor() const { return colorGiven(kFg); }
    TAlphaColor foregroundColor() const { return color(kFg); }
    bool hasSpColor() const { return colorGiven(kSp); }
    TAlphaColor separatorColor() const { return color(kSp); }
    // Height / width of a camera's picture from its "size" option (0: not given), and its extra
    // height.
    double cameraAspect() const;
    int cameraRotation() const;
    // A text kept in memory only (the last decoded status record of the node's controller).
    QString sValue1() const;
    void setSValue1(const QString& v);
    int childCount() const { return int(kidCount_); }
    TzarvoPageComponent* child(int i) const;
    // The children in order, as a list of their own.
    QList<TzarvoPageComponent*> children() const;

    // Current values, kept in the value store under account "." value key suffix.
    int currentIValue() const;
    void setCurrentIValue(int v);
    int currentIValue2() const;
    void setCurrentIValue2(int v);
    int currentIValue3() const;
    void setCurrentIValue3(int v);
    double currentFValue() const;
    void setCurrentFValue(double v);
    double currentFValue2() const;
    void setCurrentFValue2(double v);
    double currentFValue3() const;
    void setCurrentFValue3(double v);
    QString currentSValue() const;
    void setCurrentSValue(const QString& v);
    // The value-store name of a current value, e.g. "2.1/2/3.F1".
    QString statusName(const char* suffix) const;

    // --- what the pages read and set besides ---
    // Page colours: the title bar's background and text, the background image and how it is
    // drawn, and the arrow colour of navigation cells leading here (0 default, 1 white, 2 black).
    bool hasBarBgColor() const { return colorGiven(kBarBg); }
    TAlphaColor barBackgroundColor() const { return color(kBarBg); }
    bool hasBarFgColor() const { return colorGiven(kBarFg); }
    TAlphaColor barForegroundColor() const { return color(kBarFg); }
    int backgroundImageId() const;
    int backgroundImageMode() const;
    int pageIconColor() const;
    void setTopOfGroup(bool on) { setFlag(kTop, on); }
    void setBottomOfGroup(bool on) { setFlag(kBottom, on); }
    void setBottomShadowMargin(bool on) { setFlag(kShadow, on); }
    void setInPhotoPage(bool on) { setFlag(kInPhotoPage, on); }
    // The enable and visibility conditions: mode (0 never, 1 always, 2 while the value is
    // non-zero, 3 while it is zero), the id of the object holding the value (0 none) and the
    // value (0 or 1, kConditionUnknown, kConditionPending).
    int enableMode() const { return en_; }
    quint64 enableConditionId() const;
    quint8 enableValue() const { return enval_; }
    int visibilityMode() const { return vis_; }
    quint64 visibilityConditionId() const;
    quint8 visibilityValue() const { return visval_; }

    // --- building ---
    void setName(const QString& t);
    void setComponentType(const QString& t);
    void setStatusGroup(const QString& t);
    void setSendGroup(const QString& t);
    void setNodeValue(const QString& t);
    void setOptions(const QString& t);
    void setRawOptions(const QString& t);
    void setIexKind(int iex) { iex_ = iex; }
    // Appends a new node made from texts, owned by this one (not initialised: see Init).
    TzarvoPageComponent* addChild(const TzarvoNodeTexts& texts);
    // Appends a node of the same tree as a reference (this node does not own it); a node of
    // another tree is refused.
    void addChildComponent(TzarvoPageComponent* pc);
    // Whether pc is listed here as a child this node owns (not as a reference).
    bool ownsChild(const TzarvoPageComponent* pc) const;

    // Prepares the node after its texts were set. Throws ZarvoReadError for an option that must
    // be an integer and is not.
    void Init();
    // Init on every node of the tree, as a load does; throws as Init.
    void InitTree();
    void initVisEn();
    void fillColors();

    // The node's own option lookup: case-sensitive keys, the last match wins; with preferRaw,
    // rawOptions first, then options.
    QString getExtraValue(const QString& param, bool preferRaw = false) const;
    QString getPIN() const;
    bool isSpacer() const;
    static bool isCellType(const QString& t);
    bool isCell() const;

    int getNumberOfSections() const;
    TzarvoPageComponent* getSection(int secnr) const;
    int getNumberOfCells() const;
    TzarvoPageComponent* getCell(int cellnr) const;
    // The path from this node down to the page numbered pageNr; empty when not found.
    QList<TzarvoPageComponent*> findPage(int pageNr, int curdep, int maxdep);

    void refreshValuesDept(int d);
    void setValue(const QString& svalue, const QString& EIS, int Tag);
    // Asks for the energy manager's JSON of id; the answer comes to this node's setValue.
    void readEnergyJson(qint64 id);
    void processStatusString(const QString& group, const QString& value, const QString& vtype, int d);
    // The ids of the conditions processStatusString(…, d) may change: a status line of no other id
    // changes nothing. Each id once.
    QStringList conditionIds(int d) const;
    void refreshVisEnStatus();
    bool isEnabled();
    bool isVisible();
    void resetVisEnToAppOpen();
    void setGrouping();

    // Who the value reads of this node name: the tree's guarded object and the node's id in it
    // (the tree's generation and the node's index).
    QObject* senderObject() const;
    quint64 senderId() const;
    // The node a reply is for; none when its tree is gone or the pair names no node of it.
    static TzarvoPageComponent* fromSender(QObject* sender, quint64 senderId);

    // The components cache (typed-value stream inside zlib).
    QByteArray SaveToBytes() const;
    bool SaveToFile(const QString& fn) const;
    // Fills this (new, empty) root from the inflated file content; throws ZarvoReadError.
    void LoadFromBytes(const QByteArray& values);
    // Nothing happens when the file does not exist; false with error when it is damaged.
    bool LoadFromFile(const QString& fn, QString* error = nullptr);

    // The tree this node belongs to and its place in it (0 for the root).
    TzarvoComponentTree* tree() const { return tree_; }
    // What the nodes of this tree ask of the controller; none for a tree made without one.
    IzarvoNodeBinding* binding() const;
    quint32 index() const { return index_; }

private:
    friend class TzarvoComponentTree;
    friend class TzarvoComponentReader;
    void decodeFrom(TValueReader& r);
    enum Text : quint8 { kName, kType, kStatusGroup, kSendGroup, kValue, kExtra, kExtraRaw, kTextCount };
    enum ColorIndex { kBg, kFg, kSp, kBarBg, kBarFg };
    enum Flag : quint8 {
        kTop = 1,
        kBottom = 2,
        kShadow = 4,
        kInPhotoPage = 8,
        kOwnsTree = 16,
    };
    // A node in a tree's arena.
    TzarvoPageComponent(TzarvoComponentTree* tree, quint32 index);
    void setFlag(Flag f, bool on) { flags_ = on ? quint8(flags_ | f) : quint8(flags_ & ~f); }
    // Init and initVisEn with the conditions of option texts met before at hand (none: read them).
    void init(TzarvoConditionMemo* memo);
    void initVisEn(TzarvoConditionMemo* memo);
    QStringView view(Text t) const;
    // Extras of the node, or their zero when it has none.
    template <typename T> T extra(T TzarvoNodeExt::*field) const;
    bool colorGiven(int which) const;
    TAlphaColor color(int which) const;
    void setText(Text t, const QString& v);
    bool typeIs(quint8 known) const { return type_ == known; }
    QString valueKey() const;
    bool conditionHolds(quint8 mode, quint8& cval, quint64 cid, int tag);
    void readValue(const QString& id, int tag);
    template <typename F> void forEachChild(F&& f) const;
    void refreshValues(int d, QList<const TzarvoPageComponent*>& path);
    void statusString(
        const QString& group, const QString& value, int d, QList<const TzarvoPageComponent*>& path);
    void collectConditionIds(int d, QList<const TzarvoPageComponent*>& path, QStringList& out) const;
    void resetVisEn(int depth, QList<const TzarvoPageComponent*>& path);
    bool findPath(int pageNr, int curdep, int maxdep, QList<TzarvoPageComponent*>& out,
        QList<const TzarvoPageComponent*>& path);
    void grouping(QList<const TzarvoPageComponent*>& path);

    TzarvoComponentTree* tree_;
    quint32 index_;
    // This node's children: kidCount_ slots of the tree's child table from kids_.
    quint32 kids_ = 0;
    quint32 kidCount_ = 0;
    // Texts as ids into the tree's pool (0: empty).
    quint32 text_[kTextCount] = {};
    // The node's extras (colours, camera, condition ids, sValue1): 0 none, else index + 1.
    quint32 ext_ = 0;
    qint32 iex_ = 0;
    quint8 type_;
    quint8 flags_ = 0;
    quint8 en_ = 1;
    quint8 vis_ = 1;
    quint8 enval_ = kConditionUnknown;
    quint8 visval_ = kConditionUnknown;
};

// A node held by a view that may outlive the node's tree: reads as none once the tree is freed,
// as QPointer does for objects.
class TzarvoNodePointer {
public:
    TzarvoNodePointer() = default;
    TzarvoNodePointer(TzarvoPageComponent* n) { *this = n; }
    TzarvoNodePointer& operator=(TzarvoPageComponent* n)
    {
        tree_ = n ? n->senderObject() : nullptr;
        id_ = n ? n->senderId() : 0;
        return *this;
    }
    TzarvoPageComponent* data() const { return TzarvoPageComponent::fromSender(tree_.data(), id_); }
    operator TzarvoPageComponent*() const { return data(); }
    TzarvoPageComponent* operator->() const { return data(); }
    TzarvoPageComponent& operator*() const { return *data(); }
    bool isNull() const { return !data(); }

private:
    QPointer<QObject> tree_;
    quint64 id_ = 0;
};

// The TDateTime of the original runtime (days since 1899-12-30, local time), as kept in
// `currentFValue` of weather and energy nodes.
double DateTimeToDays(const QDateTime& t);
