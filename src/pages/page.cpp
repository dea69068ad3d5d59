/*
 * Stateless helpers that pages and cells share: resolving a navigation node to its page, finding
 * the page around a widget, and gathering a section's cells. Missing input gives null or an empty
 * list.
 */
#include "pages/page.h"

#include "model/pagecomponent.h"
#include "pages/cellkinds.h"

#include <QWidget>

TzarvoPageComponent* NavigationTarget(TzarvoPageComponent* node, TzarvoPageComponent* root)
{
    if (!node || node->componentType() != kSubpageType)
        return node;
    bool ok = false;
    const int number = node->nodeValue().trimmed().toInt(&ok);
    if (!ok || !root)
        return nullptr;
    // The last entry of the path is the page itself; a node value of " 12 " is trimmed and
    // searches for page 12.
    const QList<TzarvoPageComponent*> path = root->findPage(number, 0, 15);
    return path.isEmpty() ? nullptr : path.last();
}

IzarvoPage* FindPageAncestor(const QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* page = dynamic_cast<IzarvoPage*>(p))
            return page;
    return nullptr;
}

IzarvoPage* AsPage(QObject* o)
{
    // IzarvoPage is no QObject, so qobject_cast cannot find it.
    return dynamic_cast<IzarvoPage*>(o);
}

QList<TzarvoPageComponent*> SectionCells(const TzarvoPageComponent* section)
{
    QList<TzarvoPageComponent*> out;
    if (!section)
        return out;
    for (int i = 0; i < section->childCount(); ++i)
        if (TzarvoPageComponent* c = section->child(i); c && c->isCell())
            out.append(c);
    return out;
}
