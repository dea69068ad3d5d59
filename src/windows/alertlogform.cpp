/*
 * Shows the controller's alert log as a list, with an alert's camera snapshot in a viewer laid
 * over it. The widgets are built once; FormShow runs Init, which resets them, links the reply
 * handlers and asks for the log. The reply goes through LogLoaded into alerts, and rebuildList
 * makes rows that carry an index back into that vector, so rows and vector have to change
 * together. A tap on a row with a snapshot puts its id in saveid and asks for the picture.
 * SnapShotLoad takes the answer, or a null image from the wait timer, as the picture if the id
 * still matches.
 */
#include "windows/alertlogform.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "controller/frontdoor.h"
#include "link/settings.h"
#include "model/theme.h"
#include "pages/scrollboxfix.h"
#include "windows/windowlook.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScroller>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 420;
constexpr int kDesignHeight = 521;
// The picture is 24 wide with 8 free on either side, which makes 40. sizeHint and paint both take
// this off the text's width, so the two stay in step when it changes.
constexpr int kPictureRoom = 40;
constexpr int kRowPadding = 8;

QString ls(const TzarvoLanguages& words, const char* key)
{
    return words.text(QString::fromLatin1(key));
}

// Measuring and drawing share this font; with different ones the text would wrap differently from
// the height reserved for it.
QFont rowFont()
{
    QFont f;
    f.setPixelSize(14);
    return f;
}

QFont detailFont()
{
    QFont f;
    f.setPixelSize(12);
    return f;
}

// A row: the message from the left (after the picture's room), wrapped; the time right-aligned
// at the bottom; the snapshot picture in the room on the left.
class AlertRowDelegate : public QStyledItemDelegate {
public:
    AlertRowDelegate(const TzarvoTheme& theme, QObject* parent)
        : QStyledItemDelegate(parent)
        , theme_(theme)
    {
    }

    // Wraps the message at the width paint gives it: a row 380 wide leaves 380 - 40 - 8 = 332 for
    // text. If the text comes out 17 high and the detail font 14, a row with a time is 8 + 17 + 16
    // + 8 = 49 high; without a time it would be 33 and is raised to 48. Before the view has a
    // width, 380 is assumed.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int width = std::max(100, option.rect.width() > 0 ? option.rect.width() : 380);
        const QRect text = QFontMetrics(rowFont()).boundingRect(
            QRect(0, 0, width - kPictureRoom - kRowPadding, 1000), Qt::TextWordWrap, message(index));
        const bool hasWhen = !index.data(kAlertRowWhenRole).toString().isEmpty();
        const int h = kRowPadding + text.height() + (hasWhen ? QFontMetrics(detailFont()).height() + 2 : 0)
            + kRowPadding;
        return QSize(width, std::max(48, h));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool designOne = theme_.designOne();
        // Looked up at each paint, so a changed theme shows at the next repaint without a new
        // delegate.
        const TWindowPalette pal = WindowPalette(designOne, theme_.colorScheme());
        const QRect r = option.rect;
        p->save();
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(r, QColor::fromRgba(pal.border).lighter(110));
        // Separator under every row.
        p->setPen(QColor::fromRgba(pal.border));
        p->drawLine(r.left() + kPictureRoom, r.bottom(), r.right(), r.bottom());
        if (index.data(kAlertRowSnapshotRole).toBool()) {
            const QImage pic = TLocalImages::imageNamedOfColor(QStringLiteral("IM221w"), pal.listText);
            if (!pic.isNull()) {
                // Centred on the row's height: in a row 60 high the picture starts 18 below the
                // top.
                const QRect box(r.left() + 8, r.top() + (r.height() - 24) / 2, 24, 24);
                p->drawImage(box, pic.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
        }
        const QRect text = r.adjusted(kPictureRoom, kRowPadding, -kRowPadding, -kRowPadding);
        const QString when = index.data(kAlertRowWhenRole).toString();
        p->setPen(QColor::fromRgba(pal.listText));
        QFont font = rowFont();
        // The "Clear log" row is an action, not an alert.
        font.setBold(index.data(kAlertRowTagRole).isValid());
        p->setFont(font);
        // Has to equal the height sizeHint adds for the time. It is kept free under the message so
        // that the two do not overlap; a row without a time centres its message instead.
        const int whenHeight = when.isEmpty() ? 0 : QFontMetrics(detailFont()).height() + 2;
        p->drawText(text.adjusted(0, 0, 0, -whenHeight),
            Qt::TextWordWrap | Qt::AlignLeft | (whenHeight ? Qt::AlignTop : Qt::AlignVCenter),
            message(index));
        if (!when.isEmpty()) {
            p->setFont(detailFont());
            p->setPen(QColor::fromRgba(pal.secondaryText));
            p->drawText(text, Qt::AlignRight | Qt::AlignBottom, when);
        }
        p->restore();
    }

private:
    static QString message(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString(); }

private:
    const TzarvoTheme& theme_;
};

} // namespace

// Gives indexes into the reply, not row numbers: a count of 3 gives 2, 1, 0, and a count of 0
// gives an empty order.
std::vector<int> AlertRowOrder(int count)
{
    std::vector<int> order;
    for (int i = count - 1; i >= 0; --i)
        order.push_back(i);
    return order;
}

// Rounds towards the earlier second on both sides of zero: 1999 gives 1, -1 gives -1 and -1500
// gives -2. Plain division would turn the last two into 0 and -1.
qint64 AlertClearTime(qint64 wallMs)
{
    // Seconds since 1970 are UTC whatever the local zone; truncated, not rounded.
    return wallMs >= 0 ? wallMs / 1000 : -((-wallMs + 999) / 1000);
}

TAlertLogForm::TAlertLogForm(IzarvoDeviceValues& values, IzarvoFunctionData& data, IzarvoSession& session,
    IzarvoAccounts& accounts, const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , values_(values)
    , data_(data)
    , session_(session)
    , accounts_(accounts)
    , words_(words)
{
    setObjectName(QStringLiteral("alertlog"));
    setWindowTitle(QStringLiteral("Alert log"));
    // Has to come before buildControls, which puts its page into this box.
    ScrollBox = MakeHostedBox(this, kDesignWidth, kDesignHeight);
    buildControls();
}

TAlertLogForm::~TAlertLogForm()
{
    values_.RemoveAllSenders(this);
}

void TAlertLogForm::buildControls()
{
    auto* page = AddBoxPage(ScrollBox, QStringLiteral("alertlogcontent"));

    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(8, 10, 8, 10);
    root->setSpacing(8);
    // Titled like the other windows, so it never reads as text on the page.
    TitleLabel = new QLabel(page);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setProperty("role", QStringLiteral("heading"));
    root->addWidget(TitleLabel);
    Panel3 = new QFrame(page);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* listBox = new QVBoxLayout(Panel3);
    listBox->setContentsMargins(0, 0, 0, 0);
    AlertsLV = new QListWidget(Panel3);
    AlertsLV->setObjectName(QStringLiteral("AlertsLV"));
    // A view does not take ownership of its delegate; having the list as parent is what deletes
    // it.
    AlertsLV->setItemDelegate(new AlertRowDelegate(theme_, AlertsLV));
    AlertsLV->setSelectionMode(QAbstractItemView::NoSelection);
    AlertsLV->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    AlertsLV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AlertsLV->setWordWrap(true);
    // Rows differ in height with the length of their message, so the view may not take one row's
    // height for all.
    AlertsLV->setUniformItemSizes(false);
    AlertsLV->setMouseTracking(true);
    // A wall panel has no wheel: the list scrolls by dragging.
    QScroller::grabGesture(AlertsLV->viewport(), QScroller::LeftMouseButtonGesture);
    listBox->addWidget(AlertsLV);
    root->addWidget(Panel3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton(page);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setProperty("role", QStringLiteral("primary"));
    OKButton->setDefault(true);
    buttons->addWidget(OKButton);
    root->addLayout(buttons);

    // The viewer lies over the list, in its place and size.
    Panel1 = new QFrame(page);
    // The frame is in no layout. It shares its parent with Panel3, so eventFilter can copy that
    // panel's geometry as it stands.
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_StyledBackground);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: rgba(0, 0, 0, 200); border-radius: 6px; }"));
    auto* viewer = new QVBoxLayout(Panel1);
    viewer->setContentsMargins(4, 4, 4, 4);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // With this and the ignored size policy the pixmap's own size has no say in the label's size.
    // The picture is fitted to the panel, not the panel to the picture.
    Image1->setMinimumSize(1, 1);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    viewer->addWidget(Image1);
    ImageMissing = new QLabel(Panel1);
    ImageMissing->setObjectName(QStringLiteral("ImageMissing"));
    ImageMissing->setAlignment(Qt::AlignCenter);
    ImageMissing->setWordWrap(true);
    ImageMissing->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    viewer->addWidget(ImageMissing);
    ImageMissing->hide();
    ImageLoading = new TActivityIndicator(Panel1);
    // A snapshot that does not come in this time is told as missing.
    snapshotWait_ = new TzTimer(this);
    snapshotWait_->setSingleShot(true);
    snapshotWait_->setInterval(kSnapshotWaitMs);
    // Running out of time takes the same path as a failed fetch. saveid is read when the timer
    // fires, so the null image counts for the latest request.
    connect(snapshotWait_, &TzTimer::timeout, this, [this] { SnapShotLoad(saveid, QImage()); });
    Panel1->hide();
    Panel1->installEventFilter(this);
    Panel3->installEventFilter(this);
    Image1->installEventFilter(this);

    connect(AlertsLV, &QListWidget::itemClicked, this, &TAlertLogForm::AlertsLVItemClick);
    connect(OKButton, &QPushButton::clicked, this, &TAlertLogForm::OKButtonClick);
    ApplyWindowLook(theme_, page);
}

// Resizes run in a chain: Panel3 changes, Panel1 is given its geometry, and Panel1's own resize
// then centres the indicator and scales the picture anew. In a panel of 400 x 420 the indicator
// goes to (184, 194). A mouse release on the picture or the panel closes the viewer and is
// consumed here; the other events go on as usual.
bool TAlertLogForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Panel3 && (e->type() == QEvent::Resize || e->type() == QEvent::Move))
        Panel1->setGeometry(Panel3->geometry());
    if (watched == Panel1 && e->type() == QEvent::Resize) {
        const QSize s(32, 32);
        ImageLoading->setGeometry(
            QRect(QPoint((Panel1->width() - s.width()) / 2, (Panel1->height() - s.height()) / 2), s));
        showSnapshot();
    }
    if ((watched == Image1 || watched == Panel1) && e->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TAlertLogForm::FormShow()
{
    Init();
}

void TAlertLogForm::Init()
{
    setWindowTitle(ls(words_, "Alerts log"));
    TitleLabel->setText(ls(words_, "Alerts log"));
    OKButton->setText(ls(words_, "OK"));
    // The name has to match the one given to AddBoxPage in buildControls; if no such page is
    // found, the look stays as it was.
    if (auto* page = ScrollBox->content()->findChild<QWidget*>(QStringLiteral("alertlogcontent")))
        ApplyWindowLook(theme_, page);
    AlertsLV->clear();
    AlertsLV->setCurrentRow(-1);
    // A viewer left open at the last showing is closed and its wait ended, so the old request
    // cannot time out into the new one.
    Panel1->hide();
    snapshotWait_->stop();
    // A demo has no controller that logs alerts: it says so instead of loading for ever.
    if (session_.demoMode() != 0) {
        AlertsLV->addItem(new QListWidgetItem(ls(words_, "A demo keeps no alert log.")));
        return;
    }
    AlertsLV->addItem(new QListWidgetItem(ls(words_, "Loading...")));

    using R = TzarvoFunctionResults;
    R* r = &data_.functionResults();
    // Both handlers are linked before the request goes out, so a reply finds its receiver however
    // soon it comes.
    results_.set(r, &R::snapShotLoaded, [this](int nid, const QImage& bmp) { SnapShotLoad(nid, bmp); });
    results_.set(r, &R::alertsLoaded, [this](AlertLogItemList& l) { LogLoaded(l); });
    const TzarvoSettings* account = session_.currentAccount();
    data_.getAlertLog(this, account ? account->AlertSinceWhen : 0);
}

void TAlertLogForm::InitDelayed()
{
    RealignHostedBox(ScrollBox, this);
}

void TAlertLogForm::LogLoaded(AlertLogItemList& l)
{
    // The entries are ours from here on.
    alerts = std::move(l);
    // A moved-from container is valid but its content is unspecified; clearing it leaves the
    // caller with an empty list for certain.
    l.clear();
    rebuildList();
}

// The "Clear log" row is there even when the log is empty. Each other row stores its index in
// alerts, not its own position: with 3 alerts the first row below "Clear log" holds 2. Updates are
// held back meanwhile, so the half-built list is not painted.
void TAlertLogForm::rebuildList()
{
    AlertsLV->setUpdatesEnabled(false);
    AlertsLV->clear();
    auto* clear = new QListWidgetItem(ls(words_, "Clear log"));
    clear->setData(kAlertRowTagRole, -1);
    AlertsLV->addItem(clear);
    for (int i : AlertRowOrder(int(alerts.size()))) {
        const AlertLogItem& a = *alerts[std::size_t(i)];
        auto* row = new QListWidgetItem(a.Message);
        row->setData(kAlertRowItemRole, i);
        row->setData(kAlertRowWhenRole, a.When);
        row->setData(kAlertRowSnapshotRole, a.snapshot > 0);
        AlertsLV->addItem(row);
    }
    AlertsLV->setCurrentRow(-1);
    AlertsLV->setUpdatesEnabled(true);
}

void TAlertLogForm::AlertsLVItemClick(QListWidgetItem* item)
{
    if (!item)
        return;
    // An unset role reads as 0, so alert rows and the loading and demo texts fail this test.
    if (item->data(kAlertRowTagRole).toInt() == -1 && item->data(kAlertRowTagRole).isValid()) {
        // The log itself is not deleted: the time is stored with the account, and Init passes the
        // current account's time to getAlertLog.
        accounts_.setAlertSinceWhen(AlertClearTime(Clock().wallMs()));
        // The rows go with the entries, since their indexes would point at nothing. takeItem hands
        // the item over, hence the delete, and going from the end leaves the first row in place.
        alerts.clear();
        // The tapped row stays: only the rows below it go.
        while (AlertsLV->count() > 1)
            delete AlertsLV->takeItem(AlertsLV->count() - 1);
        return;
    }
    const QVariant index = item->data(kAlertRowItemRole);
    // The loading and demo texts carry no index, so a tap on them ends here.
    if (!index.isValid())
        return;
    const int i = index.toInt();
    if (i < 0 || i >= int(alerts.size()))
        return;
    const AlertLogItem& a = *alerts[std::size_t(i)];
    if (a.snapshot <= 0)
        return;
    // The previous picture is dropped first; otherwise the resize that may come with showing the
    // panel would draw it again under the new request.
    snapshot_ = QImage();
    Image1->clear();
    Image1->show();
    ImageMissing->hide();
    snapshotWait_->start();
    Panel1->setGeometry(Panel3->geometry());
    Panel1->show();
    Panel1->raise();
    ImageLoading->show();
    // Raised after the panel and above its picture label, or it could turn unseen behind it.
    ImageLoading->raise();
    // Set before the request, because SnapShotLoad compares the answer's id with it.
    saveid = a.snapshot;
    values_.getSnapShot(a.snapshot, a.snapdevice, a.snapac, nullptr);
}

// Ends the wait for the snapshot with this id. An answer to an earlier tap has another id and
// leaves the picture and the timer alone. A picture that comes after the timeout still has the
// right id: it replaces the missing text, since saveid is kept.
void TAlertLogForm::SnapShotLoad(int nid, const QImage& bmp)
{
    ImageLoading->hide();
    if (nid != saveid)
        return;
    snapshotWait_->stop();
    snapshot_ = bmp;
    // No picture (a failed fetch, or none in time): said in words, not a dark empty box.
    ImageMissing->setText(ls(words_, "No picture came from the camera."));
    // After the viewer was closed a null answer must not bring the text up. isHidden looks at the
    // panel's own state, whatever the window around it does.
    ImageMissing->setVisible(bmp.isNull() && !Panel1->isHidden());
    Image1->setVisible(!bmp.isNull());
    showSnapshot();
}

void TAlertLogForm::showSnapshot()
{
    if (snapshot_.isNull()) {
        Image1->clear();
        return;
    }
    // The 8 is the viewer layout's margin of 4 on both sides. A panel of 400 x 420 leaves 392 x
    // 412, and a picture of 640 x 480 becomes 392 x 294. Scaling starts from the full snapshot
    // each time, so repeated resizes do not blur it further.
    const QSize room = Panel1->contentsRect().size() - QSize(8, 8);
    if (room.isEmpty())
        return;
    Image1->setPixmap(
        QPixmap::fromImage(snapshot_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TAlertLogForm::Image1Click()
{
    // Without this the timeout would still report a missing picture for a viewer already closed.
    snapshotWait_->stop();
    Panel1->hide();
}

bool TAlertLogForm::escapePressed()
{
    if (Panel1->isHidden())
        return false;
    Image1Click();
    return true;
}

void TAlertLogForm::OKButtonClick()
{
    // Set before the hook runs, so that the hook can read it.
    modalResult = 1;
    if (hooks.done)
        hooks.done();
}

// --- activity indicator ---

TActivityIndicator::TActivityIndicator(QWidget* parent)
    : QWidget(parent)
{
    // Clicks pass through to the viewer below, so a tap on the indicator closes it as well.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_ = new TzTimer(this);
    timer_->setInterval(80);
    connect(timer_, &TzTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make one turn in 960 ms.
        step_ = (step_ + 1) % 12;
        update();
    });
    // Hidden explicitly, or it would appear together with its parent the first time that is shown.
    hide();
}

bool TActivityIndicator::spinning() const
{
    return timer_->isActive();
}

void TActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn 3 inside the edge: half of the pen's width of 4 lies outside the line and would be cut
    // off otherwise.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(QColor(255, 255, 255, 70), 4));
    p.drawEllipse(r);
    p.setPen(QPen(QColor(255, 255, 255), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Each step
    // moves the start by -30 degrees, so the quarter arc turns clockwise; step 3 starts it at six
    // o'clock.
    p.drawArc(r, -step_ * 30 * 16, 90 * 16);
}

void TActivityIndicator::showEvent(QShowEvent*)
{
    timer_->start();
}

void TActivityIndicator::hideEvent(QHideEvent*)
{
    // Hide events also come when a parent is hidden, so closing the viewer stops the timer even if
    // nobody hid the indicator itself.
    timer_->stop();
}
