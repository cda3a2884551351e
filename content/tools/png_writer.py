"""PNG writing for the art scripts (standard library only): 8-bit RGBA, no filter, zlib level 9."""
import os
import struct
import zlib


def png_bytes(width, height, rgba):
    """A PNG of width x height RGBA bytes, rows from the top."""
    stride = width * 4
    raw = b"".join(b"\x00" + bytes(rgba[y * stride:(y + 1) * stride]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def pixels_png(width, height, pixel):
    """A PNG whose pixel (x, y) is the RGBA tuple pixel(x, y), y from the top."""
    return png_bytes(width, height, b"".join(bytes(pixel(x, y)) for y in range(height) for x in range(width)))


def write(path, data):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
