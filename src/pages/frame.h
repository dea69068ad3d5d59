#pragma once
// The frame tree of the page interface: container frames place their child frames side by side
// ("h") or one above the other ("v"); a page frame ("p") holds one page stack.
#include "model/framedata.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TzarvoLayout;
class TzarvoPages;
class TzarvoPageComponent;

// What a frame asks of its page stack; the page stack implements it.
class IzarvoPageStack {
public:
    virtual ~IzarvoPageStack() = default;
    virtual QWidget* stackWidget() = 0;
    virtual void PushPage(TzarvoPageComponent* pc, bool asFirstPage) = 0;
    virtual void doLayout(QObject* sender) = 0;
    virtual void willShow() = 0;
    virtual void willHide() = 0;
    virtual void HideWebsites() = 0;
    virtual void ShowWebsites() = 0;
    virtual void pauseDemoVideo() = 0;
    virtual void showDemoVideo() = 0;
    virtual void RefreshValues(QObject* sender) = 0;
    virtual void RefreshImages() = 0;
    virtual void iconsVisibilityUpdate() = 0;
    virtual void doLayoutE() = 0;
};

class TzarvoFrame : public QWidget, public TzarvoFrameFields {
    Q_OBJECT
public:
    // zOwner is the creator (parent frame, or the form for a root); it does not own the frame.
    explicit TzarvoFrame(QObject* zOwner = nullptr);
    ~TzarvoFrame() override;

    // A frame tree with the fields and children of data; children become widget children.
    static std::unique_ptr<TzarvoFrame> fromData(const TzarvoFrameData& data, QObject* zOwner = nullptr);

    QObject* zOwner = nullptr;
    // Child frames in profile order, owned.
    QList<TzarvoFrame*> childeren;
    // The page stack of a page frame, owned; none until setLayoutRoot made it.
    TzarvoPages* page = nullptr;

    // The stack becomes a widget child of this frame, owned by it.
    void setPageStack(TzarvoPages* stack, IzarvoPageStack* ops);
    IzarvoPageStack* pageStack() const { return m_stack; }
    TzarvoLayout* layoutRoot() const { return m_layout; }
    TzarvoPageComponent* rootPage() const { return m_rootPage; }

    // Makes the stack of a page frame (with the layout's first page for the frame) and hands it
    // over with setPageStack.
    using TPageStackMaker = std::function<void(TzarvoFrame* frame)>;
    // `setLayout` of the tree: sets the layout, the widget parent and the configuration root for
    // the whole tree and gives every page frame without one its page stack from makeStack.
    void setLayoutRoot(
        TzarvoLayout* blayout, QWidget* bparent, TzarvoPageComponent* root, const TPageStackMaker& makeStack);
    // Every page frame back to its configured page.
    void InitPages();
    TzarvoPages* findFirstPages() const;
    // The first page stack whose frame is shown (not hidden below its minimum length).
    TzarvoPages* findFirstShownPages() const;
    void doLayout(QObject* sender = nullptr);
    // -2 stands for this frame's baseframeid.
    TzarvoFrame* getFrameById(int idtf);
    TzarvoFrame* getFirstVisibleFrame();
    // Shows pc on this frame's stack: as first page unless sender is that stack.
    void gotoPage(TzarvoPageComponent* pc, TzarvoPages* sender);
    bool isVis() const;
    bool hasMultipleFrames() const;
    // The frame's own visibility, whether or not its parents are on screen yet.
    bool isShownFlag() const { return m_shown; }
    void setShownFlag(bool on);

    void willShow();
    void willHide();
    void HideWebsites();
    void ShowWebsites();
    void pauseDemoVideo();
    void showDemoVideo();
    void RefreshValues(QObject* sender);
    void RefreshImages();
    void iconsVisibilityUpdate();
    void doLayoutE();

    void toData(TzarvoFrameData& out) const;

private:
    TzarvoFrame* findById(int idtf);
    // Page frame: its stack only; container: every child.
    void passToTop(void (TzarvoFrame::*self)(), void (IzarvoPageStack::*stack)());
    // Every child, then the frame's own stack if it has one.
    void passToAll(void (TzarvoFrame::*self)(), void (IzarvoPageStack::*stack)());
    TzarvoLayout* m_layout = nullptr;
    TzarvoPageComponent* m_rootPage = nullptr;
    IzarvoPageStack* m_stack = nullptr;
    bool m_shown = true;
};
