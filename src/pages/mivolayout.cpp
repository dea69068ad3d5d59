// The controller object's account cache files, the page interface built from them, and the image
// fetch of the image cache. These TMivo operations live with the page framework because they make
// its widgets.
#include "base/delayedtask.h"
#include "base/localimages.h"
#include "base/log.h"
#include "controller/accountcaches.h"
#include "controller/mivo.h"
#include "link/settings.h"
#include "pages/design.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pagecomponent.h"

namespace {

// basePage holds the configuration tree through this: the controller object knows a node only
// as an IzarvoPageNode.
class TzarvoPageTree : public IzarvoPageNode {
public:
    explicit TzarvoPageTree(std::unique_ptr<TzarvoPageComponent> r)
        : root(std::move(r))
    {
    }
    void setValue(const QString& value, const QString& eis, int tag) override
    {
        root->setValue(value, eis, tag);
    }
    void resetVisEnToAppOpen() override { root->resetVisEnToAppOpen(); }
    int childCount() const override { return int(root->childeren.size()); }

    std::unique_ptr<TzarvoPageComponent> root;
};

// A node that reads a value (its enable or visibility condition) names this object as the
// sender, so that the reply dispatch, which knows page nodes as IzarvoPageNode, reaches the node.
// It is no child of the node: the controller object watches senders, and a child freed with a tree
// that the controller object itself holds would report to it while it is being destroyed. It goes
// later instead, and a reply that still reaches it finds no node.
class TzarvoNodeLink : public QObject, public IzarvoPageNode {
public:
    explicit TzarvoNodeLink(TzarvoPageComponent* node)
        : node_(node)
    {
        connect(node, &QObject::destroyed, this, &QObject::deleteLater);
    }
    void setValue(const QString& value, const QString& eis, int tag) override
    {
        if (node_)
            node_->setValue(value, eis, tag);
    }
    void resetVisEnToAppOpen() override
    {
        if (node_)
            node_->resetVisEnToAppOpen();
    }
    int childCount() const override { return node_ ? int(node_->childeren.size()) : 0; }

private:
    QPointer<TzarvoPageComponent> node_;
};

constexpr const char* kLinkProperty = "zNodeLink";

QObject* senderFor(QObject* sender)
{
    auto* node = qobject_cast<TzarvoPageComponent*>(sender);
    if (!node)
        return sender;
    if (auto* link = node->property(kLinkProperty).value<QObject*>())
        return link;
    auto* link = new TzarvoNodeLink(node);
    node->setProperty(kLinkProperty, QVariant::fromValue<QObject*>(link));
    return link;
}

void makeLayout(TMivo& m)
{
    std::unique_ptr<TzarvoFrame> frames;
    if (m.XMLstartFrame)
        frames = TzarvoFrame::fromData(*m.XMLstartFrame);
    else
        frames = std::make_unique<TzarvoFrame>();
    auto* l = new TzarvoLayout(m.parent(), std::move(frames), m.basePageComponent());
    m.setLayout(l);
    if (m.onLayoutChanged)
        m.onLayoutChanged();
}

} // namespace

TzarvoPageComponent* TMivo::basePageComponent() const
{
    auto* tree = dynamic_cast<TzarvoPageTree*>(basePage.get());
    return tree ? tree->root.get() : nullptr;
}

void TMivo::setBasePage(std::unique_ptr<TzarvoPageComponent> root)
{
    if (root)
        basePage = std::make_unique<TzarvoPageTree>(std::move(root));
    else
        basePage.reset();
}

void TMivo::bindModelHooks()
{
    QPointer<TMivo> self(this);
    PageComponentHooks.accountNr = [self] { return self ? self->accountnr : 0; };
    PageComponentHooks.getValueForGroup = [self](const QString& id, QObject* sender, int tag) {
        if (self)
            self->getValueForGroup(id, senderFor(sender), tag);
    };
    PageComponentHooks.getPWRjson = [self](QObject* sender, qint64 id) {
        if (self)
            self->getPWRjson(senderFor(sender), quint64(id));
    };
    PageComponentHooks.resetVisiblePageComponents = [self] {
        if (self)
            self->resetVisiblePageComponents();
    };
    PageComponentHooks.designType = [] { return getDesignType(); };
    if (TLocalImages* cache = TLocalImages::instance()) {
        cache->hooks.accountNr = [self] { return self ? self->accountnr : 0; };
        cache->hooks.accountProfile = [self] {
            TzarvoSettings* acc = self ? self->currentAccount() : nullptr;
            return acc ? acc->Profile : 0;
        };
        cache->hooks.demoMode = [self] { return self && self->demo != 0; };
        cache->hooks.getLocalImage = [self](TImageInfo* item) {
            if (self)
                self->getLocalImage(item);
        };
    }
}

void TMivo::switchAccountFiles(int ac1, int ac2)
{
    if (TLocalImages* cache = TLocalImages::instance())
        cache->switchAccountImages(ac1, ac2);
    SwitchAccountCacheFiles(ac1, ac2);
}

void TMivo::removeAccountFiles(int ac)
{
    RemoveAccountCacheFiles(ac);
}

void TMivo::loadLayout()
{
    bindModelHooks();
    deleteLayout();
    basePage.reset();
    Alerts.reset();
    TAccountCaches caches = ReadAccountCaches(accountnr);
    if (!caches.error.isEmpty())
        Log(QStringLiteral("Mivo.loadLayout: ") + caches.error);
    setBasePage(std::move(caches.tree));
    XMLstartFrame = std::move(caches.frames);
    Alerts = std::move(caches.alerts);
    makeLayout(*this);
}

void TMivo::recreateLayout()
{
    setScaledCellFontSize(16 * GSF);
    deleteLayout();
    makeLayout(*this);
}

void TMivo::rescaleLayout()
{
    setDesignScale(GSF);
    setScaledCellFontSize(16 * GSF);
    CancelAllDelayed();
    cancelAllHTTPcalls();
    loadLayout();
}

void TMivo::getLocalImage(TImageInfo* Item)
{
    if (!Item)
        return;
    if (!Item->LoadURL.isEmpty()) {
        std::unique_ptr<IzarvoWebCall> call = webCallFactory_ ? webCallFactory_(this) : nullptr;
        if (!call)
            return;
        if (!IsFetchableImageURL(Item->LoadURL)) {
            Log(QStringLiteral("Mivo.getLocalImage: address refused"));
            return;
        }
        IzarvoWebCall* raw = call.get();
        // The call carries the image id, not the item: the index may change before it ends.
        raw->sid = Item->identifier;
        raw->onFinished = [this](IzarvoWebCall* c, const WebCallResult& r) { onFinishGetLocalImage(c, r); };
        httpcalls.push_back(std::move(call));
        raw->start(Item->LoadURL, QByteArray(), QString());
        return;
    }
    if (zarvoConnector)
        getLocalImage(Item->profile, Item->identifier);
}

void TMivo::onFinishGetLocalImage(IzarvoWebCall* call, const WebCallResult& result)
{
    const int id = call ? call->sid : 0;
    finishWebCall(call);
    if (TLocalImages* cache = TLocalImages::instance()) {
        if (result.ok && result.httpCode >= 200 && result.httpCode < 300) {
            cache->parseData(id, result.body);
        } else {
            // An error page is no picture; the next image is fetched all the same.
            Log(QStringLiteral("Mivo.onFinishGetLocalImage: image %1 failed (%2)")
                    .arg(id)
                    .arg(result.httpCode));
            cache->tryLoadNextImage();
        }
    }
    if (layout)
        layout->RefreshImages();
}
