// The one message telling the user that a damaged user configuration was set aside.
#pragma once

class CConfiguration;
class QWidget;

// Shows the message when the configuration has one pending (once per start);
// true when it was shown.
bool showConfigDamageNotice(CConfiguration& config, QWidget* parent);
