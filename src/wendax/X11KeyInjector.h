// Key injection into an X server through the XTest extension.
#pragma once

#include "KeyInjector.h"

#include <memory>
#include <string>

namespace wendax {

// Characters are typed with the key that carries their keysym (with Shift for
// the second level); characters no key carries are typed through a spare
// keycode that is remapped for them. The display is opened on first use, by the
// thread that injects; the object is used by one thread at a time.
class X11KeyInjector : public KeyInjector {
public:
    // displayName empty: the DISPLAY environment variable.
    explicit X11KeyInjector(std::string displayName = std::string());
    ~X11KeyInjector() override;

    int sendInput(const KeyEvent* events, int count) override;
    // The display could be opened and has XTest.
    bool available();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace wendax
