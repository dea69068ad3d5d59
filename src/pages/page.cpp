#include "pages/page.h"

#include <QWidget>

IzarvoPage* FindPageAncestor(const QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* page = dynamic_cast<IzarvoPage*>(p))
            return page;
    return nullptr;
}

IzarvoPage* AsPage(QObject* o)
{
    return dynamic_cast<IzarvoPage*>(o);
}
