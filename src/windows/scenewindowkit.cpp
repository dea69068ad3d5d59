/*
 * Builds and places the fold-out add panel, and puts item lists into a window or takes them out.
 * The panel keeps no open flag: whether its items widget is hidden decides the width
 * PlaceAddPanel() gives it, so toggling means changing that and placing again.
 */
#include "windows/scenewindowkit.h"

#include "windows/scenecontroller.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

QString SceneListStyleSheet()
{
    // Label1 is held at 33px, the same as kAddPanelFolded, so the folded panel is exactly as wide
    // as its button; change both together.
    return QStringLiteral(
        "QWidget#SceneDetail, QWidget#SimuDetail, QWidget#AddItemPanel { background: #2b2e42; "
        "border-radius: 6px; }\n"
        "QScrollArea#sceneitemlist, QWidget#sceneitemrows { background: transparent; }\n"
        "QFrame#AddPanel { background: #3a3e57; border-radius: 6px; }\n"
        "QPushButton#Label1 { background: transparent; color: #ffffff; border: none; font-size: 16pt; "
        "min-width: 33px; max-width: 33px; }\n"
        // Delete mode is on while the button stays down.
        "QPushButton#DeleteButton:checked { background: #c62828; color: #ffffff; border: none; }\n");
}

TAddPanel MakeAddPanel(QWidget* page)
{
    TAddPanel p;
    p.panel = new QFrame(page);
    p.panel->setObjectName(QStringLiteral("AddPanel"));
    auto* row = new QHBoxLayout(p.panel);
    row->setContentsMargins(0, 5, 5, 5);
    row->setSpacing(0);
    p.label = new QPushButton(QStringLiteral("+"), p.panel);
    p.label->setObjectName(QStringLiteral("Label1"));
    p.label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    row->addWidget(p.label);
    p.items = new QWidget(p.panel);
    p.items->setObjectName(QStringLiteral("AddItemPanel"));
    // A plain QWidget paints its style sheet background only with this attribute.
    p.items->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(p.items);
    column->setContentsMargins(0, 4, 0, 4);
    row->addWidget(p.items, 1);
    p.items->hide();
    return p;
}

void PlaceAddPanel(const TAddPanel& p, QWidget* listArea, int rightMargin)
{
    QWidget* page = p.panel->parentWidget();
    // Unlike isVisible(), this gives the right answer before the page itself is on screen.
    const bool open = p.items->isVisibleTo(p.panel);
    const QPoint at = listArea->mapTo(page, QPoint(0, 0));
    const int w = open ? kAddPanelOpen : kAddPanelFolded;
    // The right edge stays put: on a page 1000 wide with margin 10, x is 650 when open and 957
    // when folded, both ending at 990.
    p.panel->setGeometry(page->width() - rightMargin - w, at.y(), w, listArea->height());
    p.panel->raise();
}

TzarvoSceneController* HostSceneList(
    const TzarvoCellKit& kit, QWidget* host, SceneItemList* items, bool partList)
{
    auto* l = new TzarvoSceneController(kit, host, items, partList);
    host->layout()->addWidget(l);
    l->show();
    return l;
}

void FreeSceneList(QPointer<TzarvoSceneController>& list)
{
    if (TzarvoSceneController* l = list.data()) {
        l->detachLists();
        l->hide();
        l->setParent(nullptr);
        l->deleteLater();
    }
    // Deletion waits for the event loop, so until then the QPointer would still hand out the dying
    // list.
    list = nullptr;
}
