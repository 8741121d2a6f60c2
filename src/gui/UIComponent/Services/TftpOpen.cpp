/*
 * Opens the TFTP server for exactly one reader and turns a failure into text for the user. The
 * request is checked first, then the server is configured and opened behind a waiting window, and
 * failures are logged under the caller's name.
 */
#include "UIComponent/Services/TftpOpen.h"

#include "UIComponent/Modal/LoadingWidget.h"

#include "Pellor.h"

#include <QCoreApplication>

namespace tavrin {

namespace {
QString trTftpOpen(const char* text) { return QCoreApplication::translate("TftpServer", text); }
} // namespace

// Needs the state left by a failed open(). Causes without a text of their own fall through to the
// server's error string.
QString tftpOpenFailureText(const tftp::Server& server)
{
    switch (server.openError()) {
    case tftp::OpenError::PermissionDenied:
        return trTftpOpen("No permission to open the TFTP port: ports below 1024 need root rights. Run Tavrin as root, "
                   "or have the administrator install Tavrin's TFTP port helper.");
    case tftp::OpenError::AddressInUse:
        return trTftpOpen("The TFTP port is already in use by another program. Close that program (another TFTP "
                   "server, for one), then try again.");
    case tftp::OpenError::AddressNotAvailable:
        return trTftpOpen("The address %1 is not one of this PC's.").arg(server.address().toString());
    case tftp::OpenError::None:
    case tftp::OpenError::Other: break;
    }
    return server.errorString();
}

// Returns true once the server is open; reason is written only on failure. Both addresses must be
// IPv4, and a null one is refused before the server is touched.
bool openTftpServerFor(QWidget* parent, tftp::Server& server, const STftpOpenRequest& request, QString& reason,
                       const char* who)
{
    if (request.readerAddress.isNull() || request.readerAddress.protocol() != QAbstractSocket::IPv4Protocol) {
        // Without it the server would answer any client.
        reason = trTftpOpen("The reader's IP address is unknown, so the server cannot be limited to it.");
    } else if (request.bindAddress.isNull() || request.bindAddress.protocol() != QAbstractSocket::IPv4Protocol) {
        reason = trTftpOpen("The PC address facing the reader is unknown.");
    } else {
        server.setAddress(request.bindAddress);
        server.setAllowedClients({request.readerAddress});
        bool opened = false;
        // The bind may start the bind helper and wait for it.
        LoadingWidget::runTask(parent, trTftpOpen("TFTP Server"), trTftpOpen("Opening the TFTP server, please wait..."),
                               [&server, &opened] { opened = server.open(); });
        if (opened)
            return true;
        reason = tftpOpenFailureText(server);
    }
    // Works on a copy, so the caller's reason keeps its line breaks while the log entry shows "a |
    // b" for two lines.
    LOG_AT_FUNCTION(0, who, "[ERROR] Open TFTP Server failed: %s (%s)",
                    qPrintable(QString(reason).replace(QLatin1Char('\n'), QLatin1String(" | "))),
                    qPrintable(server.errorString()));
    return false;
}

} // namespace tavrin
