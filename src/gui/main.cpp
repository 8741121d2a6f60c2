// Tavrin's entry: a display is checked for, then the program runs (UnitMainWindow/Program).
#include "UnitMainWindow/Program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef TAVRIN_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// The X11 window system is used unless another platform is asked for; without a
// reachable display Qt would abort. Returns the reason when there is no display.
std::string missingDisplay(int argc, char* argv[])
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

} // namespace

int main(int argc, char* argv[])
{
    const std::string noDisplay = missingDisplay(argc, argv);
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "Tavrin: %s; run it in a desktop session or on a virtual X server "
                             "(scripts/run-tavrin.sh starts one).\n", noDisplay.c_str());
        return 1;
    }
    return runTavrin(argc, argv);
}
