#!/usr/bin/env python3
"""Draws the programs' own pictures: Halvorn's icon and logo, Larkspire's icon.

Only the standard library: shapes are coverage functions sampled 4x4 per pixel, written out
as PNG (zlib + struct) and as ICO files holding 32-bit DIB images. Run from anywhere:

    python3 tools/art/draw_art.py

and commit the generated files (halvorn/res/halvorn.ico, halvorn/res/logo.png,
larkspire/res/larkspire.ico) together with any change to this script.
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLES = 4

# A 5x7 pixel font for the capitals the logo needs.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
}


class Canvas:
    """RGBA image with straight (not premultiplied) alpha, painted back to front."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, inside, colour, box=None):
        """Paints colour (r, g, b, a in 0..255) where inside(x, y) holds, anti-aliased."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        r, g, b, a = (c / 255.0 for c in colour)
        step = 1.0 / SAMPLES
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if not hits:
                    continue
                cover = a * hits / (SAMPLES * SAMPLES)
                p = self.px[y * self.width + x]
                out_a = cover + p[3] * (1 - cover)
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * cover + p[i] * p[3] * (1 - cover)) / out_a
                p[3] = out_a

    def rows(self):
        """Rows of (r, g, b, a) bytes, top to bottom."""
        for y in range(self.height):
            yield [tuple(int(round(v * 255)) for v in self.px[y * self.width + x]) for x in range(self.width)]


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit

    return inside


def text(canvas, word, left, top, size, colour):
    """Writes capitals of the 5x7 font, each font pixel a square of `size` image pixels."""
    for n, ch in enumerate(word):
        glyph = FONT[ch]
        gx = left + n * 6 * size
        def inside(x, y, glyph=glyph, gx=gx):
            col, row = int((x - gx) / size), int((y - top) / size)
            return 0 <= row < 7 and 0 <= col < 5 and x >= gx and y >= top and glyph[row][col] == "1"
        canvas.fill(inside, colour, (gx, top, gx + 5 * size + 1, top + 7 * size + 1))


def server_stack(canvas, left, top, width, height, bar_colour, lights):
    """Three stacked server drawers, each with a status light: the stack the utility looks after."""
    gap = height * 0.12
    bar_h = (height - 2 * gap) / 3
    for i, light in enumerate(lights):
        y = top + i * (bar_h + gap)
        canvas.fill(rounded_rect(left, y, left + width, y + bar_h, bar_h * 0.3), bar_colour,
                    (left, y, left + width + 1, y + bar_h + 1))
        r = bar_h * 0.22
        cx, cy = left + width - bar_h * 0.5, y + bar_h / 2
        canvas.fill(circle(cx, cy, r), light, (cx - r, cy - r, cx + r + 1, cy + r + 1))
        slot_h = bar_h * 0.16
        canvas.fill(rounded_rect(left + width * 0.12, cy - slot_h / 2, left + width * 0.55, cy + slot_h / 2, slot_h / 2),
                    (70, 90, 120, 255), (left, cy - slot_h, left + width, cy + slot_h + 1))


def halvorn_icon(size):
    c = Canvas(size, size)
    s = size / 96.0
    c.fill(rounded_rect(4 * s, 4 * s, 92 * s, 92 * s, 16 * s), (28, 86, 150, 255))
    c.fill(rounded_rect(8 * s, 8 * s, 88 * s, 50 * s, 12 * s), (255, 255, 255, 36))
    server_stack(c, 20 * s, 18 * s, 56 * s, 60 * s, (235, 240, 248, 255),
                 [(40, 200, 70, 255), (40, 200, 70, 255), (230, 60, 50, 255)])
    return c


def larkspire_icon(size):
    c = Canvas(size, size)
    s = size / 32.0
    c.fill(rounded_rect(1 * s, 1 * s, 31 * s, 31 * s, 6 * s), (196, 92, 24, 255))
    # Two arrows, up and down: files going to and from the FTP server.
    up = [(9, 5), (15, 12), (11, 12), (11, 26), (7, 26), (7, 12), (3, 12)]
    down = [(23, 27), (29, 20), (25, 20), (25, 6), (21, 6), (21, 20), (17, 20)]
    for shape in (up, down):
        c.fill(polygon([(x * s, y * s) for x, y in shape]), (255, 246, 230, 255))
    return c


# The logo's size: its box in the windows at 144 ppi (165 x 68 at 120 ppi), so that it is drawn
# there pixel for pixel and scaled down smoothly for lower densities.
LOGO_WIDTH, LOGO_HEIGHT = 198, 82


def logo():
    """The badge at the left touches the top, left and bottom edges, the name the right edge: the
    picture fills its box, and a program can tell from its drawing that it fills the logo's box."""
    c = Canvas(LOGO_WIDTH, LOGO_HEIGHT)
    r = LOGO_HEIGHT / 2
    c.fill(circle(r, r, r), (28, 86, 150, 255))
    server_stack(c, r - 22.5, r - 21, 45, 42, (235, 240, 248, 255),
                 [(40, 200, 70, 255), (40, 200, 70, 255), (230, 60, 50, 255)])
    left = 85.5
    text(c, "KESTRANE", left, 18, (LOGO_WIDTH - left) / 47, (28, 86, 150, 255))
    text(c, "TESSALINE", left, 48, 1.95, (196, 92, 24, 255))
    return c


def png_bytes(canvas):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in canvas.rows())
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)  # 8 bits, RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def dib_bytes(canvas):
    """A 32-bit icon image: BITMAPINFOHEADER (double height), BGRA rows bottom-up, AND mask."""
    w, h = canvas.width, canvas.height
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = list(canvas.rows())
    pixels = b"".join(bytes(v for r, g, b, a in row for v in (b, g, r, a)) for row in reversed(rows))
    mask_stride = ((w + 31) // 32) * 4
    return header + pixels + b"\0" * (mask_stride * h)


def ico_bytes(canvases):
    images = [dib_bytes(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.width % 256, c.height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def write(path, data):
    full = os.path.join(ROOT, path)
    with open(full, "wb") as f:
        f.write(data)
    print(f"{path}: {len(data)} bytes")


def main():
    write("halvorn/res/halvorn.ico", ico_bytes([halvorn_icon(96)]))
    write("halvorn/res/logo.png", png_bytes(logo()))
    write("larkspire/res/larkspire.ico", ico_bytes([larkspire_icon(s) for s in (48, 32, 16)]))


if __name__ == "__main__":
    main()
