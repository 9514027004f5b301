"""Pixels of window captures (xwd) and of generated pictures (24-bit BMP), read in one process.

  shot.py match CAPTURE.xwd PICTURE.bmp [OFFSET_X]  -> sample points where both agree
  shot.py pixel CAPTURE.xwd X Y                    -> RRGGBB
  shot.py png CAPTURE.xwd OUT.png                   -> a PNG to look at
"""
import struct
import sys
import zlib

SAMPLE_X = (37, 151, 263, 388, 472, 555, 640, 733, 861, 950)
SAMPLE_Y = (41, 133, 277, 365, 452, 541)


def read_xwd(path):
    data = open(path, "rb").read()
    header_size = struct.unpack(">I", data[:4])[0]
    fields = struct.unpack(">25I", data[:100])
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        raise SystemExit(f"{path}: {bits_per_pixel} bits per pixel not handled")
    start = header_size + ncolors * 12
    pixels = data[start:]

    def at(x, y):
        i = y * bytes_per_line + x * 4
        b0, b1, b2, b3 = pixels[i:i + 4]
        return (b2, b1, b0) if byte_order == 0 else (b1, b2, b3)

    return width, height, at


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    bits = struct.unpack("<H", data[28:30])[0]
    if bits != 24:
        raise SystemExit(f"{path}: {bits} bits per pixel not handled")
    stride = (width * 3 + 3) & ~3
    bottom_up = height > 0
    height = abs(height)

    def at(x, y):
        row = height - 1 - y if bottom_up else y
        i = offset + row * stride + x * 3
        b, g, r = data[i:i + 3]
        return (r, g, b)

    return width, height, at


def write_png(path, width, height, at):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(at(x, y))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        out.write(chunk(b"IEND", b""))


def main(argv):
    command = argv[1]
    if command == "match":
        _, _, shot = read_xwd(argv[2])
        pw, ph, picture = read_bmp(argv[3])
        offset = int(argv[4]) if len(argv) > 4 else 0
        hits = sum(1 for x in SAMPLE_X for y in SAMPLE_Y
                   if x + offset < pw and y < ph and shot(x, y) == picture(x + offset, y))
        print(hits)
    elif command == "pixel":
        _, _, shot = read_xwd(argv[2])
        print("%02X%02X%02X" % shot(int(argv[3]), int(argv[4])))
    elif command == "bmppixel":
        _, _, picture = read_bmp(argv[2])
        print("%02X%02X%02X" % picture(int(argv[3]), int(argv[4])))
    elif command == "png":
        width, height, shot = read_xwd(argv[2])
        write_png(argv[3], width, height, shot)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
