// The program's start-up, event loop and tear-down, shared by main() and by test
// programs that drive the real program.
#pragma once

#include <functional>

class MainWindow;

struct STavrinHooks {
    // After the configuration, the log module and the style sheet, before the window.
    std::function<void()> beforeWindow;
    // After the window is shown, before the event loop runs.
    std::function<void(MainWindow&)> afterShow;
};

// Runs Tavrin: start-up steps, event loop, then the one exit path (readers
// disconnected, configuration saved, instance slot freed). Returns the event
// loop's result.
int runTavrin(int argc, char* argv[], const STavrinHooks& hooks = STavrinHooks());
