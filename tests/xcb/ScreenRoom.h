// A smaller available area on the real X server: a dock window that reserves the screen below a
// height (its strut), as a panel does, so that the window manager leaves the room above it to the
// windows and tells the program so. And where the X server has a window's frame.
#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace xserver
{
inline xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The window's frame as the X server has it: its client area on the screen, grown by the frame the
// window manager says it added (_NET_FRAME_EXTENTS); empty while the manager has not said so.
inline QRect frameOf(const QWidget &window)
{
    xcb_connection_t *c = connection();
    const auto id = xcb_window_t(window.winId());
    xcb_get_geometry_reply_t *size = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    xcb_translate_coordinates_reply_t *at = nullptr;
    if (size)
        at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, size->root, 0, 0), nullptr);
    xcb_get_property_reply_t *extents = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QRect frame;
    if (size && at && extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
        const auto *e =
            static_cast<const uint32_t *>(xcb_get_property_value(extents)); // left, right, top, bottom
        frame = QRect(at->dst_x, at->dst_y, size->width, size->height)
                    .marginsAdded(QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3])));
    }
    std::free(size);
    std::free(at);
    std::free(extents);
    return frame;
}
} // namespace xserver

class TScreenRoom
{
public:
    // Reserves the primary screen below `height` pixels from its top.
    explicit TScreenRoom(int height)
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect whole = screen->geometry();
        m_full = screen->availableGeometry();
        m_room = QRect(whole.left(), whole.top(), whole.width(), height);
        const int reserved = whole.height() - height;
        m_dock.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        m_dock.setGeometry(whole.left(), whole.top() + height, whole.width(), reserved);
        m_dock.create();
        xcb_connection_t *c = xserver::connection();
        const auto window = xcb_window_t(m_dock.winId());
        const xcb_atom_t dock = xserver::atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, xserver::atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        // left, right, top, bottom, then the ends of each edge's part
        const uint32_t strut[12] = {0, 0, 0, uint32_t(reserved),         0, 0, 0, 0,
                                    0, 0, 0, uint32_t(whole.width() - 1)};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, xserver::atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, xserver::atom("_NET_WM_STRUT"),
                            XCB_ATOM_CARDINAL, 32, 4, strut);
        xcb_flush(c);
        m_dock.show();
    }
    ~TScreenRoom()
    {
        m_dock.destroy();
        if (!QTest::qWaitFor([&] { return QGuiApplication::primaryScreen()->availableGeometry() == m_full; }))
            ADD_FAILURE() << "the screen's available area is not given back";
    }
    TScreenRoom(const TScreenRoom &) = delete;
    TScreenRoom &operator=(const TScreenRoom &) = delete;

    // Waits until the screen's available area is the room; the room.
    QRect Room() const
    {
        if (!QTest::qWaitFor([&] { return QGuiApplication::primaryScreen()->availableGeometry() == m_room; }))
            return {};
        return m_room;
    }

private:
    QWindow m_dock;
    QRect m_full;
    QRect m_room;
};
