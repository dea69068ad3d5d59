#pragma once
// The alert log: what the controller logged for the account's alerts, newest first as the
// controller lists them, under a first row that hides everything logged so far, with a viewer
// for the camera snapshot an alert may carry. Its content lives on one scroll box that the main
// window hosts in a sub-window.
#include "base/listitems.h"
#include "windows/resultlinks.h"
#include "windows/windowservices.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TActivityIndicator;
class TzarvoLanguages;
class TScrollBoxFix;

// Row roles: the tag (-1 the "Clear log" row) and the index of the alert a row shows.
inline constexpr int kAlertRowTagRole = Qt::UserRole;
inline constexpr int kAlertRowItemRole = Qt::UserRole + 1;
inline constexpr int kAlertRowWhenRole = Qt::UserRole + 2;
inline constexpr int kAlertRowSnapshotRole = Qt::UserRole + 3;

// The rows below "Clear log": the reply's last entry first, as the controller lists them.
std::vector<int> AlertRowOrder(int count);
// The time from which the log is shown after "Clear log": now in UTC seconds, truncated.
qint64 AlertClearTime(qint64 wallMs);

class TAlertLogForm : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The OK button: the main window closes the sub-window.
        std::function<void()> done;
    };

    TAlertLogForm(IzarvoDeviceValues& values, IzarvoFunctionData& data, IzarvoSession& session,
        IzarvoAccounts& accounts, const TzarvoLanguages& words, const TzarvoTheme& theme,
        QWidget* parent = nullptr);
    ~TAlertLogForm() override;

    Hooks hooks;
    TScrollBoxFix* ScrollBox = nullptr;
    int modalResult = 0;

    void FormShow();
    void Init();
    void InitDelayed();
    void LogLoaded(AlertLogItemList& l);
    void SnapShotLoad(int nid, const QImage& bmp);
    void rebuildList();
    void AlertsLVItemClick(QListWidgetItem* item);
    void Image1Click();
    void OKButtonClick();
    // Esc: an open snapshot viewer closes first (true); otherwise the window may close.
    bool escapePressed();

    // The window's own copies of the entries shown.
    std::vector<std::unique_ptr<AlertLogItem>> alerts;
    // The snapshot asked for last.
    int saveid = 0;

    QLabel* TitleLabel = nullptr;
    QFrame* Panel3 = nullptr;
    QListWidget* AlertsLV = nullptr;
    QPushButton* OKButton = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    TActivityIndicator* ImageLoading = nullptr;
    // Says that no picture came, in place of the picture.
    QLabel* ImageMissing = nullptr;
    static constexpr int kSnapshotWaitMs = 20000;
    // What the viewer shows (tests, renders); null when nothing.
    const QImage& shownSnapshot() const { return snapshot_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const TzarvoTheme& theme_;
    IzarvoDeviceValues& values_;
    IzarvoFunctionData& data_;
    IzarvoSession& session_;
    IzarvoAccounts& accounts_;
    const TzarvoLanguages& words_;
    TResultLinks results_ {this};
    void buildControls();
    void showSnapshot();

    QImage snapshot_;
    class TzTimer* snapshotWait_ = nullptr;
};

// The small circular activity indicator of the snapshot viewer; turns only while shown.
class TActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TActivityIndicator(QWidget* parent = nullptr);
    bool spinning() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    class TzTimer* timer_ = nullptr;
    int step_ = 0;
};
