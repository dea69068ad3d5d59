#pragma once
// The rules the layout and the pages apply to pushed status: the page conditions' subscriptions,
// the alert message placeholders and the alert repeat limit, and where a page's background
// picture goes.
#include "model/statusbus.h"
#include "pages/photoroute.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class TzarvoPageComponent;

// A page node's visibility and enable conditions (its subtree to depth 15) follow the status lines
// of their ids, before the cells of each line. Renewed when the page is built anew.
class TPageConditions {
public:
    void subscribe(TStatusBus* bus, TzarvoPageComponent* node, TStatusChannel channel);
    void clear() { subs_.clear(); }

private:
    std::vector<TStatusSubscription> subs_;
};

// The alert text: "[x]" the value, "[d]" dd-mm, "[D]" dd-mm-yyyy, "[t]" hh:nn, "[T]" hh:nn:ss;
// case-sensitive, and text put in is never scanned again.
QString FormatAlertMessage(const QString& message, const QString& value, const QDateTime& now);

// The alert was shown less than its limit ago (a never-shown alert always shows).
bool AlertSuppressed(int maxEvery, const QDateTime& lastDone, const QDateTime& now);

// Where a list page puts its background picture: mode 2 and 3 scale to the visible area (W x H,
// H raised to the page height when that is larger) at scroll position v; other modes cover the
// page. Nothing when the picture or the area is empty.
std::optional<QRectF> BackgroundPlacement(
    int mode, double W, double H, double pageW, double pageH, double bw, double bh, double v);
