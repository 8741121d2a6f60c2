// The message telling the user that a quit left a parameter file half written to a reader.
#pragma once

class QWidget;

// Shows the message when the last run recorded such imports (once; the record is
// emptied); true when it was shown.
bool showPartialImportNotice(QWidget* parent);
