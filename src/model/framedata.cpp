/*
 * Reads and writes a tree of frames as a typed-value stream, and works out how a container's
 * children share its length. Saving and loading are two recursive walks that must take the fields
 * in the same order, because no field names are written. For layout, ComputeFrameSizes settles
 * which children are shown and how long they are, FrameDock turns an alignment text into a side,
 * and ComputeFrameOffsets places lengths from both ends. Both Compute functions answer in input
 * order, so index i means the same child.
 */
#include "model/framedata.h"

#include "base/typedvalue.h"

namespace {

const QString kV002 = QStringLiteral("V002");

void writeFrame(TValueWriter& w, const TzarvoFrameData& f)
{
    w.WriteString(kV002);
    w.WriteString(f.frameType);
    w.WriteString(f.framePt);
    w.WriteInteger(f.baseframeid);
    w.WriteInteger(f.framePv);
    w.WriteInteger(f.framePm);
    w.WriteInteger(f.frameId);
    w.WriteInteger(f.frameTarget);
    w.WriteInteger(f.framePage);
    w.WriteString(f.frameAlign);
    w.WriteListBegin();
    for (const auto& c : f.childeren)
        writeFrame(w, *c);
    w.WriteListEnd();
}

void readFrame(TValueReader& r, TzarvoFrameData& f, int depth)
{
    // A stream without the marker starts directly with the frame type, so the first string is one
    // or the other. The test is made anew for nested frames, as writeFrame puts the marker before
    // each of them too.
    const QString first = r.ReadString();
    const bool v2 = first == kV002;
    f.frameType = v2 ? r.ReadString() : first;
    f.framePt = r.ReadString();
    f.baseframeid = r.ReadInteger();
    f.framePv = r.ReadInteger();
    f.framePm = r.ReadInteger();
    f.frameId = r.ReadInteger();
    f.frameTarget = r.ReadInteger();
    f.framePage = r.ReadInteger();
    f.frameAlign = v2 ? r.ReadString() : QStringLiteral("d");
    r.ReadListBegin();
    while (!r.EndOfList()) {
        // The root is at depth 0, so with a limit of 32 a frame at depth 32 is read and a child of
        // it throws. The check comes before the child is made, which bounds the recursion whatever
        // the input holds.
        if (depth + 1 > kMaxFrameDepth)
            throw ZarvoReadError("Invalid layouts file: frames nested too deep");
        // Linked in before it is filled: if a read further down throws, the part already read
        // hangs in the tree.
        f.childeren.push_back(std::make_unique<TzarvoFrameData>());
        readFrame(r, *f.childeren.back(), depth + 1);
    }
    r.ReadListEnd();
}

} // namespace

TzarvoFrameData::~TzarvoFrameData() = default;

std::unique_ptr<TzarvoFrameData> TzarvoFrameData::clone() const
{
    auto c = std::make_unique<TzarvoFrameData>();
    static_cast<TzarvoFrameFields&>(*c) = *this;
    for (const auto& k : childeren)
        c->childeren.push_back(k->clone());
    return c;
}

bool TzarvoFrameData::sameTree(const TzarvoFrameData& o) const
{
    if (!(static_cast<const TzarvoFrameFields&>(*this) == o) || childeren.size() != o.childeren.size())
        return false;
    for (size_t i = 0; i < childeren.size(); ++i)
        if (!childeren[i]->sameTree(*o.childeren[i]))
            return false;
    return true;
}

int TzarvoFrameData::depth() const
{
    int d = 0;
    for (const auto& c : childeren)
        d = std::max(d, c->depth() + 1);
    return d;
}

QByteArray TzarvoFrameData::SaveToBytes() const
{
    QByteArray out;
    TValueWriter w(out);
    writeFrame(w, *this);
    return out;
}

bool TzarvoFrameData::SaveToFile(const QString& fn) const
{
    return WriteTypedValueFile(fn, SaveToBytes());
}

void TzarvoFrameData::LoadFromBytes(const QByteArray& values)
{
    TValueReader r(values);
    readFrame(r, *this, 0);
}

bool TzarvoFrameData::LoadFromFile(const QString& fn, QString* error)
{
    return LoadTypedValueFile(fn, error, [this](const QByteArray& v) { LoadFromBytes(v); });
}

std::vector<TFrameSizeOut> ComputeFrameSizes(int containerLength, const std::vector<TFrameSizeIn>& children)
{
    std::vector<TFrameSizeOut> out(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        out[i] = {children[i].visible, children[i].length, TFrameNotice::None};
    const int count = int(children.size());
    int left = containerLength;
    int handled = 0;
    auto show = [&](size_t i, int length) {
        out[i].length = length;
        left -= length;
        if (!out[i].visible) {
            out[i].visible = true;
            out[i].notice = TFrameNotice::WillShow;
        }
    };
    auto hide = [&](size_t i) {
        if (out[i].visible) {
            out[i].visible = false;
            out[i].notice = TFrameNotice::WillHide;
        }
    };
    for (size_t i = 0; i < children.size(); ++i) {
        const TFrameSizeIn& c = children[i];
        if (c.pt != QLatin1String("x"))
            continue;
        ++handled;
        if (left > c.pm)
            show(i, left > c.pv ? c.pv : left);
        else
            hide(i);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        const TFrameSizeIn& c = children[i];
        if (c.pt != QLatin1String("p"))
            continue;
        ++handled;
        // The percentage is of the whole container, not of what is left, and is cut down to an
        // integer: 50 of 333 gives 166. The product is formed in 64 bits because it can pass the
        // int range before the division.
        const int target = int(qint64(containerLength) * c.pv / 100);
        if (left > c.pm)
            show(i, left > target ? target : left);
        else
            hide(i);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        const TFrameSizeIn& c = children[i];
        if (c.pt != QLatin1String("r"))
            continue;
        // Children of no known kind still count in the share.
        const int share = count - handled > 0 ? left / (count - handled) : 0;
        // Counted after the share is taken, so later rest frames divide what is really left and
        // rounding is made up at the end: 100 over three gives 33, 33 and 34.
        ++handled;
        if (share > c.pm)
            show(i, share);
        else
            hide(i);
    }
    // The room a frame hidden for want of it leaves goes to the frames still shown, so a narrow
    // window shows no empty strip: to the first shown rest frame, else to the last shown frame.
    bool anyHidden = false;
    int used = 0;
    int firstRest = -1;
    int lastShown = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        const QString& pt = children[i].pt;
        if (out[i].visible)
            used += out[i].length;
        if (pt != QLatin1String("x") && pt != QLatin1String("p") && pt != QLatin1String("r"))
            continue;
        if (!out[i].visible) {
            anyHidden = true;
            continue;
        }
        lastShown = int(i);
        if (firstRest < 0 && pt == QLatin1String("r"))
            firstRest = int(i);
    }
    const int receiver = firstRest >= 0 ? firstRest : lastShown;
    // Without a hidden child, free room stays free. In a container of 100 with a fixed child of 30
    // and a percent child whose minimum is 80, the second finds 70 left and is hidden, so the
    // first grows from 30 to 100.
    if (anyHidden && receiver >= 0 && containerLength > used)
        out[size_t(receiver)].length += containerLength - used;
    return out;
}

// An alignment that does not belong to the container's direction falls back to Start: "b" counts
// in a "v" container, "r" in the others.
TFrameDock FrameDock(const QString& containerType, const QString& frameAlign)
{
    if (containerType == QLatin1String("v")) {
        if (frameAlign == QLatin1String("mt"))
            return TFrameDock::StartOutermost;
        if (frameAlign == QLatin1String("mb"))
            return TFrameDock::EndOutermost;
        if (frameAlign == QLatin1String("b"))
            return TFrameDock::End;
        return TFrameDock::Start;
    }
    if (frameAlign == QLatin1String("ml"))
        return TFrameDock::StartOutermost;
    if (frameAlign == QLatin1String("mr"))
        return TFrameDock::EndOutermost;
    if (frameAlign == QLatin1String("r"))
        return TFrameDock::End;
    return TFrameDock::Start;
}

std::vector<int> ComputeFrameOffsets(int containerLength, const std::vector<TFrameDockIn>& children)
{
    std::vector<int> out(children.size(), 0);
    int start = 0;
    int end = containerLength;
    // The order of the passes puts the outermost docks at the edges, as each pass goes on from
    // where the one before left start and end. In 100, a StartOutermost of 10, a Start of 20 and
    // an End of 30 land at 0, 10 and 70.
    for (TFrameDock pass :
        {TFrameDock::StartOutermost, TFrameDock::EndOutermost, TFrameDock::Start, TFrameDock::End}) {
        for (size_t i = 0; i < children.size(); ++i) {
            const TFrameDockIn& c = children[i];
            if (!c.visible || c.dock != pass)
                continue;
            if (pass == TFrameDock::StartOutermost || pass == TFrameDock::Start) {
                out[i] = start;
                start += c.length;
            } else {
                end -= c.length;
                out[i] = end;
            }
        }
    }
    return out;
}
