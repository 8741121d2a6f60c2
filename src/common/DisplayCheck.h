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

// Checks the display at construction. The check's connection stays open until
// release() (or the end of the object): called once Qt has connected, it leaves no
// moment without a client, in which an X server started without -noreset would
// reset and refuse Qt's connection.
class DisplayCheck {
public:
    DisplayCheck(int argc, char* argv[])
    {
        std::string platform;
        if (const char* env = std::getenv("QT_QPA_PLATFORM"))
            platform = env;
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
                platform = argv[i + 1];
        if (!platform.empty() && platform.compare(0, 3, "xcb") != 0)
            return;
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            m_missing = "no display (DISPLAY is not set)";
            return;
        }
#ifdef TAVRIN_HAVE_XCB
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            release();
            m_missing = std::string("cannot open display \"") + display + "\"";
        }
#endif
    }
    ~DisplayCheck() { release(); }
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // The reason when the X11 display cannot be reached; empty when it can or when
    // another platform is asked for (QT_QPA_PLATFORM, -platform).
    const std::string& missing() const { return m_missing; }

    // Whether the check's own connection is still open.
    bool holding() const
    {
#ifdef TAVRIN_HAVE_XCB
        return m_connection != nullptr;
#else
        return false;
#endif
    }

    void release()
    {
#ifdef TAVRIN_HAVE_XCB
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
#endif
    }

private:
    std::string m_missing;
#ifdef TAVRIN_HAVE_XCB
    xcb_connection_t* m_connection = nullptr;
#endif
};

} // namespace tavrin
