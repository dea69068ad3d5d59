#pragma once
// A node of the configuration tree: pages, their sections and their cells. Nodes own their
// children (not through the Qt parent: a large tree would pay a child event per node); a child
// taken over from a cache reference stays owned where it was first read.
#include "base/types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// What the tree needs of the controller object and the theme. TMivo binds these; while unbound
// the account number is 0, reads go nowhere and the design is the classic one.
struct TzarvoTreeHooks {
    std::function<int()> accountNr;
    std::function<void(const QString& id, QObject* sender, int tag)> getValueForGroup;
    std::function<void(QObject* sender, qint64 id)> getPWRjson;
    std::function<void()> resetVisiblePageComponents;
    std::function<int()> designType;
    // The clock of the half-hour poll rule; the system clock when unbound.
    std::function<QDateTime()> now;
};
extern TzarvoTreeHooks PageComponentHooks;

// Condition values of `enval` and `visval` besides the known 0 and 1.
inline constexpr quint8 kConditionUnknown = 255;
inline constexpr quint8 kConditionPending = 254;
// Tags of the condition reads.
inline constexpr int kEnableTag = 55551;
inline constexpr int kVisibleTag = 55552;

class TzarvoPageComponent : public QObject {
    Q_OBJECT
public:
    explicit TzarvoPageComponent(QObject* owner = nullptr);
    ~TzarvoPageComponent() override;

    bool topOfGroup = false;
    bool bottomOfGroup = false;
    bool BottomShadowMargin = false;
    QString Name;
    QString cType;
    QString statusgroup;
    QString sendgroup;
    QString value;
    QString extra;
    QString extraraw;
    qint32 iex = 0;
    // Child nodes in order. A child this node owns (ownsChild) is freed with it; any other is a
    // reference to a node owned elsewhere in the tree.
    QList<TzarvoPageComponent*> childeren;
    bool bgColorSet = false;
    TAlphaColor bgColor = 0;
    bool fgColorSet = false;
    TAlphaColor fgColor = 0;
    bool spColorSet = false;
    TAlphaColor spColor = 0;
    bool bgBarColorSet = false;
    TAlphaColor bgBarColor = 0;
    bool fgBarColorSet = false;
    TAlphaColor fgBarColor = 0;
    qint32 bgImageID = 0;
    qint32 bgImageDisplayType = 0;
    qint32 pageIconColor = 0;
    QString FSValue1;
    qint32 camIv = 0;
    double camFv = 0;
    bool linked = false;
    bool inPhotoPage = false;
    quint8 en = 1;
    quint8 vis = 1;
    quint64 encid = 0;
    quint64 viscid = 0;
    quint8 enval = kConditionUnknown;
    quint8 visval = kConditionUnknown;

    // --- what cells, media views and windows read: they use only these, never the fields ---
    QString name() const { return Name; }
    QString componentType() const { return cType; }
    QString statusGroup() const { return statusgroup; }
    QString sendGroup() const { return sendgroup; }
    QString nodeValue() const { return value; }
    // The option text (key "=" value items separated by ",") and the raw one.
    QString options() const { return extra; }
    QString rawOptions() const { return extraraw; }
    int iexKind() const { return iex; }
    bool isTopOfGroup() const { return topOfGroup; }
    bool isBottomOfGroup() const { return bottomOfGroup; }
    bool hasBottomShadowMargin() const { return BottomShadowMargin; }
    bool isInPhotoPage() const { return inPhotoPage; }
    bool hasBgColor() const { return bgColorSet; }
    TAlphaColor backgroundColor() const { return bgColor; }
    bool hasFgColor() const { return fgColorSet; }
    TAlphaColor foregroundColor() const { return fgColor; }
    bool hasSpColor() const { return spColorSet; }
    TAlphaColor separatorColor() const { return spColor; }
    // Height / width of a camera's picture from its "size" option (0: not given), and its turn.
    double cameraAspect() const { return camFv; }
    int cameraRotation() const { return camIv; }
    // A text kept in memory only (the last decoded status record of the node's controller).
    QString sValue1() const { return FSValue1; }
    void setSValue1(const QString& v) { FSValue1 = v; }
    int childCount() const { return int(childeren.size()); }
    TzarvoPageComponent* child(int i) const { return i >= 0 && i < childeren.size() ? childeren[i] : nullptr; }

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

    // Appends pc; a node without an owner (node or Qt parent) becomes owned by this one, unless it
    // is this node or one of its ancestors (then it is a reference).
    void addChildComponent(TzarvoPageComponent* pc);
    bool ownsChild(const TzarvoPageComponent* pc) const { return pc && pc->owner_ == this; }
    // The node that owns this one; none for a root or a node owned by another kind of object.
    TzarvoPageComponent* ownerNode() const { return owner_; }

    // Prepares the node after its texts were set. Throws ZarvoReadError for an option that must
    // be an integer and is not.
    void Init();
    // Init on every node of the subtree this node owns, children before their parent, as a load
    // does. The store sees the same zero writes, in the same order, as from Init node by node.
    void InitTree();
    void initVisEn();
    void fillColors();

    // The node's own option lookup: case-sensitive keys, the last match wins; with preferRaw,
    // extraraw first, then extra.
    QString getExtraValue(const QString& param, bool preferRaw = false) const;
    QString getPIN() const;
    bool isSpacer() const;
    static bool isCellType(const QString& t);
    // One shared copy of a known component type: trees repeat them thousands of times.
    static QString sharedTypeName(const QString& t);
    // The shared copy of the known type whose UTF-8 text is t; none for any other text.
    static const QString* knownTypeName(QByteArrayView t);

    int getNumberOfSections() const;
    TzarvoPageComponent* getSection(int secnr) const;
    int getNumberOfCells() const;
    TzarvoPageComponent* getCell(int cellnr) const;
    // The path from this node down to the page numbered pageNr; empty when not found.
    QList<TzarvoPageComponent*> findPage(int pageNr, int curdep, int maxdep);

    void refreshValuesDept(int d);
    void setValue(const QString& svalue, const QString& EIS, int Tag);
    void processStatusString(const QString& group, const QString& value, const QString& vtype, int d);
    void refreshVisEnStatus();
    bool isEnabled();
    bool isVisible();
    void resetVisEnToAppOpen();
    void setGrouping();

    // The components cache (typed-value stream inside zlib).
    QByteArray SaveToBytes() const;
    bool SaveToFile(const QString& fn) const;
    // Fills this (new, empty) root from the inflated file content; throws ZarvoReadError.
    void LoadFromBytes(const QByteArray& values);
    // Nothing happens when the file does not exist; false with error when it is damaged.
    bool LoadFromFile(const QString& fn, QString* error = nullptr);

private:
    friend class TzarvoComponentReader;
    // The zero current values of a whole load, each value key written once at the end.
    class ZeroWrites;
    void init(ZeroWrites* zeros);
    static constexpr qsizetype kPrefetchAhead = 4;
    static void prefetchNode(const TzarvoPageComponent* n);
    QString valueKey() const;
    bool conditionHolds(quint8 mode, quint8& cval, quint64 cid, int tag);
    void refreshValues(int d, QList<const TzarvoPageComponent*>& path);
    void statusString(
        const QString& group, const QString& value, int d, QList<const TzarvoPageComponent*>& path);
    void resetVisEn(int depth, QList<const TzarvoPageComponent*>& path);
    bool findPath(int pageNr, int curdep, int maxdep, QList<TzarvoPageComponent*>& out,
        QList<const TzarvoPageComponent*>& path);
    void grouping(QList<const TzarvoPageComponent*>& path);

    TzarvoPageComponent* owner_ = nullptr;
    // What this node frees with itself, in the order it came to own them.
    QList<TzarvoPageComponent*> owned_;
};

// The TDateTime of the original runtime (days since 1899-12-30, local time), as kept in
// `currentFValue` of weather and energy nodes.
double DateTimeToDays(const QDateTime& t);
