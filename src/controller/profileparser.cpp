#include "controller/profileparser.h"

#include "base/localimages.h"
#include "base/text.h"
#include "base/typedvalue.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "model/textpool.h"

#include <QHash>

#include <pugixml.hpp>

#include <cstring>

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
    const size_t len = std::strlen(t);
    if (len > 0 && len < 10) {
        size_t i = t[0] == '-' ? 1 : 0;
        qint32 v = 0;
        bool digits = i < len;
        for (; i < len && digits; ++i) {
            digits = t[i] >= '0' && t[i] <= '9';
            v = v * 10 + (t[i] - '0');
        }
        if (digits)
            return t[0] == '-' ? -v : v;
    }
    return StrToIntOrThrow(QString::fromUtf8(t));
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
    void parse(const QByteArray& xml, TProfileParseResult& res)
    {
        {
            // The document goes as soon as it is read: the tree is built from copies. An element's
            // first text is kept in the element itself: the same texts with half the nodes.
            pugi::xml_document doc;
            const pugi::xml_parse_result pr = doc.load_buffer(
                xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_embed_pcdata);
            if (!pr)
                throw ZarvoReadError(QStringLiteral("The configuration is no valid XML (%1 at offset %2)")
                                         .arg(QString::fromUtf8(pr.description()))
                                         .arg(qint64(pr.offset))
                                         .toStdString());
            // The pool keeps pointers into the document: it goes with it.
            TTextPool pool;
            texts = &pool;
            walk(doc);
            texts = nullptr;
        }
        linkNavigationCells();
        // The start page leads the root's section, then every other page in number order.
        TzarvoPageComponent* start = nullptr;
        auto root = std::make_unique<TzarvoPageComponent>();
        root->cType = QStringLiteral("page");
        root->Name = QStringLiteral("base");
        root->value = QStringLiteral("-1");
        TzarvoPageComponent* rootSection = addSection(root.get());
        if (settings.startpage >= 1 && settings.startpage <= int(pages.size())
            && pages[size_t(settings.startpage - 1)]) {
            start = pages[size_t(settings.startpage - 1)].release();
            start->linked = true;
            rootSection->addChildComponent(start);
        } else if (settings.startpage != 0 && opts.onLog) {
            opts.onLog(QStringLiteral("Configuration: start page %1 is not among its %2 pages; ignored")
                           .arg(settings.startpage)
                           .arg(pages.size()));
        }
        for (auto& p : pages)
            if (p)
                rootSection->addChildComponent(p.release());
        pages.clear();
        root->InitTree();
        if (opts.demo > 0 && start) {
            TzarvoPageComponent* section = start->getSection(0);
            auto* stop = new TzarvoPageComponent(section);
            stop->cType = QStringLiteral("sendvalue");
            stop->Name = opts.stopDemoName;
            stop->extra = QStringLiteral("stopdemo=1");
            stop->initVisEn();
            section->addChildComponent(stop);
        }
        res.pageCount = int(rootSection->childeren.size());
        res.hasStartPage = start != nullptr;
        res.basePage = std::move(root);
        res.startFrame = buildFrames();
        res.settings = settings;
        if (opts.demo <= 0)
            res.images = std::move(images);
    }

    // Every element below top in document order, each before its children.
    void walk(const pugi::xml_node& top)
    {
        pugi::xml_node n = top.first_child();
        while (n) {
            const bool descend = n.type() != pugi::node_element || element(n);
            if (descend) {
                if (pugi::xml_node c = n.first_child()) {
                    n = c;
                    continue;
                }
            }
            while (!n.next_sibling()) {
                n = n.parent();
                if (!n || n == top)
                    return;
            }
            n = n.next_sibling();
        }
    }

    // Handles one element; false when nothing below it needs a visit.
    bool element(const pugi::xml_node& n)
    {
        const char* name = n.name();
        switch (name[0]) {
        case 'a':
            if (is(n, "alert"))
                alert(n);
            break;
        case 'c':
            if (is(n, "component"))
                return component(n);
            break;
        case 'd':
            if (is(n, "disablepwr"))
                settings.mainConfigPWREnabled = false;
            else if (is(n, "design_pref"))
                settings.preferedProfile = SafeStrToInt(textOf(n), -1);
            break;
        case 'f':
            if (is(n, "frame"))
                frame(n);
            else if (is(n, "frames"))
                frameGroup();
            break;
        case 'l':
            if (is(n, "limage"))
                image(n);
            break;
        case 'm':
            if (is(n, "md5"))
                settings.md5 = textOf(n);
            break;
        case 'p':
            if (is(n, "pwrsetup"))
                settings.deviceHasPWRSetup = true;
            break;
        case 'r':
            if (is(n, "returnpage"))
                settings.returnpage = intOf(n);
            else if (is(n, "returnpagetime"))
                settings.returnpageTime = intOf(n);
            break;
        case 's':
            if (is(n, "startpage"))
                settings.startpage = intOf(n);
            break;
        default:
            break;
        }
        return true;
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

    // Places one component. Its children are walked after it is placed, and only when one of
    // them could be an element of interest: a name that is no component field, or content below
    // it. The walk that called goes on into them, so nested components cost no stack.
    bool component(const pugi::xml_node& n)
    {
        Fields f;
        int& page = f.page;
        int& order = f.order;
        int& iex = f.iex;
        QString& type = f.type;
        QString& desc = f.desc;
        QString& statusgroup = f.statusgroup;
        QString& sendgroup = f.sendgroup;
        QString& value = f.value;
        QString& extra = f.extra;
        QString& rawextra = f.rawextra;
        bool walkChildren = false;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            // A text-only element holds its text itself.
            const bool hasChildren = bool(c.first_child());
            walkChildren |= hasChildren;
            auto text = [&] { return hasChildren ? c.text().get() : c.value(); };
            auto pooled = [&] { return texts->text(QByteArrayView(text()), TTextPool::Encoding::Utf8); };
            const char* name = c.name();
            bool field = true;
            switch (name[0]) {
            case 'p':
                if (sameName(name, "page"))
                    page = intOf(text());
                else
                    field = false;
                break;
            case 'o':
                if (sameName(name, "order"))
                    order = intOf(text());
                else
                    field = false;
                break;
            case 't':
                if (sameName(name, "type")) {
                    const char* t = text();
                    const QString* known = TzarvoPageComponent::knownTypeName(QByteArrayView(t));
                    type = known ? *known : Utf8ToQString(QByteArrayView(t));
                } else {
                    field = false;
                }
                break;
            case 'd':
                if (sameName(name, "desc"))
                    desc = pooled();
                else
                    field = false;
                break;
            case 's':
                if (sameName(name, "statusgroup"))
                    statusgroup = pooled();
                else if (sameName(name, "sendgroup"))
                    sendgroup = pooled();
                else
                    field = false;
                break;
            case 'v':
                if (sameName(name, "value"))
                    value = pooled();
                else
                    field = false;
                break;
            case 'e':
                if (sameName(name, "extra"))
                    extra = pooled();
                else
                    field = false;
                break;
            case 'r':
                if (sameName(name, "rawextra"))
                    rawextra = pooled();
                else
                    field = false;
                break;
            case 'i':
                if (sameName(name, "iex"))
                    iex = intOf(text());
                else
                    field = false;
                break;
            default:
                field = false;
                break;
            }
            if (!field)
                walkChildren = true;
        }
        place(std::move(f));
        return walkChildren;
    }

    // The children of one component; texts are moved into the node they fill.
    struct Fields {
        int page = 0;
        int order = 0;
        int iex = 0;
        QString type, desc, statusgroup, sendgroup, value, extra, rawextra;
    };

    void place(Fields&& f)
    {
        const int page = f.page;
        const int order = f.order;
        const QString& type = f.type;
        const QString& desc = f.desc;
        const QString& value = f.value;
        if (page <= 0 || order <= 0 || type.isEmpty())
            return;
        if (page > kMaxProfilePages)
            throw ZarvoReadError(QStringLiteral("The configuration names page %1, more than %2 pages")
                                     .arg(page)
                                     .arg(kMaxProfilePages)
                                     .toStdString());
        const bool isPage = type == QLatin1String("page");
        if (!isPage && type == QLatin1String("subpage") && opts.onLog)
            opts.onLog(
                QStringLiteral("subpage: ") + desc + QStringLiteral(" [") + value + QStringLiteral("]"));
        while (int(pages.size()) < page - 1)
            pages.push_back(newPage());
        auto fill = [&](TzarvoPageComponent* node, QString&& v) {
            node->Name = std::move(f.desc);
            node->statusgroup = std::move(f.statusgroup);
            node->sendgroup = std::move(f.sendgroup);
            node->value = std::move(v);
            node->extra = std::move(f.extra);
            node->extraraw = std::move(f.rawextra);
            node->iex = f.iex;
        };
        if (int(pages.size()) == page - 1)
            pages.push_back(newPage());
        TzarvoPageComponent* p = pages[size_t(page - 1)].get();
        if (isPage) {
            p->cType = type;
            fill(p, QString::number(page));
        } else {
            TzarvoPageComponent* section = p->childeren.first();
            auto* cell = new TzarvoPageComponent(section);
            cell->cType = type;
            fill(cell, std::move(f.value));
            section->childeren.append(cell);
        }
    }

    std::unique_ptr<TzarvoPageComponent> newPage()
    {
        auto p = std::make_unique<TzarvoPageComponent>();
        p->cType = TzarvoPageComponent::sharedTypeName(QStringLiteral("page"));
        addSection(p.get());
        return p;
    }

    TzarvoPageComponent* addSection(TzarvoPageComponent* page)
    {
        auto* s = new TzarvoPageComponent(page);
        s->cType = TzarvoPageComponent::sharedTypeName(QStringLiteral("section"));
        page->childeren.append(s);
        return s;
    }

    // Navigation cells take the name and options of the page they open (photo pages keep their
    // own cells as they are).
    void linkNavigationCells()
    {
        const int count = int(pages.size());
        for (auto& page : pages) {
            if (page->iex == 1 || page->childeren.isEmpty())
                continue;
            TzarvoPageComponent* section = page->childeren.first();
            for (TzarvoPageComponent* cell : std::as_const(section->childeren)) {
                if (!cell || cell->cType != QLatin1String("subpage"))
                    continue;
                bool ok = false;
                const int target = cell->value.trimmed().toInt(&ok);
                if (!ok || target < 1 || target > count)
                    continue;
                const TzarvoPageComponent* to = pages[size_t(target - 1)].get();
                cell->extra = to->extra;
                cell->extraraw = cell->extraraw + QLatin1Char(',') + to->extraraw;
                cell->Name = to->Name;
            }
        }
    }

    const TProfileParseOptions& opts;
    TzarvoAlerts* alerts = nullptr;
    TTextPool* texts = nullptr;
    TProfileSettings settings;
    std::vector<std::unique_ptr<TzarvoPageComponent>> pages;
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
