// Where the typing engine's key events go.
#pragma once

#include <cstdint>
#include <memory>

namespace wendax {

// Virtual-key codes of the key names the engine knows.
enum VirtualKey : uint32_t {
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
};

struct KeyEvent {
    enum Kind { Unicode, Key };
    Kind kind;
    uint32_t code; // Unicode code point, or virtual-key code
    bool up;

    bool operator==(const KeyEvent& o) const { return kind == o.kind && code == o.code && up == o.up; }
};

class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    // Injects the events, in order, as one call. Returns how many were taken:
    // 0 when the system refused them now (the caller may repeat), negative when
    // injection is not possible at all.
    virtual int sendInput(const KeyEvent* events, int count) = 0;
};

// Pauses of the typing engine.
class EngineClock {
public:
    virtual ~EngineClock() = default;
    virtual void sleepMs(int ms) = 0;
    // Gives up the rest of the time slice.
    virtual void yield() = 0;
};

class SystemEngineClock : public EngineClock {
public:
    void sleepMs(int ms) override;
    void yield() override;
};

// The key injector of this desktop (X11 with the XTest extension).
std::shared_ptr<KeyInjector> createSystemKeyInjector();

} // namespace wendax
