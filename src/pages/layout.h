#pragma once
// The root panel of the page interface of the current account: the frame tree with its page
// stacks, the 3-second value poll of every page on every stack, the alerts pushed status carries
// (message, sound, page jump, camera snapshot), navigation by page number, the top panel
// for full-screen views, the full view of one page stack and the suspended phase.
#include "base/clock.h"
#include "controller/services.h"
#include "pages/frame.h"
#include "pages/pagekit.h"
#include "pages/statusroute.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class TzarvoAlertFrame;
class TzarvoAlerts;
class TzarvoPageComponent;
class TzarvoPages;
class TzRectangle;

// Where GotoPage opens a page.
enum class TGotoRoute { Nothing, PushOnSender, FrameWithId, FirstVisibleFrame };
TGotoRoute GotoPageRoute(int target, bool hasSender, bool frameFoundAndVisible, bool hasFirstVisibleFrame);

// A sound name from the configuration is played only when it is a plain name.
bool IsPlainSoundName(const QString& name);

class TzarvoLayout : public QWidget, public IzarvoLayout {
    Q_OBJECT
public:
    // bFrame: the root frame (none: no pages); pci: the root of the configuration tree (not owned).
    explicit TzarvoLayout(const TzarvoPageKit& kit, QObject* AOwner = nullptr,
        std::unique_ptr<TzarvoFrame> bFrame = nullptr, TzarvoPageComponent* pci = nullptr);
    ~TzarvoLayout() override;

    const TzarvoPageKit kit;

    QPointer<TzarvoFrame> frame;
    TzRectangle* BGfill = nullptr;
    QWidget* FGpanel = nullptr;
    bool killedphase = false;
    QPointer<TzarvoAlertFrame> alertframe;
    QPointer<QObject> zOwner;
    int snapshotfailedcount = 0;
    int lastsnapshotcam = 0;
    int lastsnapid = -1;
    // The fetch a moment after an alert is waiting; it fetches the snapshot current then.
    bool snapshotDue = false;
    std::unique_ptr<TzTimer> refreshtimer;
    QPointer<QWidget> currentFSframe;
    QPointer<TzarvoPages> currentFSpage;
    TzarvoPageComponent* MainPageComponent = nullptr;

    // The alert definitions in force; the controller's when unset.
    std::function<TzarvoAlerts*()> alertsSource;
    // The cells' confirmations, given by whoever hosts the layout: the question closes when its
    // subject goes while it is open. Unset: ConfirmQuestion.
    std::function<bool(QObject* subject, const QString& message)> askAbout;
    // A failed snapshot is asked for again at most this many times.
    static constexpr int kMaxSnapshotRetries = 3;

    void appWillClose();
    void changeKilledPhase(bool nkp);

    void doLayout(QObject* Sender);
    void doLayoutE();
    void iconsVisibilityUpdate() override;
    void RefreshImages() override;
    void ShowWebsites();
    void HideWebsites();
    void pauseDemoVideo();
    void showDemoVideo();
    void RefreshValues(QObject* Sender) override;

    TzarvoPageComponent* getPageComponent(int pnr);
    // The page a frame's new stack starts at: the frame's own page when the tree holds it (the
    // page InitPages puts there), else getPageComponent's answer.
    TzarvoPageComponent* firstStackPage(int pnr);
    void GotoPage(TzarvoPages* sender, TzarvoPageComponent* pagecomponent, int target);
    void GotoPageNr(int i) override;
    void returnToPage();
    bool setPreferFullView(TzarvoPages* page, bool yn);
    QWidget* getTopFrame();
    void hideTopFrame();

    void processAlert(int AlertID, int diftime, const QString& Value, int snapshotid, int snapshotcam);
    void snapshotsucces(int snapid, const QByteArray& data) override;
    void snapshotfailed(int snapid) override;
    void getSnapShotDelayed();

    QObject* layoutObject() override { return this; }
    TLayoutPlace place() const override;
    void restorePlace(const TLayoutPlace& place) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void startRefreshTimer();
    TzarvoPageComponent* findPlace(const TPagePlace& p);
    void returnHeldPages();
    bool heldPagesCheck_ = false;
    // Handles the alerts of one block in order, each id once; false when the layout went.
    bool handleAlerts(const std::vector<TAlertEvent>& alerts);
    // The status bus hands the alerts of every block here.
    TStatusSubscription alertSink_;
    struct AlertFlood {
        qint64 merged = 0;
        qint64 loggedAt = 0;
    };
    QHash<int, AlertFlood> alertFloods_;
    void giveBackFullView();
    TzarvoAlerts* alerts() const;
    QDateTime clock() const;
};
