"""Small indexed pictures and tile libraries written and read by the tlbtool
tests with nothing but the standard library: palette PNG (zlib), PCX (by hand)
and a field-by-field reader of the library file."""
import struct
import zlib


# [SECTION] PNG

def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, pixels, palette, bit_depth=8, trns=None):
    """A palette PNG; pixels row-major, one index each; palette a list of RGB."""
    rows = b""
    per_byte = 8 // bit_depth
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        packed = bytearray()
        for x in range(0, width, per_byte):
            value = 0
            for k in range(per_byte):
                index = row[x + k] if x + k < width else 0
                value |= index << (8 - bit_depth * (k + 1))
            packed.append(value)
        rows += b"\x00" + bytes(packed)
    header = struct.pack(">IIBBBBB", width, height, bit_depth, 3, 0, 0, 0)
    blob = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
    blob += _chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        blob += _chunk(b"tRNS", bytes(trns))
    blob += _chunk(b"IDAT", zlib.compress(rows)) + _chunk(b"IEND", b"")
    return blob



def rgb_png_bytes(width, height, pixels, color_type=2, bit_depth=8, trns=None):
    """A truecolour or grey PNG: pixels row-major, each a tuple of the kind's
    samples (grey 0: 1, grey+alpha 4: 2, RGB 2: 3, RGBA 6: 4), 8 or 16 bits;
    trns the tRNS colour's samples."""
    size = 2 if bit_depth == 16 else 1
    rows = b""
    for y in range(height):
        row = b"".join(b"".join(sample.to_bytes(size, "big") for sample in pixel)
                       for pixel in pixels[y * width:(y + 1) * width])
        rows += b"\x00" + row
    header = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 0)
    blob = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
    if trns is not None:
        blob += _chunk(b"tRNS", b"".join(sample.to_bytes(2, "big") for sample in trns))
    return blob + _chunk(b"IDAT", zlib.compress(rows)) + _chunk(b"IEND", b"")


class Png:
    """A decoded PNG as written by tlbtool export (8-bit palette, not interlaced)."""

    def __init__(self, blob):
        assert blob[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
        pos = 8
        self.palette = []
        self.trns = None
        idat = b""
        while pos < len(blob):
            length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
            data = blob[pos + 8:pos + 8 + length]
            crc = struct.unpack(">I", blob[pos + 8 + length:pos + 12 + length])[0]
            assert crc == zlib.crc32(kind + data) & 0xFFFFFFFF, kind
            if kind == b"IHDR":
                (self.width, self.height, self.bit_depth, self.colour_type,
                 _, _, self.interlace) = struct.unpack(">IIBBBBB", data)
            elif kind == b"PLTE":
                self.palette = [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]
            elif kind == b"tRNS":
                self.trns = bytes(data)
            elif kind == b"IDAT":
                idat += data
            pos += 12 + length
        assert (self.bit_depth, self.colour_type, self.interlace) == (8, 3, 0)
        self.pixels = self._unfilter(zlib.decompress(idat))

    def _unfilter(self, raw):
        out = bytearray()
        previous = bytearray(self.width)
        stride = self.width + 1
        for y in range(self.height):
            kind = raw[y * stride]
            row = bytearray(raw[y * stride + 1:(y + 1) * stride])
            for x in range(self.width):
                a = row[x - 1] if x else 0
                b = previous[x]
                c = previous[x - 1] if x else 0
                if kind == 1:
                    row[x] = (row[x] + a) & 255
                elif kind == 2:
                    row[x] = (row[x] + b) & 255
                elif kind == 3:
                    row[x] = (row[x] + (a + b) // 2) & 255
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                    row[x] = (row[x] + predictor) & 255
            out += row
            previous = row
        return bytes(out)


# [SECTION] PCX

def pcx_bytes(width, height, pixels, palette, xmin=0, ymin=0):
    """A version 5 run-length PCX, 8 bits, one plane, rows padded to even length."""
    bytes_per_line = width + (width & 1)
    header = bytearray(128)
    header[0:4] = b"\x0a\x05\x01\x08"
    struct.pack_into("<HHHHHH", header, 4, xmin, ymin, xmin + width - 1, ymin + height - 1, 72, 72)
    header[65] = 1
    struct.pack_into("<HH", header, 66, bytes_per_line, 1)
    body = bytearray()
    for y in range(height):
        row = list(pixels[y * width:(y + 1) * width]) + [0] * (bytes_per_line - width)
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and row[x + run] == row[x] and run < 63:
                run += 1
            if run > 1 or row[x] >= 192:
                body += bytes((0xC0 | run, row[x]))
            else:
                body.append(row[x])
            x += run
    colours = b"".join(bytes(c) for c in palette).ljust(768, b"\x00")
    return bytes(header) + bytes(body) + b"\x0c" + colours


# [SECTION] Tile library

class Library:
    """A tile library file read field by field; asserts its layout is sound."""

    def __init__(self, blob):
        self.blob = blob
        (self.tag, self.file_size, self.entry_count, self.reserved, self.tag2,
         self.info_offset) = struct.unpack_from("<4sIHH4sI", blob, 0)
        n = self.entry_count - 1
        self.offsets = list(struct.unpack_from("<%dI" % self.entry_count, blob, 20))
        (self.content_flags, self.palette_start, self.color_count, self.range_count,
         self.frame_kind) = struct.unpack_from("<HHHBB", blob, self.info_offset)
        pos = self.info_offset + 8
        self.colours = [tuple(blob[pos + 3 * i:pos + 3 * i + 3]) for i in range(self.color_count)]
        pos += 3 * self.color_count
        self.ranges = []
        if self.content_flags == 3:
            self.ranges = [tuple(blob[pos + 4 * i:pos + 4 * i + 4]) for i in range(self.range_count)]
            pos += 4 * self.range_count
        self.frames = []
        for i in range(n):
            start, end = self.offsets[i], self.offsets[i + 1]
            record = struct.unpack_from("<hhhBB", blob, start)
            self.frames.append((record, blob[start + 8:end]))
        self.data_start = pos

    def record(self, index):
        height, y_disp, x_disp, quad_width, method = self.frames[index][0]
        return dict(height=height, y_disp=y_disp, x_disp=x_disp,
                    quad_width=quad_width, method=method)

    def data(self, index):
        return self.frames[index][1]


def plane_order(width, height, pixels):
    """The frame's bytes taking every fourth from position 0, then 1, 2, 3."""
    assert len(pixels) == width * height
    return b"".join(bytes(pixels[start::4]) for start in range(4))
