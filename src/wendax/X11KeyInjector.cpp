/*
 * Turns key events into fake key presses and releases on an X display. sendInput() opens the
 * display if needed, hands each event to sendCharacter() or sendKey(), and syncs once after the
 * batch. Both look keys up in a local copy of the server's keyboard map, which sendCharacter()
 * reads again before each press. Characters the active group lacks go to spareFor(), and
 * heldCharacters carries what was pressed over to the matching release. Built without
 * WENDAX_HAVE_XTEST, the injector reports itself unavailable and sendInput() returns -1.
 */
#include "X11KeyInjector.h"

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#ifdef WENDAX_HAVE_XTEST
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace wendax {

void SystemEngineClock::sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemEngineClock::yield()
{
    std::this_thread::yield();
}

// Constructing the injector opens no display, so this succeeds without an X server; callers learn
// of that from available() or from -1 out of sendInput().
std::shared_ptr<KeyInjector> createSystemKeyInjector()
{
    return std::make_shared<X11KeyInjector>();
}

#ifdef WENDAX_HAVE_XTEST

namespace {

using Clock = std::chrono::steady_clock;
// A remapped spare keycode is not remapped again sooner than this, so that
// clients have read the mapping before the key changes meaning.
constexpr auto SpareReuseDelay = std::chrono::milliseconds(150);
// Upper bound on the keycodes open() sets aside; a keyboard map with few empty keycodes gives
// fewer, possibly none.
constexpr int MaxSpares = 12;

// Printable Latin-1 characters have keysyms equal to their code. Others take the Unicode form, so
// U+20AC becomes 0x010020AC. The input must be a whole code point: a lone surrogate gives
// NoSymbol.
KeySym keysymForCharacter(uint32_t cp)
{
    switch (cp) {
    case 8:
        return XK_BackSpace;
    case 9:
        return XK_Tab;
    case 10:
        return XK_Linefeed;
    case 13:
        return XK_Return;
    case 27:
        return XK_Escape;
    case 127:
        return XK_Delete;
    default:
        break;
    }
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
        return KeySym(cp);
    if (cp < 0xA0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return NoSymbol; // other control characters have no key
    return KeySym(0x01000000 | cp);
}

KeySym keysymForVirtualKey(uint32_t vk)
{
    switch (vk) {
    case VK_TAB:
        return XK_Tab;
    case VK_RETURN:
        return XK_Return;
    case VK_SHIFT:
        return XK_Shift_L;
    case VK_CONTROL:
        return XK_Control_L;
    case VK_MENU:
        return XK_Alt_L;
    case VK_LEFT:
        return XK_Left;
    case VK_UP:
        return XK_Up;
    case VK_RIGHT:
        return XK_Right;
    case VK_DOWN:
        return XK_Down;
    default:
        break;
    }
    if ((vk >= '0' && vk <= '9'))
        return KeySym(vk);
    // Letters map to the lower case keysym, which is what a letter key normally carries unshifted:
    // 'A' (0x41) looks up 'a' (0x61).
    if (vk >= 'A' && vk <= 'Z')
        return KeySym(vk - 'A' + 'a');
    return NoSymbol;
}

} // namespace

struct X11KeyInjector::Impl {
    std::string name;
    Display* dpy = nullptr;
    // Makes a failed open final: later calls return false at once instead of trying to connect for
    // each batch.
    bool tried = false;
    int minKeycode = 8;
    int maxKeycode = 255;
    int symsPerCode = 0;
    // Row after row, symsPerCode keysyms for each keycode from minKeycode on.
    std::vector<KeySym> map;
    struct Spare {
        KeyCode keycode;
        KeySym sym;
        Clock::time_point used;
    };
    std::vector<Spare> spares;
    struct Held {
        KeyCode keycode;
        bool shift;
    };
    // Keyed by character. The release must use the keycode of the press, because the layout or a
    // spare's meaning may have changed in between.
    std::map<uint32_t, Held> heldCharacters;

    bool open()
    {
        if (dpy)
            return true;
        if (tried)
            return false;
        tried = true;
        dpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!dpy)
            return false;
        int ev, err, major, minor;
        if (!XTestQueryExtension(dpy, &ev, &err, &major, &minor)) {
            XCloseDisplay(dpy);
            dpy = nullptr;
            return false;
        }
        XDisplayKeycodes(dpy, &minKeycode, &maxKeycode);
        refreshMap();
        // Only keycodes with no keysym in any column are taken, searching down from the top, so no
        // key of the user's layout is overwritten.
        for (int kc = maxKeycode; kc >= minKeycode && int(spares.size()) < MaxSpares; --kc) {
            bool empty = true;
            for (int i = 0; i < symsPerCode; ++i)
                empty = empty && symAt(kc, i) == NoSymbol;
            if (empty)
                spares.push_back({KeyCode(kc), NoSymbol, Clock::time_point()});
        }
        return true;
    }

    void close()
    {
        if (!dpy)
            return;
        // The keyboard mapping belongs to the server and outlives this connection, so each spare
        // that was given a keysym is emptied again.
        for (auto& s : spares) {
            if (s.sym != NoSymbol) {
                KeySym none[2] = {NoSymbol, NoSymbol};
                XChangeKeyboardMapping(dpy, s.keycode, 2, none, 1);
            }
        }
        XSync(dpy, False);
        XCloseDisplay(dpy);
        dpy = nullptr;
    }

    void refreshMap()
    {
        const int count = maxKeycode - minKeycode + 1;
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(dpy, KeyCode(minKeycode), count, &per);
        map.clear();
        symsPerCode = 0;
        if (!syms)
            return;
        symsPerCode = per;
        map.assign(syms, syms + size_t(count) * size_t(per));
        XFree(syms);
    }

    KeySym symAt(int keycode, int index) const
    {
        if (index >= symsPerCode || keycode < minKeycode || keycode > maxKeycode)
            return NoSymbol;
        // With minKeycode 8 and 7 keysyms per code, keycode 10 at index 1 is entry 2 * 7 + 1 = 15.
        return map[size_t(keycode - minKeycode) * size_t(symsPerCode) + size_t(index)];
    }

    // A key that gives ks in the keyboard group at the first level (shift
    // false) or the second (shift true).
    bool findKey(KeySym ks, KeyCode& keycode, bool& shift, int group = 0) const
    {
        if (group < 0 || group > 1)
            return false; // groups 3 and 4 have no fixed place in the core map
        // The level is the outer loop, so a key that needs no Shift wins over one that does,
        // whatever their keycodes. Group 1 at level 1 reads column 3. When nothing matches,
        // keycode and shift keep the caller's values.
        for (int level = 0; level < 2; ++level) {
            for (int kc = minKeycode; kc <= maxKeycode; ++kc) {
                if (symAt(kc, group * 2 + level) == ks) {
                    keycode = KeyCode(kc);
                    shift = level == 1;
                    return true;
                }
            }
        }
        return false;
    }

    // A spare keycode carrying ks on both levels.
    KeyCode spareFor(KeySym ks)
    {
        if (spares.empty())
            return 0;
        Spare* pick = nullptr;
        for (auto& s : spares) {
            if (s.sym == ks) {
                s.used = Clock::now();
                return s.keycode;
            }
            // Spares not yet used hold the clock's epoch as their time and so are picked before
            // any that would have to change meaning.
            if (!pick || s.used < pick->used)
                pick = &s;
        }
        const auto ready = pick->used + SpareReuseDelay;
        const auto now = Clock::now();
        // A spare last marked used 40 ms ago makes the caller sleep for the remaining 110 ms. An
        // empty spare has no earlier meaning to protect and is taken at once.
        if (pick->sym != NoSymbol && ready > now)
            std::this_thread::sleep_for(ready - now);
        // The same keysym on both levels makes the result independent of Shift.
        KeySym syms[2] = {ks, ks};
        XChangeKeyboardMapping(dpy, pick->keycode, 2, syms, 1);
        XSync(dpy, False);
        pick->sym = ks;
        pick->used = Clock::now();
        return pick->keycode;
    }

    bool fake(KeyCode kc, bool down) { return XTestFakeKeyEvent(dpy, kc, down ? True : False, CurrentTime) != 0; }

    bool sendCharacter(uint32_t cp, bool up)
    {
        if (up) {
            auto it = heldCharacters.find(cp);
            if (it == heldCharacters.end())
                return true; // nothing pressed for it
            const Held held = it->second;
            heldCharacters.erase(it);
            bool ok = fake(held.keycode, false);
            if (held.shift) {
                KeyCode shiftKc;
                bool unused;
                if (findKey(XK_Shift_L, shiftKc, unused))
                    ok = fake(shiftKc, false) && ok;
            }
            return ok;
        }
        const KeySym ks = keysymForCharacter(cp);
        if (ks == NoSymbol)
            return true; // a control character without a key: nothing to type
        // The layout may have changed since the last press, and the spares are remapped by this
        // object itself, so the lookup below needs a fresh copy.
        refreshMap();
        // The active group picks the keys; a locked Caps Lock turns the case of letters.
        int group = 0;
        bool capsLocked = false;
        XkbStateRec state;
        if (XkbGetState(dpy, XkbUseCoreKbd, &state) == Success) {
            group = state.group;
            capsLocked = (state.locked_mods & LockMask) != 0;
        }
        KeyCode kc = 0;
        bool shift = false;
        if (findKey(ks, kc, shift, group)) {
            KeySym lower = ks, upper = ks;
            XConvertCase(ks, &lower, &upper);
            // Caps Lock and Shift cancel out for letters: with Caps Lock on, 'a' is found
            // unshifted and is sent with Shift to stay lower case. For '1' both cases are equal,
            // so its Shift state is kept.
            if (capsLocked && lower != upper)
                shift = !shift;
        } else {
            // Under Caps Lock, clients may show a cased character typed this
            // way in the other case.
            kc = spareFor(ks);
            if (!kc)
                return false;
        }
        KeyCode shiftKc = 0;
        if (shift) {
            bool unused;
            if (!findKey(XK_Shift_L, shiftKc, unused) && !findKey(XK_Shift_R, shiftKc, unused))
                return false;
            if (!fake(shiftKc, true))
                return false;
        }
        // Shift is already down here. If the key itself fails, Shift is released at once, since no
        // held entry would exist to release it later.
        if (!fake(kc, true)) {
            if (shift)
                fake(shiftKc, false);
            return false;
        }
        heldCharacters[cp] = {kc, shift};
        return true;
    }

    // Presses the bare key and ignores the level it was found on, as Shift, Control and Alt arrive
    // as key events of their own. The map is the one last read by open() or sendCharacter().
    bool sendKey(uint32_t vk, bool up)
    {
        const KeySym ks = keysymForVirtualKey(vk);
        if (ks == NoSymbol)
            return false;
        KeyCode kc = 0;
        bool shift = false;
        if (!findKey(ks, kc, shift)) {
            // Covers keysyms that sit outside the first two columns searched by findKey().
            kc = XKeysymToKeycode(dpy, ks);
            if (!kc)
                return false;
        }
        return fake(kc, !up);
    }
};

X11KeyInjector::X11KeyInjector(std::string displayName) : d(new Impl)
{
    d->name = std::move(displayName);
}

X11KeyInjector::~X11KeyInjector()
{
    // Impl has no destructor that closes the display, so this must run before d is freed.
    d->close();
}

bool X11KeyInjector::available()
{
    return d->open();
}

// Returns -1 without a display, otherwise the number of events accepted. A failed event is left
// out of the count but does not stop those after it; a character with nothing to type counts as
// accepted.
int X11KeyInjector::sendInput(const KeyEvent* events, int count)
{
    if (!d->open())
        return -1;
    if (!events || count <= 0)
        return 0;
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        const KeyEvent& e = events[i];
        const bool ok = e.kind == KeyEvent::Unicode ? d->sendCharacter(e.code, e.up) : d->sendKey(e.code, e.up);
        if (ok)
            ++taken;
    }
    XSync(d->dpy, False);
    return taken;
}

#else // no XTest at build time

// Empty, but it must be a complete type where the destructor is defined, because unique_ptr
// deletes it there.
struct X11KeyInjector::Impl {
};

X11KeyInjector::X11KeyInjector(std::string) : d(new Impl) {}
X11KeyInjector::~X11KeyInjector() = default;
bool X11KeyInjector::available() { return false; }
int X11KeyInjector::sendInput(const KeyEvent*, int) { return -1; }

#endif

} // namespace wendax
