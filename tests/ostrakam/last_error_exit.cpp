// The SDK's last error used where the static destructors run, after the main
// thread's own thread-local records are gone: a static made before the slot
// whose destructor calls the SDK, and a long error set in main (a message that
// lives on the heap). Built with AddressSanitizer, which reports any write into
// a freed record; the program checks the message it reads back and the cut of a
// message longer than the slot. Exit 0 when all is well.
#include "Corvan/Infra/Infra.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Corvan::Infra::getLastError;
using Corvan::Infra::setLastError;

void fail(const char* what)
{
    std::fprintf(stderr, "last_error_exit: %s (code %d, message \"%.80s\")\n", what, getLastError().code,
                 getLastError().getErrMsg());
    std::fflush(stderr);
    std::_Exit(1);
}

// As a device object left in process-wide state: its destructor unsubscribes,
// the SDK refuses and records why.
struct SCallsTheSdkAtExit {
    ~SCallsTheSdkAtExit()
    {
        const std::string why = "unsubscribe of a callback that is not subscribed: " + std::string(200, 'u');
        setLastError(-3, why);
        if (getLastError().code != -3 || why != getLastError().getErrMsg())
            fail("the error set at exit does not read back");
    }
};

SCallsTheSdkAtExit& callerAtExit()
{
    static SCallsTheSdkAtExit caller;
    return caller;
}

bool validUtf8(const char* s)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
        const int extra = *p < 0x80 ? 0 : (*p >> 5) == 0x6 ? 1 : (*p >> 4) == 0xE ? 2 : (*p >> 3) == 0x1E ? 3 : -1;
        if (extra < 0)
            return false;
        ++p;
        for (int i = 0; i < extra; ++i, ++p)
            if ((*p & 0xC0) != 0x80)
                return false;
    }
    return true;
}

} // namespace

int main()
{
    callerAtExit(); // made before the slot is first used

    // A message longer than the slot holds: all of it or a start of it, never cut
    // inside a character.
    std::string longText;
    while (longText.size() < 5000)
        longText += "\xE8\xAF\xBB\xE5\x8F\x96 reader "; // two three-byte characters, then ASCII
    for (std::size_t shift = 0; shift < 12; ++shift) {
        const std::string text = std::string(shift, 'a') + longText;
        setLastError(-5, text);
        const std::size_t kept = std::strlen(getLastError().getErrMsg());
        if (kept < 256 || text.compare(0, kept, getLastError().getErrMsg()) != 0)
            fail("a long message does not read back as its start");
        if (!validUtf8(getLastError().getErrMsg()))
            fail("a long message is cut inside a character");
    }
    // A message that refers to the slot itself.
    setLastError(-6, getLastError().getErrMsg());
    if (getLastError().code != -6 || std::strlen(getLastError().getErrMsg()) == 0)
        fail("setting the slot's own message loses it");

    setLastError(-2, "a failure in main that keeps a long message on the heap: " + std::string(300, 'm'));
    return 0;
}
