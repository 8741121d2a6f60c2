// The message telling the user that the program folder is incomplete (a broken install).
#pragma once

class QWidget;

namespace tavrin {
struct SInstallFaults;
}

// Shows the faults in one message box, when there are any; true when it was shown.
bool showInstallNotice(const tavrin::SInstallFaults& faults, QWidget* parent);
