#!/usr/bin/env python3
"""Draws the designer's two window icons as ".ico" files (32 and 16 pixels, 32-bit):
qpficon.ico, the main window's (three blocks joined by goto lines on a blue tile), and
qpfpageicon.ico, a page window's (a sheet with a small flow). Run it to remake them."""
import struct


def blank(n, colour=(0, 0, 0, 0)):
    return [[colour for _ in range(n)] for _ in range(n)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img), x1)):
            img[y][x] = colour


def scaled(draw, n):
    img = blank(n)
    draw(img, n / 32.0)
    return img


BLUE = (40, 90, 170, 255)
DARK = (20, 50, 110, 255)
WHITE = (255, 255, 255, 255)
ORANGE = (240, 150, 30, 255)
GREEN = (60, 160, 80, 255)
PAPER = (250, 250, 245, 255)
EDGE = (110, 110, 110, 255)
LINE = (30, 30, 30, 255)


def main_icon(img, s):
    r = lambda *a: rect(img, *[int(round(v * s)) for v in a[:4]], a[4])
    r(1, 1, 31, 31, DARK)
    r(2, 2, 30, 30, BLUE)
    r(5, 5, 15, 11, ORANGE)      # Start
    r(9, 11, 11, 20, WHITE)      # goto down
    r(11, 19, 19, 21, WHITE)     # goto right
    r(5, 17, 10, 23, WHITE)
    r(18, 16, 28, 24, GREEN)     # Menu
    r(22, 24, 24, 27, WHITE)


def page_icon(img, s):
    r = lambda *a: rect(img, *[int(round(v * s)) for v in a[:4]], a[4])
    r(4, 1, 28, 31, EDGE)
    r(5, 2, 27, 30, PAPER)
    r(8, 5, 16, 10, ORANGE)
    r(11, 10, 13, 20, LINE)
    r(13, 18, 18, 20, LINE)
    r(17, 15, 25, 23, GREEN)


def ico(images):
    head = struct.pack("<HHH", 0, 1, len(images))
    entries, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for img in images:
        n = len(img)
        pixels = b"".join(bytes((b, g, r, a)) for row in reversed(img) for (r, g, b, a) in row)
        mask_row = ((n + 31) // 32) * 4
        mask = bytes(mask_row * n)  # transparency comes from the alpha channel
        info = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        blob = info + pixels + mask
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    return head + entries + blobs


if __name__ == "__main__":
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    for name, draw in (("qpficon.ico", main_icon), ("qpfpageicon.ico", page_icon)):
        with open(os.path.join(here, name), "wb") as f:
            f.write(ico([scaled(draw, 32), scaled(draw, 16)]))
