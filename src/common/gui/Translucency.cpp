#include "common/gui/Translucency.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The number of the default screen of the X display, as "host:display.screen" names it.
int DefaultScreenNumber()
{
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return 0;
    const std::string name(display);
    const auto colon = name.rfind(':');
    const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (dot == std::string::npos)
        return 0;
    const int screen = std::atoi(name.c_str() + dot + 1);
    return screen >= 0 && screen < 256 ? screen : 0;
}

// A compositing manager owns the selection "_NET_WM_CM_Sn" of its screen n.
bool X11CompositorRuns(xcb_connection_t* connection)
{
    const std::string atomName = "_NET_WM_CM_S" + std::to_string(DefaultScreenNumber());
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, uint16_t(atomName.size()), atomName.c_str());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    // Only_if_exists: no atom, no manager ever took the selection.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool DisplayComposites()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && X11CompositorRuns(connection);
}
