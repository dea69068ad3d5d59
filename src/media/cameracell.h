#pragma once
// The list-page cell of a camera component: a title and one camera frame sized to the
// camera's picture. A component without a picture size is an intercom: the cell is invisible.
#include "pages/basecell.h"

#include <memory>

class TCameraFrame;
class TCameraStreams;

struct TCameraCellHeight {
    double height = 0;
    double frameTop = 0; // where the frame (design one: the card) begins
};
// Height of a camera cell of width w: a = w x ratio + 5 (below 0 -> 20, above 1000 -> 1000; at
// creation anything outside 0 .. 1000 -> 20), plus 30 with a title, plus extra; at least 44;
// design one 40 x scale more.
TCameraCellHeight CameraCellHeight(
    double w, double ratio, int extra, bool hasName, bool designOne, double scale, bool atCreation);

class TzarvoCameraCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    // streams: the threads its cameras' streams run on.
    TzarvoCameraCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc,
        std::shared_ptr<TCameraStreams> streams);
    ~TzarvoCameraCell() override;

    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void willHide() override;
    void didShow() override;
    void pauseDemoVideo() override;
    void showDemoVideo() override;
    void Connect();
    // An intercom-only cell stays hidden whatever its page shows.
    void setVisible(bool visible) override;

    TCameraFrame* cameraFrame = nullptr;
    bool onlyintercom = false;

private:
    bool hasName() const;
    bool laying_ = false;
};
