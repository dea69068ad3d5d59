#pragma once
// The full-screen player: album art, two lines of what is playing, a seek bar with elapsed and
// remaining time, volume and mute, shuffle, previous, play/pause, next and repeat, a favourites
// panel sliding in from the right and a rooms panel sliding in from the left. It lies on the
// layout's top panel and reads no status itself: its opener (a list cell or a photo page) hands it
// every decoded status, hears its user activity, refreshes for it and closes it.
#include "controller/services.h"
#include "media/playerlayout.h"
#include "media/playerstatus.h"
#include "pages/pagekit.h"
#include "pages/photoviews.h"
#include "pages/zwidgets.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPropertyAnimation;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class TPlayerControls;
class TSonosFSView;
class TzFlexLabel;
class TzLabel;
class TzPlayerArt;
class TzPlayerButton;
class TzPlayerCover;
class TzPlayerSlider;
class TzTimer;

// The seek track with the progress over it (both a dotted tile); a tap reports its X.
class TzPlayerSeekBar : public QWidget {
    Q_OBJECT
public:
    explicit TzPlayerSeekBar(QWidget* parent);
    void setFraction(double f);
    double fraction() const { return fraction_; }
    void setColours(TAlphaColor track, TAlphaColor progress);
    std::function<void(double x)> onSeek;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    double fraction_ = 0;
    TAlphaColor track_ = 0;
    TAlphaColor progress_ = 0;
    QPixmap trackTile_;
    QPixmap progressTile_;
    bool pressed_ = false;
};

// One favourite or playlist: a tap plays it.
class TfavplItem : public TzTapTarget {
    Q_OBJECT
public:
    TfavplItem(QWidget* parent, TSonosFSView* view, const TPlayerFavourite& entry);
    TPlayerFavourite entry;
    QPointer<TSonosFSView> fs;
    void layout(int w);
    void onClickItem();
    void UserActive();

protected:
    void paintEvent(QPaintEvent* e) override;
};

// One room: a check to join or leave this player's group and, in the group, its mute and volume.
class TgroupItem : public QWidget {
    Q_OBJECT
public:
    TgroupItem(QWidget* parent, TSonosFSView* view, const TPlayerRoom& room);
    ~TgroupItem() override;
    TPlayerRoom room;
    QPointer<TSonosFSView> fs;
    TzPlayerButton* incButton = nullptr;
    TzPlayerButton* muteButton = nullptr;
    TzPlayerSlider* vslider = nullptr;
    void layout(int w);
    // The player's own room: its check is grey and does nothing.
    void setFirst();
    void endani();
    void onClickMute();
    void onClickEnable();
    void onSliderChange();
    void UserActive();
    bool animating() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void animateHeight(int from, int to);
    QVariantAnimation* heightAni_ = nullptr;
    bool laying_ = false;
};

class TSonosFSView : public QWidget, public IzarvoFullScreenPlayer, public IzarvoImageReceiver {
    Q_OBJECT
public:
    TSonosFSView(const TzarvoCellKit& kit, QWidget* parent = nullptr);
    ~TSonosFSView() override;

    // What the view reads, writes and asks through.
    const TzarvoCellKit kit;

    // The opener: closing, user activity and fresh status go through it. A photo page passes
    // its request; a cell passes its own.
    void setOpener(const TFullScreenPlayerRequest& r);
    // Cuts the links to the opener (it is closing the view).
    void detachOpener();
    QPointer<QObject> cell;
    QPointer<QObject> photopage;

    QWidget* playerWidget() override { return this; }
    // One decoded status (nothing while the view is hidden).
    void processJson(const QString& s) override;
    // The album art the controller fetched; bytes that are no picture leave the art shown.
    void parseImage(const QByteArray& data) override;

    void doLayout();
    void updateStatus7String(const QString& s);
    // Every second while playing. A clock ticking is no user: it reports no activity, so an open
    // player that plays still lets the panel go idle.
    void updateSeekPositionTimer();
    // A tap released at x along the seek track.
    void seekMouseUp(double x);

    void onFavPLButtonClick();
    void onRoomButtonClick();
    void onExitButtonClick();
    void showFavPLView();
    void hideFavPLView();
    void showRoomView();
    void hideRoomView();
    void showRoomViewD();
    bool favouritesOpen() const;
    bool roomsOpen() const;
    void onFavPlClick(TfavplItem* item);
    void UserActive();
    void refreshMeta();

    TPlayerState state;
    TPlayerFullModel model;
    TPlayerFullColours colours;
    std::unique_ptr<TPlayerControls> controls;
    std::vector<TfavplItem*> favpl;
    std::vector<TgroupItem*> groups;

    TzRectangle* BGfill = nullptr;
    TzRectangle* BGfill2 = nullptr;
    TzRectangle* midline = nullptr;
    TzRectangle* midline2 = nullptr;
    TzPlayerArt* metaImage = nullptr;
    TzPlayerSeekBar* seekImage = nullptr;
    TzLabel* seekLabel1 = nullptr;
    TzLabel* seekLabel2 = nullptr;
    TzLabel* groupsTitle1 = nullptr;
    TzLabel* groupsTitle = nullptr;
    TzFlexLabel* musicLabel1 = nullptr;
    TzFlexLabel* musicLabel2 = nullptr;
    TzPlayerButton* exitButton = nullptr;
    TzPlayerButton* favplButton = nullptr;
    TzPlayerButton* roomButton = nullptr;
    QWidget* popupPanel1 = nullptr; // rooms
    QWidget* popupPanel2 = nullptr; // favourites
    QScrollArea* groupsLV = nullptr;
    QScrollArea* favplsLV = nullptr;
    TzPlayerCover* offlineView1 = nullptr;
    TzPlayerCover* offlineView2 = nullptr;
    TzTimer* seekTimer = nullptr;
    // The slides of the two panels (tests and the benchmark follow them).
    QPropertyAnimation* roomsSlide = nullptr;
    QPropertyAnimation* favouritesSlide = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void rebuildFavourites();
    void rebuildRooms();
    void layoutRows();
    void slide(QPropertyAnimation* a, QWidget* panel, int from, int to);
    void showCovers();
    void showSeekPosition();
    std::function<void()> endProc_;
    std::function<void()> userActiveProc_;
    std::function<void()> refreshProc_;
    QVBoxLayout* favList_ = nullptr;
    QVBoxLayout* roomList_ = nullptr;
};

// Opens the full-screen player of a photo page on parent (the layout's top panel).
IzarvoFullScreenPlayer* MakeFullScreenPlayer(
    const TzarvoCellKit& kit, const TFullScreenPlayerRequest& r, QWidget* parent);
