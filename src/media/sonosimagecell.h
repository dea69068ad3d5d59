#pragma once
// The album-cover cell of a list page: one picture whose address is the value of the node's
// status group, fetched through the controller's proxy once per address.
#include "controller/services.h"
#include "pages/basecell.h"

#include <QImage>

class TzPlayerArt;

class TzarvoImageCell : public TzarvoBaseCell, public IzarvoImageReceiver {
    Q_OBJECT
public:
    TzarvoImageCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoImageCell() override;

    // The cell has no options.
    void setExtra(const QString&) override { }
    void doLayout(QObject* Sender) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void willHide() override { }
    void didShow() override { }
    // The picture's bytes; empty bytes clear it, bytes that are no picture leave it.
    void parseImage(const QByteArray& data) override;

    QString url;
    QImage metaBitmap;
    TzPlayerArt* image = nullptr;
    double xy = 1;

private:
    bool inDoLayout = false;
};
