// The components cache: the configuration tree as a typed-value stream inside zlib.
#include "base/typedvalue.h"
#include "model/componenttree.h"
#include "model/pagecomponent.h"

#include <optional>
#include <vector>

namespace {

const QString kVersionText = QStringLiteral("zarvoComponentFileVersion");
const QString kLinkedPage = QStringLiteral("linkedpage");

// Limits of the cache reader: real trees are five levels deep and a large installation holds
// some hundred thousand nodes.
constexpr int kMaxComponentDepth = 64;
constexpr quint32 kMaxComponentNodes = 2'000'000;

using Tree = TzarvoComponentTree;

} // namespace

class TzarvoComponentWriter {
public:
    TzarvoComponentWriter(QByteArray& out, const Tree& tree)
        : w(out)
        , position(tree.nodeCount(), -1)
    {
    }

    void write(const TzarvoPageComponent* n)
    {
        // A node met again (a reference read from an older file) is written as a reference to
        // its position in the order of first writing.
        int& pos = position[n->index()];
        if (pos >= 0) {
            w.WriteString(QString());
            w.WriteString(kLinkedPage);
            w.WriteInteger(pos);
            return;
        }
        w.WriteString(n->name());
        w.WriteString(n->componentType());
        w.WriteString(n->statusGroup());
        w.WriteString(n->sendGroup());
        w.WriteString(n->nodeValue());
        w.WriteString(n->options());
        w.WriteString(n->rawOptions());
        w.WriteInteger(n->iexKind());
        pos = next++;
        w.WriteListBegin();
        for (int i = 0; i < n->childCount(); ++i)
            write(n->child(i));
        w.WriteListEnd();
    }

private:
    TValueWriter w;
    std::vector<int> position;
    int next = 0;
};

QByteArray TzarvoPageComponent::SaveToBytes() const
{
    QByteArray out;
    TValueWriter(out).WriteString(kVersionText + QStringLiteral(" 2"));
    TzarvoComponentWriter(out, *tree_).write(this);
    return out;
}

bool TzarvoPageComponent::SaveToFile(const QString& fn) const
{
    return WriteTypedValueFile(fn, SaveToBytes());
}

// Decodes the records straight into the tree: texts into its pool, nodes into its arena, the
// children of each node into one range once its list is closed.
class TzarvoComponentReader {
public:
    TzarvoComponentReader(TValueReader& values, TzarvoPageComponent& root)
        : r(values)
        , tree(*root.tree_)
        , root(root)
    {
    }

    // The records only: the nodes are prepared (InitTree) once the whole file is known good.
    void decode()
    {
        const QString first = r.ReadString();
        quint32 name = 0;
        if (first.left(25) == kVersionText) {
            version = StrToIntOrThrow(QStringView(first).mid(26));
            name = text();
        } else {
            name = tree.addText(first);
        }
        if (record(name, 0) & Tree::kReference)
            throw ZarvoReadError("Invalid component file: the root is a reference");
    }

private:
    // Reads the rest of a record whose name was read; answers the slot its parent lists.
    quintptr record(quint32 name, int depth)
    {
        const TValueReader::StringBytes typeBytes = r.ReadStringBytes();
        quint8 type = Tree::kOtherType;
        quint32 typeText = 0;
        if (typeBytes.type != TValueType::WString) {
            // The known types are ASCII: the same bytes in either single-byte type.
            type = Tree::knownTypeOf(typeBytes.bytes);
            typeText = type != Tree::kOtherType ? Tree::textOfKnownType(type)
                                                : tree.addText(typeBytes.bytes, encodingOf(typeBytes.type));
        } else {
            typeText = tree.addText(typeBytes.bytes, Tree::Encoding::Utf16LE);
            type = Tree::knownTypeOf(tree.view(typeText));
            if (type != Tree::kOtherType)
                typeText = Tree::textOfKnownType(type);
        }
        if (type == Tree::kLinkedPage) {
            const qint32 p = r.ReadInteger();
            if (p < 0 || size_t(p) >= done.size())
                throw ZarvoReadError("Invalid component file: a reference points nowhere");
            return Tree::slotOf(done[size_t(p)], false);
        }
        if (done.size() >= kMaxComponentNodes)
            throw ZarvoReadError("Invalid component file: too many nodes");
        TzarvoPageComponent* node = depth == 0 ? &root : tree.newNode();
        node->text_[TzarvoPageComponent::kName] = name;
        node->text_[TzarvoPageComponent::kType] = typeText;
        node->type_ = type;
        node->text_[TzarvoPageComponent::kStatusGroup] = text();
        node->text_[TzarvoPageComponent::kSendGroup] = text();
        node->text_[TzarvoPageComponent::kValue] = text();
        node->text_[TzarvoPageComponent::kExtra] = text();
        if (version >= 2) {
            node->text_[TzarvoPageComponent::kExtraRaw] = text();
            node->iex_ = r.ReadInteger();
        } else {
            node->text_[TzarvoPageComponent::kExtraRaw] = 0;
            node->iex_ = 0;
        }
        done.push_back(node);
        r.ReadListBegin();
        const size_t base = pending.size();
        while (!r.EndOfList()) {
            if (depth + 1 > kMaxComponentDepth)
                throw ZarvoReadError("Invalid component file: nested too deep");
            const quint32 childName = text();
            pending.push_back(record(childName, depth + 1));
        }
        r.ReadListEnd();
        tree.setChildren(node, pending.data() + base, quint32(pending.size() - base));
        pending.resize(base);
        return Tree::slotOf(node, true);
    }

    static Tree::Encoding encodingOf(TValueType t)
    {
        switch (t) {
        case TValueType::Utf8String:
            return Tree::Encoding::Utf8;
        case TValueType::WString:
            return Tree::Encoding::Utf16LE;
        default:
            return Tree::Encoding::Latin1;
        }
    }

    quint32 text()
    {
        const TValueReader::StringBytes s = r.ReadStringBytes();
        return tree.addText(s.bytes, encodingOf(s.type));
    }

    TValueReader& r;
    Tree& tree;
    TzarvoPageComponent& root;
    int version = 1;
    std::vector<TzarvoPageComponent*> done;
    // The children read so far of every open record, innermost last.
    std::vector<quintptr> pending;
};

namespace {

// Texts met while a tree is built share the pool's copies; the build is open until the nodes
// are prepared.
class TBuildScope {
public:
    TBuildScope(TzarvoComponentTree* tree, qsizetype valueBytes)
        : t(tree)
    {
        // About one text in twelve bytes of records.
        t->beginBuild(size_t(valueBytes) / 12);
    }
    ~TBuildScope() { t->endBuild(); }
    TBuildScope(const TBuildScope&) = delete;
    TBuildScope& operator=(const TBuildScope&) = delete;

private:
    TzarvoComponentTree* t;
};

} // namespace

void TzarvoPageComponent::decodeFrom(TValueReader& r)
{
    if (index_ != 0 || kidCount_ != 0 || tree_->nodeCount() != 1)
        throw ZarvoReadError("A components cache is read into a new, empty tree only");
    TzarvoComponentReader(r, *this).decode();
}

void TzarvoPageComponent::LoadFromBytes(const QByteArray& values)
{
    TBuildScope build(tree_, values.size());
    TValueReader r(values);
    decodeFrom(r);
    InitTree();
}

bool TzarvoPageComponent::LoadFromFile(const QString& fn, QString* error)
{
    // The file is inflated while its first records are decoded. The nodes are prepared, and the
    // account's values reset, only once the stream proved whole.
    std::optional<TBuildScope> build;
    const bool read = StreamTypedValueFile(fn, error, [&](TValueReader& r) {
        build.emplace(tree_, r.SizeHint());
        decodeFrom(r);
    });
    if (!read || !build)
        return read;
    try {
        InitTree();
    } catch (const ZarvoReadError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}
