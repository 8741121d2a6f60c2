// Opening a TFTP server for one reader: bound to the PC address that faces the
// reader, answering that reader alone, opened off the GUI thread behind the busy
// dialog, and a reason for the user when it cannot be opened.
#pragma once

#include "Quernel/TftpServer.h"

#include <QHostAddress>
#include <QString>

class QWidget;

namespace tavrin {

struct STftpOpenRequest {
    QHostAddress bindAddress;   // the PC's address facing the reader; null: unknown
    QHostAddress readerAddress; // the reader's own; null: unknown
};

// Opens `server` for the request. False with `reason` (one or two lines for the
// user) when the addresses are unknown or the server cannot be opened; the
// failure is logged once under `who`.
bool openTftpServerFor(QWidget* parent, tftp::Server& server, const STftpOpenRequest& request, QString& reason,
                       const char* who);

// The user's reason for a failed open of `server`.
QString tftpOpenFailureText(const tftp::Server& server);

} // namespace tavrin
