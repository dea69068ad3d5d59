#pragma once
// The firmware update window: reads the controller's firmware version and serial number, asks
// the maker's web service for the newest firmware, and on request has the controller update
// itself while showing its progress.
#include "windows/resultlinks.h"
#include "windows/windowservices.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class TzTimer;
class TzarvoLanguages;

// a.b.c of a version number a*1000000 + b*1000 + c.
QString FirmwareVersionText(int v);
// The values of the lines of a reply that begin with key, read from offset on (the key and its
// one separator). A reply of one line or none holds no values.
QStringList FirmwareReplyValues(const QString& text, const QString& key, int offset);
// A progress value as the window takes it: not a number or below 1 counts as 2 percent.
int FirmwareProgress(const QString& value);

// Status reads follow each other this far apart, and stop after this long.
inline constexpr int kFirmwarePollMs = 1000;
inline constexpr qint64 kFirmwarePollLimitMs = 30 * 60 * 1000;

class TFirmwareUpdateForm : public QDialog {
    Q_OBJECT
public:
    TFirmwareUpdateForm(IzarvoDeviceValues& values, IzarvoSession& session, IzarvoAccounts& accounts,
        IzarvoFirmwareEnergy& firmware, const TzarvoLanguages& words, const TzarvoTheme& theme,
        QWidget* parent = nullptr);
    ~TFirmwareUpdateForm() override;

    void FormShow();
    // The one handler of every answer: 1 firmware information, 2 availability, 3 update start or
    // status; -1, -4, -5 the information, the start or a status read failed.
    void fwResult(int error, int status, const QString& text);
    void Button1Click();
    void Button2Click();

    int currentfw = 0;
    int availablefw = 0;
    int statusint = 0;
    // A status read is due.
    bool polling() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    const TzarvoTheme& theme_;
    IzarvoDeviceValues& values_;
    IzarvoSession& session_;
    IzarvoAccounts& accounts_;
    IzarvoFirmwareEnergy& firmware_;
    const TzarvoLanguages& words_;
    TResultLinks results_ {this};
    void showProgress();
    void stopPolling();
    void setLines(const char* line2, const char* line3);

    TzTimer* poll_ = nullptr;
    qint64 pollStart_ = 0;
    bool open_ = false;
};
