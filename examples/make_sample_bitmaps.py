#!/usr/bin/env python3
"""Writes the small bitmaps that the sample theme CurrentTheme/Sample.INI names.

Each is an uncompressed 24-bit bitmap with a coloured frame and a diagonal, so that the
preview shows something recognisable. Run it again to recreate them.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "CurrentTheme")

BITMAPS = {
    "desktop.bmp": (64, 40, (40, 90, 160)),
    "wallpaper.bmp": (96, 60, (30, 140, 90)),
    "iconframe.bmp": (32, 32, (200, 200, 200)),
    "taskbar.bmp": (120, 16, (60, 60, 70)),
    "taskbar_hot.bmp": (120, 16, (90, 90, 110)),
    "start.bmp": (40, 16, (30, 150, 60)),
    "start_pressed.bmp": (40, 16, (20, 100, 40)),
    "volume.bmp": (16, 16, (220, 180, 40)),
    "network.bmp": (16, 16, (60, 160, 220)),
    "clockface.bmp": (48, 48, (240, 240, 230)),
    os.path.join("parts", "hour.bmp"): (8, 24, (20, 20, 20)),
    os.path.join("parts", "minute.bmp"): (6, 32, (120, 20, 20)),
}


def pixel(x, y, width, height, colour):
    if x in (0, width - 1) or y in (0, height - 1):
        return (0, 0, 0)
    if x * height // width == y:
        return (255, 255, 255)
    return colour


def bitmap(width, height, colour):
    row_size = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y, width, height, colour)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def main():
    for name, (width, height, colour) in BITMAPS.items():
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(bitmap(width, height, colour))


if __name__ == "__main__":
    main()
