#!/usr/bin/env python3
# Lays a scene's frames side by side on one sheet: filmstrip.py OUT.png SCALE LEFT TOP WIDTH HEIGHT FRAME...
# Each frame (a screenshot of a scripted run) is cut to the scene's rectangle (window coordinates), scaled by
# SCALE, and placed four to a row on a grey ground, in the order given. Standard library only.
import struct
import sys
import zlib

COLUMNS, GAP, GROUND = 4, 4, 128


def read_png(path):
    """Grey levels (0-255) of a PNG of bit depth 1 or 8, grey or grey-and-alpha or RGB(A), not interlaced."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit(f'{path}: not a PNG')
    pos, idat, palette = 8, b'', None
    while pos < len(data):
        n = struct.unpack('>I', data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            w, h, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
    if interlace:
        raise SystemExit(f'{path}: interlaced PNGs are not read')
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    step = max(1, channels * depth // 8)
    stride = (w * channels * depth + 7) // 8
    raw, prev, rows, i = zlib.decompress(idat), bytearray(stride), [], 0
    for _ in range(h):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = prev[x]
            c = prev[x - step] if x >= step else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    def grey(row, x):
        if depth == 1:
            v = (row[x >> 3] >> (7 - (x & 7))) & 1
            return palette[3 * v] if palette else 255 * v
        v = row[x * channels]
        return palette[3 * v] if palette else v
    return w, h, [bytes(grey(r, x) for x in range(w)) for r in rows]


def write_png(path, w, h, rows):
    raw = b''.join(b'\0' + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) < 8:
        raise SystemExit(__doc__ or 'usage: filmstrip.py OUT.png SCALE LEFT TOP WIDTH HEIGHT FRAME...')
    out = sys.argv[1]
    scale, left, top, width, height = map(int, sys.argv[2:7])
    frames = sys.argv[7:]
    rows_n = (len(frames) + COLUMNS - 1) // COLUMNS
    cell_w, cell_h = width * scale + GAP, height * scale + GAP
    sheet_w, sheet_h = COLUMNS * cell_w + GAP, rows_n * cell_h + GAP
    sheet = [bytearray([GROUND] * sheet_w) for _ in range(sheet_h)]
    for n, path in enumerate(frames):
        w, h, grey = read_png(path)
        x0, y0 = GAP + (n % COLUMNS) * cell_w, GAP + (n // COLUMNS) * cell_h
        for y in range(height * scale):
            sy = top + y // scale
            src = grey[sy] if 0 <= sy < h else None
            line = sheet[y0 + y]
            for x in range(width * scale):
                sx = left + x // scale
                line[x0 + x] = src[sx] if src is not None and 0 <= sx < w else GROUND
    write_png(out, sheet_w, sheet_h, sheet)


main()
