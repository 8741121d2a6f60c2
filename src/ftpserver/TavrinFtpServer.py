"""FTP server run by TavrinFtpServer.

Serves one root folder to one account on the connections the launcher accepts
and passes over a Unix socket; the listening socket stays with the launcher. The account (root, user, password, each ended by a zero byte)
arrives on a pipe, never on the command line. Paths stay inside the root:
the file system layer resolves links and refuses what leads outside. There is
no anonymous user.
"""

import argparse
import logging
import os
import signal
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.ioloop import Acceptor
from pyftpdlib.servers import FTPServer

READ_PERMISSIONS = "elr"        # change folder, list, download
WRITE_PERMISSIONS = "adfmw"     # append, delete, rename, make folder, upload
MAX_ACCOUNT_BYTES = 64 * 1024


def read_account(fd):
    data = b""
    with os.fdopen(fd, "rb") as pipe:
        while len(data) <= MAX_ACCOUNT_BYTES:
            chunk = pipe.read(4096)
            if not chunk:
                break
            data += chunk
    fields = data.split(b"\0")
    if len(data) > MAX_ACCOUNT_BYTES or len(fields) < 4:
        raise ValueError("incomplete account")
    root = os.fsdecode(fields[0])
    user = fields[1].decode("utf-8", "surrogateescape")
    password = fields[2].decode("utf-8", "surrogateescape")
    return root, user, password


class PassedConnectionServer(FTPServer):
    """An FTP server whose connections arrive over `channel`, one passed
    descriptor per message; the end of the channel ends the server."""

    def __init__(self, channel, handler, address):
        Acceptor.__init__(self)
        self.handler = handler
        self.backlog = 0
        self.ip_map = []
        self._listen_address = address
        channel.setblocking(False)
        self.set_socket(channel)
        self.accepting = True

    @property
    def address(self):
        return self._listen_address

    def handle_accept(self):
        try:
            data, fds, _flags, _addr = socket.recv_fds(self.socket, 16, 8, socket.MSG_CMSG_CLOEXEC)
        except (BlockingIOError, InterruptedError):
            return
        if not data and not fds:
            logging.info("the launcher has ended")
            raise SystemExit(0)
        for fd in fds:
            connection = socket.socket(fileno=fd)
            try:
                peer = connection.getpeername()
            except OSError:
                connection.close()
                continue
            connection.setblocking(False)
            self.handle_accepted(connection, peer)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--channel-fd", type=int, required=True)
    parser.add_argument("--account-fd", type=int, required=True)
    parser.add_argument("--address", default="0.0.0.0")
    parser.add_argument("--port", type=int, default=21)
    parser.add_argument("--write", action="store_true")
    args = parser.parse_args()

    logging.basicConfig(level=logging.INFO, stream=sys.stderr,
                        format="%(asctime)s [server] %(message)s",
                        datefmt="%Y-%m-%d %H:%M:%S")
    try:
        root, user, password = read_account(args.account_fd)
    except (OSError, ValueError) as error:
        logging.error("no account: %s", error)
        return 5

    permissions = READ_PERMISSIONS + (WRITE_PERMISSIONS if args.write else "")
    authorizer = DummyAuthorizer()
    try:
        authorizer.add_user(user, password, os.path.realpath(root), perm=permissions)
    except Exception as error:  # the library raises its own error kinds
        logging.error("cannot serve %s: %s", root, error)
        return 3
    del password

    handler = type("TavrinFtpHandler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.banner = "FTP server ready."
    handler.permit_foreign_addresses = False

    channel = socket.socket(fileno=args.channel_fd)
    server = PassedConnectionServer(channel, handler, (args.address, args.port))

    # A stop raises SystemExit where the signal lands. Landing inside code that
    # drops exceptions (a finaliser, say) loses it, so the loop also checks
    # the request a few times a second.
    stop_requested = []

    def stop(signum, frame):
        stop_requested.append(signum)
        raise SystemExit(0)

    def check_stop():
        if stop_requested:
            raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)
    server.ioloop.call_every(0.25, check_stop)
    server.serve_forever(handle_exit=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
