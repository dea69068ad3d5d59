#pragma once
// The root panel of the page interface of the current account. For now it holds no frames: it
// offers what the controller object calls and does the least that each call asks.
#include "controller/services.h"

#include <QWidget>

class TzarvoLayout : public QWidget, public IzarvoLayout {
    Q_OBJECT
public:
    explicit TzarvoLayout(QWidget* parent = nullptr);
    ~TzarvoLayout() override;

    QObject* layoutObject() override { return this; }
    void RefreshValues(QObject* sender) override;
    void processStatusData(const QString& s) override;
    void GotoPageNr(int i) override;
    void iconsVisibilityUpdate() override;
    void RefreshImages() override;
    void snapshotsucces(int snapid, const QByteArray& data) override;
    void snapshotfailed(int snapid) override;
};
