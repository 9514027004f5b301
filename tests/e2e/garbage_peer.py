"""A hostile peer: connects to a host (or accepts a guest) and sends bytes no Talvrin sends."""
import random
import socket
import struct
import sys
import time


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
    time.sleep(0.5)


def main():
    mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if mode == "connect":
        with socket.create_connection((host, port), timeout=5) as sock:
            garbage(sock)
    else:
        with socket.socket() as server:
            server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            server.bind((host, port))
            server.listen(1)
            server.settimeout(30)
            conn, _ = server.accept()
            with conn:
                garbage(conn)
    return 0


if __name__ == "__main__":
    sys.exit(main())
