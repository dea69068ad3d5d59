/*
 * Shows a message in a centred box over a dimmed layer, with an OK button and a picture area that
 * holds either a turning spinner or a picture. AlertFrameGeometry computes the rectangles without
 * touching a widget, and doResize applies them after a new message or a size change. ShowMessageWI
 * starts the spinner, which turns until setImage, OKClick or ShowMessage stops it. The timer and
 * doResize both draw into m_image, so doResize leaves it alone while m_spin is active.
 */
#include "pages/alertframe.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/localimages.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kSpinnerFrames = 6;
constexpr int kSpinnerCycleMs = 800;

int clampRound(double v, int lo, int hi)
{
    return std::clamp(qRound(v), lo, hi);
}

} // namespace

// Without an image, 1000 by 600 gives a box of 400 by 250 at (300, 175): 80 percent would be 800
// by 480, but the upper limits cut it. With an image it stays 800 by 480. The lower limits can
// make the box larger than a tiny overlay, and its offset then turns negative.
TAlertGeometry AlertFrameGeometry(int w, int h, bool withImage, const QString& message)
{
    TAlertGeometry g;
    const int bw = withImage ? clampRound(0.8 * w, 150, 1000) : clampRound(0.8 * w, 150, 400);
    const int bh = withImage ? clampRound(0.8 * h, 100, 800) : clampRound(0.8 * h, 100, 250);
    g.box = QRect((w - bw) / 2, (h - bh) / 2, bw, bh);
    g.okButton = QRect(bw / 2 - 50, bh - 50, 100, 30);
    // Newline characters set the height: none gives 40, two give 80.
    const int labelHeight = 20 * int(message.count(QLatin1Char('\n'))) + 40;
    g.label = QRect(20, 30, bw - 40, labelHeight);
    // The picture ends 85 pixels above the box's bottom edge and the button starts 50 above it,
    // which leaves a gap of 35. A long message shrinks the height to 0, never below.
    g.image = QRect(20, labelHeight + 35, bw - 40, std::max(0, bh - 120 - labelHeight));
    return g;
}

TzarvoAlertFrame::TzarvoAlertFrame(const TzarvoLanguages& words, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("alertbox"));
    m_box->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps the white background off the labels and the button, which would
    // otherwise inherit it.
    m_box->setStyleSheet(QStringLiteral("#alertbox { background: white; border-radius: 3px; }"));

    m_label = new QLabel(m_box);
    m_label->setObjectName(QStringLiteral("labelaboutstyle"));
    // Alert texts come from the configuration: never interpreted as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = m_label->font();
    f.setPixelSize(18);
    m_label->setFont(f);

    m_image = new QLabel(m_box);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->hide();

    m_ok = new QPushButton(words.text(QStringLiteral("OK")), m_box);
    m_ok->setObjectName(QStringLiteral("alertok"));
    m_ok->setStyleSheet(
        QStringLiteral("#alertok { background: rgb(120,205,255); border: none; border-radius: 5px;"
                       " font-size: 14px; }"));
    connect(m_ok, &QPushButton::clicked, this, &TzarvoAlertFrame::OKClick);

    m_spin = new TzTimer(this);
    // Integer division: 800 / 6 gives 133 ms a frame.
    m_spin->setInterval(kSpinnerCycleMs / kSpinnerFrames);
    connect(m_spin, &TzTimer::timeout, this, &TzarvoAlertFrame::nextSpinnerFrame);
    m_spinFrames = TLocalImages::getResourceImage(QStringLiteral("rotate"));
    // Comes last because doResize uses the child widgets and asks m_spin whether it is active.
    doResize();
}

TzarvoAlertFrame::~TzarvoAlertFrame() = default;

bool TzarvoAlertFrame::spinnerRunning() const
{
    return m_spin->isActive();
}

void TzarvoAlertFrame::ShowMessage(const QString& Messi)
{
    hasimage = false;
    m_spin->stop();
    m_picture = QImage();
    showImageArea(false);
    Mess = Messi;
    // doResize reads the text back from the label and the image flag from hasimage, so both must
    // be set before it runs.
    m_label->setText(Messi);
    doResize();
    show();
    raise();
}

void TzarvoAlertFrame::ShowMessageWI(const QString& Messi)
{
    hasimage = true;
    m_picture = QImage();
    m_image->clear();
    showImageArea(true);
    m_spinFrame = 0;
    // Draws the first frame at once, as the timer first fires after a full interval. The timer
    // must also be running before doResize, which would otherwise clear this frame because no
    // picture is there yet.
    nextSpinnerFrame();
    m_spin->start();
    Mess = Messi;
    m_label->setText(Messi);
    doResize();
    show();
    raise();
}

void TzarvoAlertFrame::setImage(const QImage& b)
{
    // A tick after this point would paint a spinner frame over the picture.
    m_spin->stop();
    m_picture = b;
    showPicture();
}

void TzarvoAlertFrame::OKClick()
{
    m_spin->stop();
    hide();
}

void TzarvoAlertFrame::showImageArea(bool on)
{
    m_image->setVisible(on);
}

void TzarvoAlertFrame::showPicture()
{
    if (m_picture.isNull() || m_image->width() <= 0 || m_image->height() <= 0) {
        m_image->clear();
        return;
    }
    // Scales from the kept original each time, so repeated resizing does not add up losses. A 640
    // by 480 picture in an area of 760 by 320 comes out about 426 by 320.
    m_image->setPixmap(
        QPixmap::fromImage(m_picture.scaled(m_image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TzarvoAlertFrame::nextSpinnerFrame()
{
    if (m_spinFrames.isNull())
        return;
    // The frames lie side by side in one strip: at a width of 240 each is 40 wide, and frame 2 is
    // cut from x = 80. A strip under six pixels wide gives 0 and draws nothing.
    const int fw = m_spinFrames.width() / kSpinnerFrames;
    if (fw <= 0)
        return;
    m_image->setPixmap(QPixmap::fromImage(m_spinFrames.copy(m_spinFrame * fw, 0, fw, m_spinFrames.height())));
    m_spinFrame = (m_spinFrame + 1) % kSpinnerFrames;
}

void TzarvoAlertFrame::doResize()
{
    const TAlertGeometry g = AlertFrameGeometry(width(), height(), hasimage, m_label->text());
    m_box->setGeometry(g.box);
    m_ok->setGeometry(g.okButton);
    m_label->setGeometry(g.label);
    m_image->setGeometry(g.image);
    if (!m_spin->isActive())
        showPicture();
}

void TzarvoAlertFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x99));
}

void TzarvoAlertFrame::resizeEvent(QResizeEvent*)
{
    doResize();
}

void TzarvoAlertFrame::mousePressEvent(QMouseEvent* e)
{
    // The dimmed layer takes every tap outside the box.
    e->accept();
}
