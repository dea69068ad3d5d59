#pragma once
// The frame tree as data: what the profile and the layouts cache say about each frame, and the
// sizing rule of a container's children. The widgets (TzarvoFrame) are built from it.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The fields a frame reads from the profile; shared by the data tree and the widget.
struct TzarvoFrameFields {
    QString frameAlign = QStringLiteral("d");
    QString frameType = QStringLiteral("p");
    QString framePt = QStringLiteral("r");
    qint32 framePv = 0;
    qint32 framePm = 0;
    qint32 frameId = -1;
    qint32 frameTarget = -1;
    qint32 framePage = -1;
    qint32 baseframeid = 0;

    bool operator==(const TzarvoFrameFields&) const = default;
};

struct TzarvoFrameData : TzarvoFrameFields {
    std::vector<std::unique_ptr<TzarvoFrameData>> childeren;

    TzarvoFrameData() = default;
    ~TzarvoFrameData();
    TzarvoFrameData(const TzarvoFrameData&) = delete;
    TzarvoFrameData& operator=(const TzarvoFrameData&) = delete;

    std::unique_ptr<TzarvoFrameData> clone() const;
    // Same fields and the same children, in order.
    bool sameTree(const TzarvoFrameData& other) const;
    // Depth of the tree below this frame (0 for a leaf).
    int depth() const;

    // The layouts cache (typed-value stream inside zlib).
    QByteArray SaveToBytes() const;
    bool SaveToFile(const QString& fn) const;
    // Reads into this frame (made with the defaults); what was read before an error stays.
    // Throws ZarvoReadError.
    void LoadFromBytes(const QByteArray& values);
    // Nothing happens when the file does not exist; false with error when it is damaged.
    bool LoadFromFile(const QString& fn, QString* error = nullptr);
};

// Frames nested deeper than this are refused by the readers (real layouts are two or three deep).
inline constexpr int kMaxFrameDepth = 32;

// Sizing of a container's children along its direction.
enum class TFrameNotice { None, WillShow, WillHide };
struct TFrameSizeIn {
    QString pt; // "x", "p", "r" or anything else (never sized)
    int pv = 0; // pixels or percent
    int pm = 0; // minimum: shown only when the length available is greater
    bool visible = true;
    int length = 0; // current length
};
struct TFrameSizeOut {
    bool visible = true;
    int length = 0;
    TFrameNotice notice = TFrameNotice::None;
};
// Fixed children first, then percent children, then the rest shared equally, in child order.
std::vector<TFrameSizeOut> ComputeFrameSizes(int containerLength, const std::vector<TFrameSizeIn>& children);

// Docking of a child along its container's direction.
enum class TFrameDock { Start, End, StartOutermost, EndOutermost };
TFrameDock FrameDock(const QString& containerType, const QString& frameAlign);
// Offsets of visible children along the direction: outermost docks outside the normal ones,
// siblings on the same side follow each other in child order.
struct TFrameDockIn {
    TFrameDock dock = TFrameDock::Start;
    int length = 0;
    bool visible = true;
};
std::vector<int> ComputeFrameOffsets(int containerLength, const std::vector<TFrameDockIn>& children);
