#include "controller/profileparser.h"

#include "base/localimages.h"
#include "base/text.h"
#include "base/typedvalue.h"
#include "model/alerts.h"
#include "model/componenttree.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "model/textpool.h"

#include <pugixml.hpp>

#include <bit>
#include <cstdio>
#include <type_traits>

TProfileParseResult::TProfileParseResult() = default;
TProfileParseResult::~TProfileParseResult() = default;
TProfileParseResult::TProfileParseResult(TProfileParseResult&&) noexcept = default;
TProfileParseResult& TProfileParseResult::operator=(TProfileParseResult&&) noexcept = default;

namespace {

// Element names are short: compared in line, without a call per name.
inline bool sameName(const char* a, const char* b)
{
    while (*b && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// A pugixml handle is one pointer to the library's node: whether it is empty, or two are the same
// node, is read here rather than through a call into the library for each test.
static_assert(sizeof(pugi::xml_node) == sizeof(const void*) && std::is_trivially_copyable_v<pugi::xml_node>);
inline const void* nodeId(const pugi::xml_node& n)
{
    return std::bit_cast<const void*>(n);
}

inline bool present(const pugi::xml_node& n)
{
    return nodeId(n) != nullptr;
}

// Only texts and elements are kept: no comments, declarations or instructions. An element's first
// text stays in the element itself (half the nodes); attributes are never read, so their values
// are left as they are.
constexpr unsigned kParseFlags
    = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_embed_pcdata;

bool is(const pugi::xml_node& n, const char* name)
{
    return sameName(n.name(), name);
}

QString textOf(const pugi::xml_node& n)
{
    return Utf8ToQString(QByteArrayView(n.text().get()));
}

qint32 intOf(const char* t);

qint32 intOf(const pugi::xml_node& n)
{
    return intOf(n.text().get());
}

qint32 intOf(const char* t)
{
    // Plain digits, the usual case, without a detour through QString.
    const char* p = t + (*t == '-' ? 1 : 0);
    qint32 v = 0;
    int k = 0;
    for (; k < 9 && p[k] >= '0' && p[k] <= '9'; ++k)
        v = v * 10 + (p[k] - '0');
    if (k > 0 && p[k] == 0)
        return *t == '-' ? -v : v;
    return StrToIntOrThrow(QString::fromUtf8(t));
}

// The child elements of a component that are its fields, in the order every profile writes them.
enum class ComponentField : quint8 {
    None,
    Page,
    Order,
    Type,
    Desc,
    StatusGroup,
    SendGroup,
    Value,
    Extra,
    RawExtra,
    Iex
};
constexpr const char* kFieldName[]
    = {"", "page", "order", "type", "desc", "statusgroup", "sendgroup", "value", "extra", "rawextra", "iex"};

// The field a profile writes after this one; none after the last.
constexpr ComponentField nextField(ComponentField f)
{
    return f == ComponentField::Iex ? ComponentField::None : ComponentField(quint8(f) + 1);
}

ComponentField fieldOf(const char* name)
{
    // By the first letter, then the rest compared in line up to the terminator: no length taken.
    const char* r = name + 1;
    switch (name[0]) {
    case 'd':
        return sameName(r, "esc") ? ComponentField::Desc : ComponentField::None;
    case 'e':
        return sameName(r, "xtra") ? ComponentField::Extra : ComponentField::None;
    case 'i':
        return sameName(r, "ex") ? ComponentField::Iex : ComponentField::None;
    case 'o':
        return sameName(r, "rder") ? ComponentField::Order : ComponentField::None;
    case 'p':
        return sameName(r, "age") ? ComponentField::Page : ComponentField::None;
    case 'r':
        return sameName(r, "awextra") ? ComponentField::RawExtra : ComponentField::None;
    case 's':
        return sameName(r, "tatusgroup") ? ComponentField::StatusGroup
            : sameName(r, "endgroup")    ? ComponentField::SendGroup
                                         : ComponentField::None;
    case 't':
        return sameName(r, "ype") ? ComponentField::Type : ComponentField::None;
    case 'v':
        return sameName(r, "alue") ? ComponentField::Value : ComponentField::None;
    default:
        return ComponentField::None;
    }
}

class TProfileParser {
public:
    explicit TProfileParser(const TProfileParseOptions& o)
        : opts(o)
    {
    }

    TProfileParseResult run(const QByteArray& xml)
    {
        TProfileParseResult res;
        res.alerts = std::make_unique<TzarvoAlerts>();
        alerts = res.alerts.get();
        try {
            parse(xml, res);
            res.ok = true;
        } catch (const ZarvoReadError& e) {
            res.ok = false;
            res.error = QString::fromStdString(e.what());
            res.basePage.reset();
            res.startFrame.reset();
            res.images.clear();
            res.hasStartPage = false;
        }
        return res;
    }

private:
    using Tree = TzarvoComponentTree;

    void parse(const QByteArray& xml, TProfileParseResult& res)
    {
        auto root = std::make_unique<TzarvoPageComponent>(opts.binding);
        tree = root->tree();
        // About one text in forty bytes of a profile.
        tree->beginBuild(size_t(xml.size()) / 40);
        struct EndBuild {
            Tree* t;
            ~EndBuild() { t->endBuild(); }
        } endBuild {tree};
        {
            // The document goes as soon as it is read: the tree holds its own copies of the
            // texts.
            pugi::xml_document doc;
            const pugi::xml_parse_result pr
                = doc.load_buffer(xml.constData(), size_t(xml.size()), kParseFlags);
            if (!pr)
                throw ZarvoReadError(QStringLiteral("The configuration is no valid XML (%1 at offset %2)")
                                         .arg(QString::fromUtf8(pr.description()))
                                         .arg(qint64(pr.offset))
                                         .toStdString());
            walk(doc);
        }
        linkNavigationCells();
        // The start page leads the root's section, then every other page in number order.
        root->setComponentType(QStringLiteral("page"));
        root->setName(QStringLiteral("base"));
        root->setNodeValue(QStringLiteral("-1"));
        TzarvoPageComponent* rootSection = newSection();
        TzarvoPageComponent* start = nullptr;
        std::vector<quintptr> pageSlots;
        pageSlots.reserve(pages.size() + 1);
        if (settings.startpage >= 1 && settings.startpage <= int(pages.size())) {
            start = pages[size_t(settings.startpage - 1)].node;
            pageSlots.push_back(Tree::slotOf(start, true));
        } else if (settings.startpage != 0 && opts.onLog) {
            opts.onLog(QStringLiteral("Configuration: start page %1 is not among its %2 pages; ignored")
                           .arg(settings.startpage)
                           .arg(pages.size()));
        }
        for (const Page& p : pages)
            if (p.node != start)
                pageSlots.push_back(Tree::slotOf(p.node, true));
        placeChildren(root.get(), rootSection, pageSlots);
        root->InitTree();
        if (opts.demo > 0 && start) {
            TzarvoPageComponent* stop = start->getSection(0)->addChild({QStringLiteral("sendvalue"),
                opts.stopDemoName, {}, {}, {}, QStringLiteral("stopdemo=1"), {}, 0});
            stop->initVisEn();
        }
        res.pageCount = rootSection->childCount();
        res.hasStartPage = start != nullptr;
        res.basePage = std::move(root);
        res.startFrame = buildFrames();
        res.settings = settings;
        if (opts.demo <= 0)
            res.images = std::move(images);
    }

    // The children tables, built once every component is placed: root -> its section -> the
    // pages in order; each page -> its section -> its cells in document order.
    void placeChildren(
        TzarvoPageComponent* root, TzarvoPageComponent* rootSection, const std::vector<quintptr>& order)
    {
        size_t slotCount = 2 + order.size();
        for (const Page& p : pages)
            slotCount += 1 + p.cells;
        tree->reserveSlots(slotCount);
        const quintptr sectionSlot = Tree::slotOf(rootSection, true);
        tree->setChildren(root, &sectionSlot, 1);
        tree->setChildren(rootSection, order.data(), quint32(order.size()));
        std::vector<quintptr> cells;
        for (const Page& p : pages) {
            const quintptr s = Tree::slotOf(p.section, true);
            tree->setChildren(p.node, &s, 1);
            cells.clear();
            for (quint32 c = p.firstCell; c != 0; c = nextCell[c])
                cells.push_back(Tree::slotOf(tree->node(c), true));
            tree->setChildren(p.section, cells.data(), quint32(cells.size()));
        }
    }

    // Every element below top in document order, each before its children. Text and CDATA nodes
    // are visited too: they have no name, so they match nothing, and no children.
    void walk(pugi::xml_node top)
    {
        pugi::xml_node n = top.first_child();
        while (present(n)) {
            if (visit(n)) {
                const pugi::xml_node c = n.first_child();
                if (present(c)) {
                    n = c;
                    continue;
                }
            }
            for (;;) {
                const pugi::xml_node s = n.next_sibling();
                if (present(s)) {
                    n = s;
                    break;
                }
                n = n.parent();
                if (!present(n) || nodeId(n) == nodeId(top))
                    return;
            }
        }
    }

    // Handles one node; false when nothing below it needs a visit.
    bool visit(pugi::xml_node n)
    {
        const char* name = n.name();
        if (sameName(name, "component"))
            return component(n);
        element(name, n);
        return true;
    }

    // Every element of interest but a component, by its name.
    void element(const char* name, const pugi::xml_node& n)
    {
        switch (name[0]) {
        case 'a':
            if (sameName(name, "alert"))
                alert(n);
            break;
        case 'd':
            if (sameName(name, "disablepwr"))
                settings.mainConfigPWREnabled = false;
            else if (sameName(name, "design_pref"))
                settings.preferedProfile = SafeStrToInt(textOf(n), -1);
            break;
        case 'f':
            if (sameName(name, "frame"))
                frame(n);
            else if (sameName(name, "frames"))
                frameGroup();
            break;
        case 'l':
            if (sameName(name, "limage"))
                image(n);
            break;
        case 'm':
            if (sameName(name, "md5"))
                settings.md5 = textOf(n);
            break;
        case 'p':
            if (sameName(name, "pwrsetup"))
                settings.deviceHasPWRSetup = true;
            break;
        case 'r':
            if (sameName(name, "returnpage"))
                settings.returnpage = intOf(n);
            else if (sameName(name, "returnpagetime"))
                settings.returnpageTime = intOf(n);
            break;
        case 's':
            if (sameName(name, "startpage"))
                settings.startpage = intOf(n);
            break;
        default:
            break;
        }
    }

    void alert(const pugi::xml_node& n)
    {
        auto a = std::make_unique<TzarvoAlert>();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (is(c, "alertservice"))
                a->ServiceID = intOf(c);
            else if (is(c, "alertname"))
                a->Name = textOf(c);
            else if (is(c, "alertmessage"))
                a->Message = textOf(c);
            else if (is(c, "alertsound"))
                a->Sound = textOf(c);
            else if (is(c, "alertconnect"))
                a->Action = textOf(c);
            else if (is(c, "alertgotopage"))
                a->gotoPage = intOf(c);
            else if (is(c, "alertmaxevery"))
                a->maxEvery = intOf(c);
        }
        alerts->alerts.push_back(std::move(a));
    }

    void image(const pugi::xml_node& n)
    {
        auto i = std::make_unique<TImageInfo>();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (is(c, "limageID"))
                i->identifier = intOf(c);
            else if (is(c, "limageLocalName"))
                i->localName = textOf(c);
            else if (is(c, "limageVersion"))
                i->version = intOf(c);
            else if (is(c, "limageProfile"))
                i->profile = intOf(c);
            else if (is(c, "limageType"))
                i->itype = intOf(c);
            else if (is(c, "limageURL"))
                i->LoadURL = HexToUTF8String(textOf(c));
        }
        images.push_back(std::move(i));
    }

    // Frames are kept by index while the document is read; the tree is put together at the end,
    // when every group is known.
    struct PendingFrame {
        std::unique_ptr<TzarvoFrameData> data;
        int group = -1; // the group list that holds its children
    };

    void frame(const pugi::xml_node& n)
    {
        auto f = std::make_unique<TzarvoFrameData>();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (is(c, "type"))
                f->frameType = textOf(c);
            else if (is(c, "baseframeid"))
                f->baseframeid = intOf(c);
            else if (is(c, "pt"))
                f->framePt = textOf(c);
            else if (is(c, "pv"))
                f->framePv = intOf(c);
            else if (is(c, "pm"))
                f->framePm = intOf(c);
            else if (is(c, "id"))
                f->frameId = intOf(c);
            else if (is(c, "target"))
                f->frameTarget = intOf(c);
            else if (is(c, "page"))
                f->framePage = intOf(c);
            else if (is(c, "align"))
                f->frameAlign = textOf(c);
        }
        const int idx = int(frames.size());
        frames.push_back({std::move(f), -1});
        if (startFrame < 0)
            startFrame = idx;
        else if (currentGroup >= 0)
            groups[size_t(currentGroup)].push_back(idx);
        lastFrame = idx;
    }

    // A "frames" element: the frames after it become children of the frame read just before it,
    // until the next such element.
    void frameGroup()
    {
        groups.emplace_back();
        currentGroup = int(groups.size()) - 1;
        if (lastFrame >= 0)
            frames[size_t(lastFrame)].group = currentGroup;
    }

    std::unique_ptr<TzarvoFrameData> buildFrames()
    {
        if (startFrame < 0)
            return nullptr;
        return takeFrame(startFrame, 0);
    }

    std::unique_ptr<TzarvoFrameData> takeFrame(int idx, int depth)
    {
        if (depth > kMaxFrameDepth)
            throw ZarvoReadError("The configuration's frames are nested too deep");
        PendingFrame& pf = frames[size_t(idx)];
        std::unique_ptr<TzarvoFrameData> f = std::move(pf.data);
        if (pf.group >= 0)
            for (int child : groups[size_t(pf.group)])
                f->childeren.push_back(takeFrame(child, depth + 1));
        return f;
    }

    // The children of one component: its numbers, and its texts as ids of the tree's texts.
    enum Number { kPageNr, kOrder, kIex };
    enum Text { kType, kDesc, kStatus, kSend, kValue, kExtra, kRaw };
    struct Fields {
        int number[3] = {};
        quint8 type = Tree::kOtherType;
        quint32 text[7] = {};
    };
    // Where each field goes: a number or a text slot.
    struct Slot {
        bool number;
        quint8 index;
    };
    static constexpr Slot kSlot[]
        = {{false, 0}, {true, kPageNr}, {true, kOrder}, {false, kType}, {false, kDesc}, {false, kStatus},
            {false, kSend}, {false, kValue}, {false, kExtra}, {false, kRaw}, {true, kIex}};

    // Places one component. Its children are walked after it is placed, and only when one of
    // them could be an element of interest: a name that is no component field, or content below
    // it. The walk that called goes on into them, so nested components cost no stack.
    bool component(pugi::xml_node n)
    {
        Fields f;
        bool walkChildren = false;
        // A field where profiles write it is known by one comparison.
        ComponentField expected = ComponentField::Page;
        for (auto c = n.first_child(); present(c); c = c.next_sibling()) {
            const char* name = c.name();
            const ComponentField field
                = sameName(name, kFieldName[quint8(expected)]) ? expected : fieldOf(name);
            // Any other child (a text node has no name) is no field, and the walk looks into it.
            if (field == ComponentField::None) {
                walkChildren = true;
                continue;
            }
            expected = nextField(field);
            // A text-only field holds its text itself. One with more in it is walked too, and
            // its text is its first text, wherever it stands.
            const char* text;
            if (present(c.first_child())) {
                walkChildren = true;
                text = c.text().get();
            } else {
                text = c.value();
            }
            const Slot slot = kSlot[quint8(field)];
            if (slot.number) {
                f.number[slot.index] = intOf(text);
            } else if (field == ComponentField::Type) {
                const QByteArrayView t(text);
                f.type = Tree::knownTypeOf(t);
                f.text[kType] = f.type != Tree::kOtherType ? Tree::textOfKnownType(f.type)
                                                           : tree->addText(t, Tree::Encoding::Utf8);
            } else {
                f.text[slot.index] = *text ? tree->addText(QByteArrayView(text), Tree::Encoding::Utf8) : 0;
            }
        }
        place(f);
        return walkChildren;
    }

    void place(const Fields& f)
    {
        const int page = f.number[kPageNr];
        if (page <= 0 || f.number[kOrder] <= 0 || f.text[kType] == 0)
            return;
        if (page > kMaxProfilePages)
            throw ZarvoReadError(QStringLiteral("The configuration names page %1, more than %2 pages")
                                     .arg(page)
                                     .arg(kMaxProfilePages)
                                     .toStdString());
        const bool isPage = f.type == Tree::kPage;
        if (f.type == Tree::kSubpage && opts.onLog)
            opts.onLog(QStringLiteral("subpage: ") + tree->text(f.text[kDesc]) + QStringLiteral(" [")
                + tree->text(f.text[kValue]) + QStringLiteral("]"));
        while (int(pages.size()) < page)
            addPage();
        Page& p = pages[size_t(page - 1)];
        TzarvoPageComponent* node = p.node;
        if (!isPage) {
            node = tree->newNode();
            if (nextCell.size() <= node->index())
                nextCell.resize(size_t(node->index()) * 2 + 64, 0);
            if (p.lastCell)
                nextCell[p.lastCell] = node->index();
            else
                p.firstCell = node->index();
            p.lastCell = node->index();
            ++p.cells;
        }
        TzarvoTextIds ids;
        ids.type = f.text[kType];
        ids.name = f.text[kDesc];
        ids.statusGroup = f.text[kStatus];
        ids.sendGroup = f.text[kSend];
        ids.value = isPage ? pageNumberText(page) : f.text[kValue];
        ids.options = f.text[kExtra];
        ids.rawOptions = f.text[kRaw];
        Tree::setTexts(node, ids, f.type);
        node->setIexKind(f.number[kIex]);
    }

    quint32 pageNumberText(int page)
    {
        char digits[16];
        const int len = std::snprintf(digits, sizeof digits, "%d", page);
        return tree->addText(QByteArrayView(digits, len), Tree::Encoding::Latin1);
    }

    // A page without a component of its own yet: type "page", all else empty, with its section.
    void addPage()
    {
        Page p;
        p.node = tree->newNode();
        Tree::setTexts(p.node, {Tree::textOfKnownType(Tree::kPage)}, Tree::kPage);
        p.section = newSection();
        pages.push_back(p);
    }

    TzarvoPageComponent* newSection()
    {
        TzarvoPageComponent* s = tree->newNode();
        Tree::setTexts(s, {Tree::textOfKnownType(Tree::kSection)}, Tree::kSection);
        return s;
    }

    // Navigation cells take the name and options of the page they open (photo pages keep their
    // own cells as they are).
    void linkNavigationCells()
    {
        const int count = int(pages.size());
        for (const Page& page : pages) {
            if (page.node->iexKind() == 1)
                continue;
            for (quint32 c = page.firstCell; c != 0; c = nextCell[c]) {
                TzarvoPageComponent* cell = tree->node(c);
                if (Tree::typeOf(cell) != Tree::kSubpage)
                    continue;
                TzarvoTextIds ids = Tree::textsOf(cell);
                const int target = pageNumber(tree->view(ids.value));
                if (target < 1 || target > count)
                    continue;
                const TzarvoTextIds to = Tree::textsOf(pages[size_t(target - 1)].node);
                ids.options = to.options;
                ids.rawOptions = tree->joinTexts(ids.rawOptions, QLatin1Char(','), to.rawOptions);
                ids.name = to.name;
                Tree::setTexts(cell, ids, Tree::kSubpage);
            }
        }
    }

    // The number of the page a navigation cell opens; 0 when its value is no integer.
    static int pageNumber(QStringView v)
    {
        // Plain digits, the usual case, without the general conversion.
        if (!v.isEmpty() && v.size() < 10) {
            int n = 0;
            bool digits = true;
            for (QChar c : v) {
                digits = digits && c >= u'0' && c <= u'9';
                n = n * 10 + (c.unicode() - u'0');
            }
            if (digits)
                return n;
        }
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        return ok ? n : 0;
    }

    struct Page {
        TzarvoPageComponent* node = nullptr;
        TzarvoPageComponent* section = nullptr;
        // Its cells in document order: a chain through nextCell by node index.
        quint32 firstCell = 0;
        quint32 lastCell = 0;
        quint32 cells = 0;
    };

    const TProfileParseOptions& opts;
    TzarvoAlerts* alerts = nullptr;
    Tree* tree = nullptr;
    TProfileSettings settings;
    std::vector<Page> pages;
    std::vector<quint32> nextCell;
    std::vector<std::unique_ptr<TImageInfo>> images;
    std::vector<PendingFrame> frames;
    std::vector<std::vector<int>> groups;
    int startFrame = -1;
    int lastFrame = -1;
    int currentGroup = -1;
};

} // namespace

TProfileParseResult parseProfileXML(const QByteArray& xml, const TProfileParseOptions& options)
{
    TProfileParser parser(options);
    return parser.run(xml);
}
