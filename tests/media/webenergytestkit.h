#pragma once
// Shared pieces of the web, energy, charging-station and weather tests: the program's pictures
// and GIF files read from the source tree (the test programs do not lie beside an Images
// folder), base-64 JSON values, and a page of cells shown in a page stack as a frame holds it.
#include "base/languages.h"
#include "base/valuestore.h"
#include "media/mediapictures.h"
#include "media/webenergycells.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/basecell.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pages.h"

#include "support/testutil.h"

#include "support/testpagekit.h"

#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <ostream>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace webenergytest {

inline QString sourceImagesFolder()
{
    return testutil::fixturePath(QStringLiteral("../../resources/Images/"));
}

inline QImage sourcePicture(const QString& name)
{
    static QHash<QString, QImage> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QString file = name.contains(u'.') ? name : name + QStringLiteral(".png");
    const QImage img(sourceImagesFolder() + file);
    cache.insert(name, img);
    return img;
}

// Points the pictures and GIF files of the views at the source tree.
struct SourcePictures {
    explicit SourcePictures(TzarvoPictures& pictures)
    {
        pictures.named = sourcePicture;
        pictures.folder = sourceImagesFolder;
    }
};

inline QString base64Json(const QJsonObject& o)
{
    return QString::fromLatin1(QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64());
}

inline QString base64Text(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toBase64());
}

// A design of a theme for the life of the object; classic by default.
struct DesignScope {
    TzarvoTheme& theme;
    explicit DesignScope(TzarvoTheme& t, int type = 0, int scheme = 0)
        : theme(t)
    {
        theme.setDesign(type, scheme);
    }
    ~DesignScope() { theme.setDesign(0, 0); }
};

// A configuration tree with one page, shown in a page stack of its own inside a window, as a page
// frame holds it: the cells of the page count as shown.
struct PageHost {
    std::unique_ptr<TzarvoPageComponent> root;
    TzarvoPageComponent* page = nullptr;
    std::unique_ptr<QWidget> window;
    TzarvoPages* stack = nullptr;
    TTestPageKit& pk;

    explicit PageHost(TTestPageKit& kit)
        : pk(kit)
    {
        pk.theme.setDesign(0, 0);
        // The English texts of the translation table.
        pk.words.load(QStringLiteral("en"));
        // Every page starts without the values an earlier one kept.
        PruneStatusCache(0);
        RegisterWebEnergyCells(pk.parts);
        root = std::make_unique<TzarvoPageComponent>();
        root->setComponentType(QStringLiteral("page"));
        root->setName(QStringLiteral("base"));
        root->setNodeValue(QStringLiteral("-1"));
        root->addChild({QStringLiteral("section")});
        page = root->getSection(0)->addChild(
            {QStringLiteral("page"), QStringLiteral("Energy"), {}, {}, QStringLiteral("350")});
        page->addChild({QStringLiteral("section")});
    }
    ~PageHost() { window.reset(); }
    TzarvoPageComponent* addCell(const QString& type, const QString& name,
        const QString& statusgroup = QString(), const QString& extra = QString(),
        const QString& value = QString(), const QString& extraraw = QString())
    {
        return page->getSection(0)->addChild({type, name, statusgroup, {}, value, extra, extraraw});
    }
    // Builds and shows the page; w x h is the frame's size.
    void show(int w = 480, int h = 900)
    {
        window = std::make_unique<QWidget>();
        window->resize(w, h);
        stack = new TzarvoPages(pk.kit, nullptr, page, root.get());
        stack->setParent(window.get());
        stack->setGeometry(0, 0, w, h);
        window->show();
        QCoreApplication::processEvents();
    }
    TzarvoListPage* list() const { return stack && stack->top() ? stack->top()->listpage.data() : nullptr; }
    // The i-th cell of the class (design one adds spacers and headers around the page's cells).
    template <typename Cell> Cell* cell(int i) const
    {
        TzarvoListPage* l = list();
        if (!l)
            return nullptr;
        for (TzarvoBaseCell* c : l->cells)
            if (auto* t = qobject_cast<Cell*>(c); t && i-- == 0)
                return t;
        return nullptr;
    }
};

} // namespace webenergytest
