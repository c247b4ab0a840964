#!/usr/bin/python3
"""Draws the service's icon (resources/tarn-prefetch.png): a blue tile with a white arrow down into a tray,
for "images are being fetched into this workstation". Plain Python, 4x4 supersampling."""
import struct
import sys
import zlib

SIZE = 64
SS = 4
BLUE = (29, 90, 134)
EDGE = (14, 53, 80)
WHITE = (255, 255, 255)


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


ARROW = [(25, 10), (39, 10), (39, 28), (49, 28), (32, 45), (15, 28), (25, 28)]


def sample(x, y):
    if not inside_round_rect(x, y, 2, 2, 62, 62, 12):
        return None
    if inside_polygon(x, y, ARROW) or inside_round_rect(x, y, 13, 49, 51, 55, 2):
        return WHITE
    if not inside_round_rect(x, y, 4, 4, 60, 60, 10):
        return EDGE
    return BLUE


def pixel(px, py):
    r = g = b = a = 0
    for sy in range(SS):
        for sx in range(SS):
            c = sample(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
            if c:
                r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
    if a == 0:
        return (0, 0, 0, 0)
    return (r // a, g // a, b // a, 255 * a // (SS * SS))


def png(path):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


png(sys.argv[1] if len(sys.argv) > 1 else "resources/tarn-prefetch.png")
