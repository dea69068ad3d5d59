#include "media/camerafullscreen.h"

#include "base/languages.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// A 50 x 50 rounded square with a cross: ends the full screen.
class TFullScreenCloseButton : public QWidget {
public:
    TFullScreenCloseButton(const TzarvoLanguages& words, QWidget* parent)
        : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(words.text(QStringLiteral("Close")));
        resize(50, 50);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
        p.setBrush(QColor(40, 40, 40, 200));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        const QRectF c = QRectF(rect()).adjusted(12, 12, -12, -12);
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (rect().contains(e->position().toPoint()))
            if (auto* form = qobject_cast<TCameraFullScreenForm*>(parentWidget()))
                form->exitFullScreen();
    }
};

} // namespace

TCameraFullScreenForm::TCameraFullScreenForm(const TzarvoLanguages& words)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("camera full screen"));
    setWindowTitle(words.text(QStringLiteral("Camera")));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(640, 503);
    Rectangle1 = new TFullScreenCloseButton(words, this);
    Rectangle1->move(width() - 64, 24);
    wasFullScreen_ = false;
}

TCameraFullScreenForm::~TCameraFullScreenForm()
{
    // A panel still shown goes back where it came from before the window goes.
    exitFullScreen();
}

void TCameraFullScreenForm::exitFullScreen()
{
    if (owner_ && exitProc_) {
        // The procedure clears itself: call a copy.
        const std::function<void()> exit = exitProc_;
        exit();
    }
}

QWidget* TCameraFullScreenForm::enter(
    QObject* owner, std::function<void()> exitProc, std::function<void()> relayout)
{
    if (owner_ && owner_ != owner)
        exitFullScreen();
    owner_ = owner;
    relayout_ = std::move(relayout);
    exitProc_ = std::move(exitProc);
    disconnect(destroyedWatch_);
    // A panel freed while shown must not leave the shared references pointing at it.
    destroyedWatch_ = connect(owner, &QObject::destroyed, this, [this](QObject* o) { ownerDestroyed(o); });
    // The screen the panel is on.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (const auto* w = qobject_cast<const QWidget*>(owner)) {
        screen = w->screen();
        // A window manager keeps a transient window above the window it belongs to, also when
        // that one is full screen itself or takes the activation back.
        QWidget* top = w->window();
        if (top && top != this && top->windowHandle()) {
            winId();
            if (windowHandle())
                windowHandle()->setTransientParent(top->windowHandle());
        }
    }
    if (screen)
        setGeometry(screen->geometry());
    showFullScreen();
    wasFullScreen_ = windowState() & Qt::WindowFullScreen;
    raise();
    activateWindow();
    return this;
}

void TCameraFullScreenForm::leave(QObject* owner)
{
    if (owner != owner_)
        return;
    disconnect(destroyedWatch_);
    owner_ = nullptr;
    relayout_ = nullptr;
    exitProc_ = nullptr;
    wasFullScreen_ = false;
    hide();
}

void TCameraFullScreenForm::ownerDestroyed(QObject* o)
{
    // The guarded pointer may already be cleared when the signal comes.
    if (owner_ && o != owner_.data())
        return;
    owner_ = nullptr;
    relayout_ = nullptr;
    exitProc_ = nullptr;
    wasFullScreen_ = false;
    hide();
}

void TCameraFullScreenForm::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        exitFullScreen();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TCameraFullScreenForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Rectangle1->move(width() - 64, 24);
    if (relayout_)
        relayout_();
    Rectangle1->raise();
}

void TCameraFullScreenForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    const bool full = windowState() & Qt::WindowFullScreen;
    // The system took the window out of full screen (a key of the window manager).
    if (wasFullScreen_ && !full && owner_)
        exitFullScreen();
    wasFullScreen_ = full;
}

void TCameraFullScreenForm::closeEvent(QCloseEvent* e)
{
    if (owner_) {
        e->ignore();
        exitFullScreen();
        return;
    }
    QWidget::closeEvent(e);
}

void TCameraFullScreenForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    Rectangle1->raise();
}
