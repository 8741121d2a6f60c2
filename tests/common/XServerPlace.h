// Where the test's X server shows a window: its own area on the screen, without the
// window manager's frame, asked of the server over a connection of the test's own.
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace testsupport {

class XServer {
public:
    explicit XServer(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr)) {}
    ~XServer() { xcb_disconnect(m_connection); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    QRect place(QWidget* window) const
    {
        const xcb_window_t id = xcb_window_t(window->winId());
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
        if (!geometry)
            return QRect();
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, id, geometry->root, 0, 0), nullptr);
        QRect r;
        if (at)
            r = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
        std::free(at);
        std::free(geometry);
        return r;
    }

    xcb_connection_t* connection() const { return m_connection; }

private:
    xcb_connection_t* m_connection;
};

// A window that has stopped moving on the X server (still for 400 ms, 5 s at most).
inline QRect settledPlace(const XServer& x, QWidget* window)
{
    QRect last = x.place(window);
    QElapsedTimer still;
    still.start();
    QElapsedTimer total;
    total.start();
    while (still.elapsed() < 400 && total.elapsed() < 5000) {
        QTest::qWait(20);
        const QRect now = x.place(window);
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    return last;
}

} // namespace testsupport
