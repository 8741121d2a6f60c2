// Whether the window system a Qt program would start on can be reached. Without a
// display the X11 platform aborts the program; the caller says so and exits instead.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#ifdef TAVRIN_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace tavrin {

// The reason when the X11 display cannot be reached; empty when it can or when
// another platform is asked for (QT_QPA_PLATFORM, -platform).
inline std::string missingDisplay(int argc, char* argv[])
{
    std::string platform;
    if (const char* env = std::getenv("QT_QPA_PLATFORM"))
        platform = env;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    if (!platform.empty() && platform.compare(0, 3, "xcb") != 0)
        return std::string();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no display (DISPLAY is not set)";
#ifdef TAVRIN_HAVE_XCB
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed)
        return std::string("cannot open display \"") + display + "\"";
#endif
    return std::string();
}

} // namespace tavrin
