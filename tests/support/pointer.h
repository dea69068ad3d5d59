#pragma once
// A finger or a held mouse button as the platform delivers it: every event goes to the native
// window first, as the window system sends it, so filters that watch windows see it once.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pointer {

// pos: in the coordinates of window, a shown top-level widget.
inline void send(
    QWidget* window, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QWindow* native = window->windowHandle();
    if (!native)
        return;
    const QPointF local(pos);
    QMouseEvent e(type, local, local, QPointF(window->mapToGlobal(pos)), button, held, {});
    QCoreApplication::sendEvent(native, &e);
}

inline void press(QWidget* window, QPoint pos)
{
    send(window, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

inline void move(QWidget* window, QPoint pos)
{
    send(window, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget* window, QPoint pos)
{
    send(window, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

} // namespace pointer
