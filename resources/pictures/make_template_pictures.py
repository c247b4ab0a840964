#!/usr/bin/env python3
"""Draws the two-colour pictures of the AO picture templates as plain line art and writes them as 1-bit
palette PNGs beside this script: palette entry 0 is the ink (drawn in the annotation colour), entry 1 the
ground (left out). Run it again after changing a drawing; the build compiles the PNGs into the program.

Each picture is drawn at the physical scale its template states (millimetres per picture pixel), so the
millimetre figures below are true sizes on the film.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Picture:
    def __init__(self, width, height, mm_x, mm_y):
        self.width, self.height = width, height
        self.mm_x, self.mm_y = mm_x, mm_y
        self.ink = [[False] * width for _ in range(height)]

    def px(self, mm):
        return mm / self.mm_x

    def py(self, mm):
        return mm / self.mm_y

    def dot(self, x, y, half):
        for yy in range(int(round(y - half)), int(round(y + half)) + 1):
            for xx in range(int(round(x - half)), int(round(x + half)) + 1):
                if 0 <= xx < self.width and 0 <= yy < self.height:
                    self.ink[yy][xx] = True

    def line(self, x0, y0, x1, y1, width=2):
        """A stroke of about width pixels between two points given in picture pixels."""
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        half = (width - 1) / 2.0
        for i in range(steps + 1):
            t = i / steps
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, half)

    def arc(self, cx, cy, r, start_deg, end_deg, width=2):
        steps = int(abs(end_deg - start_deg) * r / 20) + 2
        points = []
        for i in range(steps + 1):
            a = math.radians(start_deg + (end_deg - start_deg) * i / steps)
            points.append((cx + r * math.cos(a), cy - r * math.sin(a)))
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            self.line(xa, ya, xb, yb, width)

    def write_png(self, name):
        rows = b""
        for row in self.ink:
            bits = bytearray((self.width + 7) // 8)
            for x, inked in enumerate(row):
                if not inked:  # index 1 is the ground
                    bits[x // 8] |= 0x80 >> (x % 8)
            rows += b"\x00" + bytes(bits)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 1, 3, 0, 0, 0))
        png += chunk(b"PLTE", bytes([0, 0, 0, 255, 255, 255]))
        png += chunk(b"tRNS", bytes([255, 0]))
        png += chunk(b"IDAT", zlib.compress(rows, 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


def ruler_ticks(p, x, top_mm, bottom_mm, every_mm=5, long_mm=8, short_mm=4):
    """Ticks across a vertical line at x, long every 10 mm and short at the 5 mm between."""
    mm = top_mm
    while mm <= bottom_mm + 1e-9:
        half = (long_mm if round(mm) % 10 == 0 else short_mm) / 2.0
        y = p.py(mm)
        p.line(x - p.px(half), y, x + p.px(half), y)
        mm += every_mm


def fcl_picture():
    """A centre line the length of the cervical spine with millimetre ticks, flanked by guide lines 20 mm
    to each side and closed by short bars top and bottom: laid along the spine's frontal centre."""
    p = Picture(320, 800, 0.2536, 0.2538)
    cx = p.width / 2.0
    p.line(cx, 0, cx, p.height - 1, 3)
    ruler_ticks(p, cx, 10, 190)
    for side in (-1, 1):
        x = cx + side * p.px(20)
        for start in range(0, 200, 8):  # dashed: 5 mm on, 3 mm off
            p.line(x, p.py(start), x, p.py(min(start + 5, 203)))
    for y in (1, p.height - 2):
        p.line(cx - p.px(25), y, cx + p.px(25), y, 3)
    return p


def cab_picture():
    """A half protractor around a centre on its base line, ticked every 5 degrees and long every 10, with
    the upright through the centre: the angle of the cervical axis read against the vertical."""
    p = Picture(400, 220, 0.2542, 0.2544)
    cx, cy = p.width / 2.0, p.height - 8.0
    r = min(cx - 6, cy - 6)
    p.arc(cx, cy, r, 0, 180, 3)
    p.line(cx - r, cy, cx + r, cy, 3)
    p.line(cx, cy, cx, cy - r, 2)
    for deg in range(5, 180, 5):
        a = math.radians(deg)
        inner = r - (p.px(8) if deg % 10 == 0 else p.px(4))
        p.line(cx + inner * math.cos(a), cy - inner * math.sin(a), cx + r * math.cos(a), cy - r * math.sin(a))
    for deg in (30, 60, 120, 150):  # spokes at every 30 degrees help the eye
        a = math.radians(deg)
        p.line(cx, cy, cx + (r - p.px(10)) * math.cos(a), cy - (r - p.px(10)) * math.sin(a), 1)
    p.dot(cx, cy, 3)
    return p


def vsl_picture():
    """An upright line with a cross bar at its foot and guide rays 5 and 10 degrees each side of it from
    the foot, for setting the vertical line through the spine against its lean."""
    p = Picture(300, 700, 0.27, 0.27)
    cx, foot = p.width / 2.0, p.height - 10.0
    p.line(cx, 0, cx, foot, 3)
    p.line(cx - p.px(30), foot, cx + p.px(30), foot, 3)
    ruler_ticks(p, cx, 10, 180)
    for deg in (-10, -5, 5, 10):
        a = math.radians(deg)
        length = foot / math.cos(a)
        p.line(cx, foot, cx + length * math.sin(a), foot - length * math.cos(a), 1)
    return p


if __name__ == "__main__":
    fcl_picture().write_png("fcl-template.png")
    cab_picture().write_png("cab-template.png")
    vsl_picture().write_png("vsl-template.png")
