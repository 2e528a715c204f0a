#!/usr/bin/env python3
"""Draws the designer's two icon strips as 16-colour bitmaps.

blockicons.bmp: the PowerBlock icons, 26 cells of 40 by 40 pixels on magenta (the mask
colour), one column more to the right (1041 pixels). Cell order is the order of the block
image table of the canvas: Announcement, Call Transfer, Continue, Date Control, Day Control,
End, Express Voice Messaging, Express Fax Messaging, Fax Item Maintenance, Fax Select, Fax
Send, Imported Application, Multimedia Messaging, Menu, Password Check, Remote Activation,
Rotary Dial, Language Select, SA Messaging, Begin, Thru-Dial, Time Control, Voice Item
Maintenance, Custom Commands, then the cell of every type the table lacks (an obsoleted
block's), then End Block.

toolbar.bmp: the 15 tool-bar pictures, cells of 16 by 15 on light grey (the mask colour):
New, Open, Save, Print Flow, Zoom In, Zoom Out, Zoom Normal, Cut, Copy, Paste, Delete,
Block Properties, Stub/Restore Line, Create Text Note, Help Topics.

blocks/<NAME>.bmp: the same pictures one by one, 40 by 40, under the bitmap names the engine's
block-type catalogue gives its types and palette groups; the canvas stretches them into a
block's icon box and the palette shows them, so they stand on their own tile, without a mask.

Run it from this folder after changing a picture; the bitmaps are kept in the tree.
"""
import math
import os
import struct

# The standard 16-colour palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DRED, DGREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(16)


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]
        self.ox = self.oy = 0

    def at(self, ox, oy):
        self.ox, self.oy = ox, oy
        return self

    def set(self, x, y, c):
        x += self.ox
        y += self.oy
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # filled, inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def box(self, x0, y0, x1, y1, fill, edge=BLACK):
        self.rect(x0, y0, x1, y1, fill)
        self.frame(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        r = (width - 1) / 2.0
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            for dy in range(-int(r), int(math.ceil(r)) + 1):
                for dx in range(-int(r), int(math.ceil(r)) + 1):
                    if dx * dx + dy * dy <= r * r + 0.5:
                        self.set(int(round(x + dx)), int(round(y + dy)), c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, c, width=1.0, right_only=False):
        for y in range(int(cy - r) - 2, int(cy + r) + 3):
            for x in range(int(cx - r) - 2, int(cx + r) + 3):
                d = math.hypot(x - cx, y - cy)
                if r - width < d <= r and (not right_only or x - cx > abs(y - cy) * 0.6):
                    self.set(x, y, c)

    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.set(x, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            rows = FONT[ch]
            for r, bits in enumerate(rows):
                for col in range(3):
                    if bits & (4 >> col):
                        self.rect(x + col * scale, y + r * scale, x + col * scale + scale - 1,
                                  y + r * scale + scale - 1, c)
            x += 4 * scale


# A 3 by 5 font for the few letters and digits the icons carry.
FONT = {
    '0': [7, 5, 5, 5, 7], '1': [2, 6, 2, 2, 7], '2': [7, 1, 7, 4, 7], '3': [7, 1, 3, 1, 7],
    '4': [5, 5, 7, 1, 1], '5': [7, 4, 7, 1, 7], '6': [7, 4, 7, 5, 7], '7': [7, 1, 1, 2, 2],
    '8': [7, 5, 7, 5, 7], '9': [7, 5, 7, 1, 7], '*': [0, 5, 2, 5, 0], '#': [5, 7, 5, 7, 5],
    'A': [2, 5, 7, 5, 5], 'B': [6, 5, 6, 5, 6], 'T': [7, 2, 2, 2, 2], 'V': [5, 5, 5, 5, 2],
    'F': [7, 4, 6, 4, 4], 'X': [5, 5, 2, 5, 5], '?': [7, 1, 2, 0, 2], 'S': [7, 4, 7, 1, 7],
    'C': [7, 4, 4, 4, 7], 'D': [6, 5, 5, 5, 6], 'M': [5, 7, 7, 5, 5], 'Z': [7, 1, 2, 4, 7],
}


def tile(c, fill=SILVER):
    """The block tile every icon stands on: a raised square."""
    c.rect(1, 1, 38, 38, fill)
    c.line(1, 1, 38, 1, WHITE)
    c.line(1, 1, 1, 38, WHITE)
    c.line(2, 38, 38, 38, GREY)
    c.line(38, 2, 38, 38, GREY)
    c.frame(0, 0, 39, 39, BLACK)


def page(c, x0, y0, x1, y1, lines=True):
    c.box(x0, y0, x1, y1, WHITE)
    c.line(x1 - 5, y0, x1, y0 + 5, BLACK)
    if lines:
        for y in range(y0 + 4, y1 - 2, 3):
            c.line(x0 + 3, y, x1 - 4, y, GREY)


def envelope(c, x0, y0, x1, y1, fill=WHITE):
    c.box(x0, y0, x1, y1, fill)
    mx = (x0 + x1) // 2
    c.line(x0, y0, mx, (y0 + y1) // 2 + 1, BLACK)
    c.line(x1, y0, mx, (y0 + y1) // 2 + 1, BLACK)


def speaker(c, x, y, colour=NAVY):
    c.rect(x, y + 4, x + 4, y + 10, colour)
    c.poly([(x + 4, y + 4), (x + 11, y - 2), (x + 11, y + 16), (x + 4, y + 10)], colour)
    c.ring(x + 11, y + 7, 7, BLACK, 1.5, True)
    c.ring(x + 11, y + 7, 12, BLACK, 1.5, True)
    c.ring(x + 11, y + 7, 17, BLACK, 1.5, True)


def handset(c, x, y, colour=BLACK):
    c.line(x, y + 14, x + 14, y, colour, 3)
    c.disc(x + 1, y + 14, 3.5, colour)
    c.disc(x + 14, y + 1, 3.5, colour)


def fax_machine(c, x, y):
    c.box(x, y + 8, x + 22, y + 20, GREY)
    c.box(x + 4, y, x + 16, y + 9, WHITE)
    for yy in range(y + 3, y + 8, 2):
        c.line(x + 6, yy, x + 14, yy, BLACK)
    c.rect(x + 3, y + 12, x + 8, y + 13, BLACK)
    for i in range(3):
        c.rect(x + 12 + 3 * i, y + 12, x + 13 + 3 * i, y + 13, YELLOW)
        c.rect(x + 12 + 3 * i, y + 15, x + 13 + 3 * i, y + 16, YELLOW)


def wrench(c, x, y):
    c.line(x, y + 12, x + 10, y + 2, DRED, 3)
    c.ring(x + 11, y + 1, 3.5, DRED, 2)


def microphone(c, x, y):
    c.box(x + 3, y, x + 9, y + 12, GREY)
    c.ring(x + 6, y + 8, 7, BLACK, 1.3)
    c.line(x + 6, y + 15, x + 6, y + 19, BLACK)
    c.line(x + 2, y + 19, x + 10, y + 19, BLACK)


def arrow_right(c, x0, y, x1, colour, width=3):
    c.line(x0, y, x1 - 4, y, colour, width)
    c.poly([(x1 - 7, y - 6), (x1 + 1, y), (x1 - 7, y + 6)], colour)


def calendar(c, x0, y0, x1, y1):
    c.box(x0, y0, x1, y1, WHITE)
    c.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 5, RED)
    c.line(x0 + 5, y0 - 2, x0 + 5, y0 + 2, BLACK)
    c.line(x1 - 5, y0 - 2, x1 - 5, y0 + 2, BLACK)


def icon_announcement(c):
    tile(c)
    speaker(c, 8, 13)


def icon_transfer(c):
    tile(c)
    handset(c, 5, 21, BLACK)
    handset(c, 20, 21, NAVY)
    c.line(9, 12, 27, 12, DGREEN, 2)
    c.poly([(25, 7), (32, 12), (25, 17)], DGREEN)


def icon_continue(c):
    tile(c)
    c.ring(20, 20, 11, DGREEN, 3)
    c.rect(18, 6, 34, 18, SILVER)
    c.poly([(22, 4), (31, 9), (22, 14)], DGREEN)


def icon_date(c):
    tile(c)
    calendar(c, 7, 8, 32, 33)
    c.text(12, 16, '31', BLACK, 2)


def icon_day(c):
    tile(c)
    calendar(c, 7, 8, 32, 33)
    for i in range(7):
        x = 9 + i * 3
        c.rect(x, 17 + (i % 2) * 2, x + 1, 30, NAVY if i < 5 else RED)


def icon_end(c):
    tile(c)
    pts = [(20 + 14 * math.cos(math.pi / 8 + i * math.pi / 4), 20 + 14 * math.sin(math.pi / 8 + i * math.pi / 4))
           for i in range(8)]
    c.poly(pts, RED)
    c.rect(11, 18, 28, 22, WHITE)


def icon_expr_voice(c):
    tile(c)
    envelope(c, 5, 14, 29, 32)
    microphone(c, 25, 4)


def icon_expr_fax(c):
    tile(c)
    envelope(c, 5, 16, 27, 33)
    page(c, 20, 5, 33, 22)
    c.text(23, 11, 'F', DRED)


def icon_fim(c):
    tile(c)
    fax_machine(c, 4, 14)
    wrench(c, 22, 4)


def icon_fax_select(c):
    tile(c)
    page(c, 6, 5, 24, 32)
    c.text(26, 8, '1', NAVY, 2)
    c.text(26, 22, '2', NAVY, 2)


def icon_fax_send(c):
    tile(c)
    page(c, 5, 5, 21, 28)
    arrow_right(c, 14, 28, 34, DGREEN)


def icon_imported(c):
    tile(c)
    c.box(14, 10, 34, 32, YELLOW)
    c.line(14, 16, 34, 16, BLACK)
    arrow_right(c, 3, 24, 22, NAVY)


def icon_multimedia(c):
    tile(c)
    envelope(c, 4, 18, 24, 34)
    c.rect(23, 6, 26, 11, NAVY)
    c.poly([(26, 6), (31, 2), (31, 15), (26, 11)], NAVY)
    page(c, 26, 17, 36, 33, False)


def icon_menu(c):
    tile(c)
    c.box(7, 4, 32, 35, GREY)
    for i in range(12):
        x = 10 + (i % 3) * 7
        y = 7 + (i // 3) * 7
        c.box(x, y, x + 5, y + 5, WHITE)
        c.set(x + 2, y + 2, BLACK)


def icon_password(c):
    tile(c)
    c.ring(20, 15, 8, GREY, 3)
    c.box(9, 17, 31, 34, YELLOW)
    c.disc(20, 24, 2.5, BLACK)
    c.rect(19, 25, 21, 30, BLACK)


def icon_remote(c):
    tile(c)
    c.box(12, 14, 28, 35, GREY)
    c.rect(15, 17, 25, 22, CYAN)
    c.line(20, 14, 20, 6, BLACK, 2)
    c.ring(20, 6, 5, RED, 1.2)
    c.ring(20, 6, 9, RED, 1.2)


def icon_rotary(c):
    tile(c)
    c.disc(20, 20, 15, BLACK)
    c.disc(20, 20, 6, SILVER)
    for i in range(10):
        a = math.pi * 0.2 + i * math.pi * 1.45 / 9
        c.disc(20 + 10.5 * math.cos(a), 20 + 10.5 * math.sin(a), 2, WHITE)


def icon_language(c):
    tile(c)
    c.box(3, 5, 22, 20, WHITE)
    c.poly([(7, 20), (12, 20), (6, 26)], BLACK)
    c.text(9, 8, 'A', NAVY, 2)
    c.box(17, 18, 36, 32, YELLOW)
    c.poly([(28, 32), (33, 32), (34, 37)], BLACK)
    c.text(23, 21, 'B', DRED, 2)


def icon_sa_msg(c):
    tile(c)
    c.box(3, 4, 30, 22, WHITE)
    c.poly([(9, 22), (15, 22), (7, 29)], BLACK)
    for i, h in enumerate([4, 8, 12, 8, 5, 10, 6]):
        c.line(7 + i * 3, 13 - h // 2, 7 + i * 3, 13 + h // 2, NAVY)
    microphone(c, 25, 15)


def icon_begin(c):
    tile(c)
    c.disc(20, 20, 15, DGREEN)
    c.poly([(15, 10), (30, 20), (15, 30)], WHITE)


def icon_thrudial(c):
    tile(c)
    handset(c, 4, 18)
    c.text(21, 6, '12', NAVY, 2)
    c.text(21, 21, '34', NAVY, 2)


def icon_time(c):
    tile(c)
    c.disc(20, 20, 15, WHITE)
    c.ring(20, 20, 15, BLACK, 2)
    for i in range(12):
        a = i * math.pi / 6
        c.set(int(round(20 + 12 * math.cos(a))), int(round(20 + 12 * math.sin(a))), BLACK)
    c.line(20, 20, 20, 9, BLACK, 2)
    c.line(20, 20, 28, 24, RED, 2)


def icon_vim(c):
    tile(c)
    microphone(c, 6, 7)
    wrench(c, 20, 16)


def icon_custom(c):
    tile(c)
    for i in range(8):
        a = i * math.pi / 4
        c.disc(20 + 12 * math.cos(a), 20 + 12 * math.sin(a), 4, GREY)
    c.disc(20, 20, 12, GREY)
    c.disc(20, 20, 5, SILVER)
    c.ring(20, 20, 5, BLACK)


def icon_obsoleted(c):
    """A block type no server runs any longer: a greyed tile with a question mark."""
    tile(c, GREY)
    c.text(15, 12, '?', WHITE, 3)


def icon_end_block(c):
    """The end of a SuperBlock or verification block: a page whose arrow turns back."""
    tile(c)
    page(c, 5, 5, 22, 30)
    c.line(30, 8, 30, 25, TEAL, 3)
    c.line(30, 25, 15, 25, TEAL, 3)
    c.poly([(16, 18), (8, 25), (16, 32)], TEAL)


BLOCK_ICONS = [icon_announcement, icon_transfer, icon_continue, icon_date, icon_day, icon_end, icon_expr_voice,
               icon_expr_fax, icon_fim, icon_fax_select, icon_fax_send, icon_imported, icon_multimedia, icon_menu,
               icon_password, icon_remote, icon_rotary, icon_language, icon_sa_msg, icon_begin, icon_thrudial,
               icon_time, icon_vim, icon_custom, icon_obsoleted, icon_end_block]


# The named bitmaps of the bitmap library: block types (as in blocktypes.qbt) and their
# palette groups, each group shown by one of its blocks.
NAMED_ICONS = {
    'ANNOUNCE': icon_announcement, 'TRANSFER': icon_transfer, 'CONTINUE': icon_continue,
    'DATECTRL': icon_date, 'DAYCTRL': icon_day, 'END': icon_end, 'ENDBLOCK': icon_end_block,
    'EXPRVOICE': icon_expr_voice, 'EXPRFAX': icon_expr_fax, 'FIM': icon_fim, 'FAXSEL': icon_fax_select,
    'FAXSEND': icon_fax_send, 'RLL': icon_imported, 'MULTIMSG': icon_multimedia, 'MENU': icon_menu,
    'PASSWORD': icon_password, 'REMOTE': icon_remote, 'ROTARY': icon_rotary, 'LANGUAGE': icon_language,
    'SAMSG': icon_sa_msg, 'BEGIN': icon_begin, 'THRUDIAL': icon_thrudial, 'TIMECTRL': icon_time,
    'VIM': icon_vim, 'CUSTOM': icon_custom, 'OBSOLETED': icon_obsoleted,
    'GRP_PROMPTS': icon_menu, 'GRP_ROUTING': icon_transfer, 'GRP_MESSAGE': icon_expr_voice,
    'GRP_FAX': icon_fax_send, 'GRP_MAINT': icon_vim, 'GRP_SYSTEM': icon_begin, 'GRP_OLD': icon_obsoleted,
}


# Tool-bar pictures, 16 by 15.
def tb_new(c):
    page(c, 3, 1, 12, 14, False)


def tb_open(c):
    c.box(1, 5, 13, 13, YELLOW)
    c.rect(1, 3, 6, 5, YELLOW)
    c.frame(1, 3, 6, 5, BLACK)
    c.poly([(4, 8), (15, 8), (12, 13), (1, 13)], OLIVE)


def tb_save(c):
    c.box(1, 1, 14, 14, NAVY)
    c.box(4, 1, 11, 6, WHITE)
    c.rect(4, 9, 11, 14, SILVER)
    c.rect(9, 10, 10, 13, NAVY)


def tb_print(c):
    c.box(4, 1, 11, 6, WHITE)
    c.box(1, 6, 14, 11, GREY)
    c.box(3, 10, 12, 14, WHITE)
    c.set(12, 8, GREEN)


def magnifier(c, sign):
    c.disc(6, 6, 5, WHITE)
    c.ring(6, 6, 5.5, BLACK, 1.3)
    c.line(10, 10, 14, 14, BLACK, 2)
    c.line(4, 6, 8, 6, BLACK)
    if sign == '+':
        c.line(6, 4, 6, 8, BLACK)
    if sign == '1':
        c.rect(3, 3, 9, 9, WHITE)
        c.text(5, 4, '1', BLACK)


def tb_cut(c):
    c.line(4, 1, 10, 9, BLACK)
    c.line(11, 1, 5, 9, BLACK)
    c.ring(4, 11, 3, NAVY, 1.3)
    c.ring(11, 11, 3, NAVY, 1.3)


def tb_copy(c):
    page(c, 1, 1, 9, 10, False)
    page(c, 6, 4, 14, 14, False)


def tb_paste(c):
    c.box(1, 2, 10, 14, OLIVE)
    c.box(4, 1, 7, 3, GREY)
    page(c, 6, 6, 14, 14, False)


def tb_delete(c):
    c.line(3, 2, 13, 12, RED, 2)
    c.line(13, 2, 3, 12, RED, 2)


def tb_properties(c):
    c.box(1, 1, 14, 13, WHITE)
    c.rect(2, 2, 13, 3, NAVY)
    for y in (6, 9):
        c.box(3, y, 4, y + 1, WHITE)
        c.line(6, y, 12, y, BLACK)


def tb_stub(c):
    c.line(1, 4, 8, 4, BLACK)
    c.line(8, 4, 8, 11, BLACK)
    c.box(9, 8, 14, 13, YELLOW)
    c.poly([(5, 1), (8, 4), (5, 7)], BLACK)


def tb_note(c):
    c.box(1, 1, 13, 13, YELLOW)
    c.text(5, 4, 'T', BLACK)
    c.line(10, 14, 14, 10, BLACK)


def tb_help(c):
    c.line(5, 3, 6, 2, NAVY, 2)
    c.line(6, 2, 10, 2, NAVY, 2)
    c.line(10, 2, 11, 4, NAVY, 2)
    c.line(11, 4, 8, 8, NAVY, 2)
    c.line(8, 8, 8, 10, NAVY, 2)
    c.rect(7, 12, 9, 14, NAVY)


TOOLBAR = [tb_new, tb_open, tb_save, tb_print, lambda c: magnifier(c, '+'), lambda c: magnifier(c, '-'),
           lambda c: magnifier(c, '1'), tb_cut, tb_copy, tb_paste, tb_delete, tb_properties, tb_stub, tb_note,
           tb_help]


def write_bmp(path, canvas):
    w, h = canvas.w, canvas.h
    stride = ((w * 4 + 31) // 32) * 4
    rows = []
    for y in range(h - 1, -1, -1):  # bottom-up
        row = bytearray(stride)
        for x in range(w):
            v = canvas.px[y][x]
            row[x // 2] |= v << 4 if x % 2 == 0 else v
        rows.append(bytes(row))
    data = b''.join(rows)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    with open(path, 'wb') as f:
        f.write(header + info + palette + data)


def main():
    strip = Canvas(len(BLOCK_ICONS) * 40 + 1, 40, MAGENTA)
    for i, draw in enumerate(BLOCK_ICONS):
        draw(strip.at(i * 40, 0))
    write_bmp('blockicons.bmp', strip)
    bar = Canvas(15 * 16, 15, SILVER)
    for i, draw in enumerate(TOOLBAR):
        draw(bar.at(i * 16, 0))
    write_bmp('toolbar.bmp', bar)
    os.makedirs('blocks', exist_ok=True)
    for name, draw in NAMED_ICONS.items():
        cell = Canvas(40, 40, MAGENTA)
        draw(cell)
        write_bmp(os.path.join('blocks', name + '.bmp'), cell)


if __name__ == '__main__':
    main()
