"""A hostile peer: connects to a host (or accepts a guest) and sends bytes no Talvrin sends.

  garbage_peer.py connect ADDRESS PORT
  garbage_peer.py listen ADDRESS PORT_FILE   (a port the system chose, written to PORT_FILE)
"""
import os
import random
import socket
import struct
import sys


def garbage(sock):
    rng = random.Random(7)
    for _ in range(50):
        sock.sendall(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 300))))
    # Well-formed headers with short payloads, codes of both directions, then an unframeable one.
    for code in range(-3, 32):
        sock.sendall(struct.pack("<hh", code, 0))
    sock.sendall(struct.pack("<hhi", 16, 4, 99))       # a craft far outside 0..2
    sock.sendall(struct.pack("<hhib", 22, 5, 12345, 1))  # an item kind no one has
    sock.sendall(struct.pack("<hh", 13, -8) + b"\xff" * 64)
    # Everything sent is delivered before the end of the stream; what the program answers is
    # read until it closes or goes quiet, so closing does not reset the connection under it.
    sock.shutdown(socket.SHUT_WR)
    sock.settimeout(2)
    try:
        while sock.recv(4096):
            pass
    except OSError:
        pass


def main():
    mode, host = sys.argv[1], sys.argv[2]
    if mode == "connect":
        with socket.create_connection((host, int(sys.argv[3])), timeout=5) as sock:
            garbage(sock)
    else:
        with socket.socket() as server:
            server.bind((host, 0))
            server.listen(1)
            server.settimeout(30)
            port_file = sys.argv[3]
            with open(port_file + ".new", "w") as out:
                out.write("%d\n" % server.getsockname()[1])
            os.replace(port_file + ".new", port_file)
            conn, _ = server.accept()
            with conn:
                garbage(conn)
    return 0


if __name__ == "__main__":
    sys.exit(main())
