"""The one pixel reader of the end-to-end scripts: window captures (32-bit xwd) and generated
pictures (24-bit BMP) read directly, anything else through ImageMagick.

  pixels.py pixel IMAGE X Y                          -> RRGGBB
  pixels.py differing A B X Y W H [PX PY]            -> pixels of A's region unlike B's at PX, PY
  pixels.py keyed_differing SHOT PICTURE X Y UNDER   -> pixels unlike PICTURE keyed over UNDER
  pixels.py samples SHOT PICTURE [OFFSET_X]          -> of 60 fixed points, those that agree
  pixels.py matches SHOT PICTURE X Y W H [PX PY]     -> of 60 points over the region, those that agree
  pixels.py changed A B                              -> points of a coarse grid that differ
  pixels.py shift A B                                -> how far the course moved left from A to B
  pixels.py find SHOT SPRITE...                      -> "NAME X Y" of the first sprite shown, or none
"""
import struct
import subprocess
import sys

# The key colour of every sprite: RGB(1, 0, 0) is never drawn.
KEY = b"\x01\x00\x00"
SAMPLE_X = (37, 151, 263, 388, 472, 555, 640, 733, 861, 950)
SAMPLE_Y = (41, 133, 277, 365, 452, 541)


class Image:
    """Rows of packed RGB bytes."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def at(self, x, y):
        return self.rows[y][3 * x:3 * x + 3]

    def flat(self):
        return [row[i:i + 3] for row in self.rows for i in range(0, len(row), 3)]

    def region(self, x, y, w, h):
        # As ImageMagick's crop: the part of the region inside the picture.
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        return [self.rows[j][3 * x0:3 * x1] for j in range(y0, y1)]


def interleave(r, g, b):
    out = bytearray(len(r) * 3)
    out[0::3], out[1::3], out[2::3] = r, g, b
    return bytes(out)


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM" or struct.unpack("<H", data[28:30])[0] != 24:
        return None
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = abs(height) - 1 - y if height > 0 else y
        bgr = data[offset + row * stride:offset + row * stride + width * 3]
        rows.append(interleave(bgr[2::3], bgr[1::3], bgr[0::3]))
    return Image(width, abs(height), rows)


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        return None
    start = header_size + ncolors * 12
    rows = []
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
        if byte_order == 0:  # B G R x
            rows.append(interleave(row[2::4], row[1::4], row[0::4]))
        else:  # x R G B
            rows.append(interleave(row[1::4], row[2::4], row[3::4]))
    return Image(width, height, rows)


def read_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":  # a comment, such as the captured window's name
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    return Image(width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)])


def load(path):
    if path.lower().endswith(".bmp"):
        image = read_bmp(path)
        if image is not None:
            return image
    if path.lower().endswith(".xwd"):
        image = read_xwd(path)
        if image is not None:
            return image
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    return read_ppm(data)


def count_unlike(rows_a, rows_b):
    unlike = 0
    for a, b in zip(rows_a, rows_b):
        if a == b:
            continue
        unlike += sum(a[i:i + 3] != b[i:i + 3] for i in range(0, min(len(a), len(b)), 3))
        unlike += abs(len(a) - len(b)) // 3
    return unlike


def differing(a, b, x, y, w, h, px, py):
    return count_unlike(load(a).region(x, y, w, h), load(b).region(px, py, w, h))


def keyed_differing(shot, picture, x, y, under):
    sprite = load(picture)
    expected = load(under).region(x, y, sprite.width, sprite.height)
    for j, row in enumerate(expected):
        top = bytearray(row)
        source = sprite.rows[j]
        for i in range(0, min(len(row), len(source)), 3):
            if source[i:i + 3] != KEY:
                top[i:i + 3] = source[i:i + 3]
        expected[j] = bytes(top)
    return count_unlike(load(shot).region(x, y, sprite.width, sprite.height), expected)


def samples(shot, picture, offset):
    s, p = load(shot), load(picture)
    return sum(1 for x in SAMPLE_X for y in SAMPLE_Y
               if x < s.width and y < s.height and x + offset < p.width and y < p.height and
               s.at(x, y) == p.at(x + offset, y))


def matches(shot, picture, x, y, w, h, px, py):
    s, p = load(shot), load(picture)
    hits = 0
    for j in range(6):
        for i in range(10):
            dx, dy = (2 * i + 1) * w // 20, (2 * j + 1) * h // 12
            if x + dx >= s.width or y + dy >= s.height or px + dx >= p.width or py + dy >= p.height:
                continue
            hits += s.at(x + dx, y + dy) == p.at(px + dx, py + dy)
    return hits


def changed(a, b):
    ia, ib = load(a), load(b)
    return sum(ia.at(x, y) != ib.at(x, y)
               for y in range(0, min(ia.height, ib.height), 7)
               for x in range(0, min(ia.width, ib.width), 13))


def shift(a, b):
    # Judged on pieces of 40 pixels of the bottom rows, where the course is drawn and now and
    # then a flyer's gauge flying low: the smallest shift under which nearly all pieces match, or
    # -1 when none does. Shifts go as far as pieces are left to compare: on a loaded machine two
    # screenshots can lie more than 600 pixels of flight apart.
    ia, ib = load(a), load(b)
    w, h = ia.width, ia.height
    rows = range(h - 30, h - 5)
    piece = 40 * 3
    best, best_share = -1, 0.0
    for d in range(0, w):
        starts = range(200 * 3, (w - d) * 3 - piece + 1, piece)
        if not starts:
            break
        alike = sum(ib.rows[y][x:x + piece] == ia.rows[y][x + 3 * d:x + 3 * d + piece]
                    for y in rows for x in starts)
        share = alike / (len(rows) * len(starts))
        if share > best_share:
            best, best_share = d, share
        if share == 1.0:
            break
    return best if best_share >= 0.9 else -1


def find(shot, sprites):
    # The first sprite whose opaque pixels nearly all show somewhere in the shot; the label and
    # the gauge may cover a few.
    s = load(shot)
    w, h, pixels = s.width, s.height, s.flat()
    where = {}
    for i, p in enumerate(pixels):
        where.setdefault(p, []).append(i)
    for path in sprites:
        sprite = load(path)
        sw, sh, sprite_pixels = sprite.width, sprite.height, sprite.flat()
        opaque = [(x, y, sprite_pixels[y * sw + x]) for y in range(sh) for x in range(sw)
                  if sprite_pixels[y * sw + x] != KEY]
        if not opaque:
            continue
        # Candidates from a few of the sprite's rarest colours in the shot (any one pixel may
        # be under the label).
        anchors = sorted((o for o in opaque if o[2] in where), key=lambda o: len(where[o[2]]))
        candidates = {(i % w - ax, i // w - ay) for ax, ay, anchor in anchors[:5]
                      for i in where[anchor]}
        for ox, oy in sorted(candidates):
            if ox < 0 or oy < 0 or ox + sw > w or oy + sh > h:
                continue
            miss, allowed = 0, len(opaque) // 8
            for x, y, p in opaque:
                if pixels[(oy + y) * w + ox + x] != p:
                    miss += 1
                    if miss > allowed:
                        break
            if miss <= allowed:
                return "%s %d %d" % (path.rsplit("/", 1)[-1], ox, oy)
    return "none"


def region_args(args):
    x, y, w, h = map(int, args[:4])
    px, py = (int(args[4]), int(args[5])) if len(args) > 5 else (x, y)
    return x, y, w, h, px, py


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "pixel":
        print("%02X%02X%02X" % tuple(load(args[0]).at(int(args[1]), int(args[2]))))
    elif command == "differing":
        print(differing(args[0], args[1], *region_args(args[2:])))
    elif command == "keyed_differing":
        print(keyed_differing(args[0], args[1], int(args[2]), int(args[3]), args[4]))
    elif command == "samples":
        print(samples(args[0], args[1], int(args[2]) if len(args) > 2 else 0))
    elif command == "matches":
        print(matches(args[0], args[1], *region_args(args[2:])))
    elif command == "changed":
        print(changed(args[0], args[1]))
    elif command == "shift":
        print(shift(args[0], args[1]))
    elif command == "find":
        print(find(args[0], args[1:]))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
