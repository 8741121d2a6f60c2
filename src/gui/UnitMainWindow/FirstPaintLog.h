// One log line when a window has been painted for the first time: the point at
// which start-up is over for the user.
#pragma once

class QWidget;

// Logs "[INFO] Main window painted" once the first paint of `window` is done.
void logWhenFirstPainted(QWidget* window);
