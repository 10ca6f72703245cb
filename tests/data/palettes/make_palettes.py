"""Writes the palette files the tests read, as other programs write them:
a GIMP palette with its header, comments, names and Windows line ends, a
JASC palette, one with the CR line ends of older tools, a hex list, Adobe
colour tables of 768 and 772 bytes (one naming a transparent colour), and a
truecolour PNG strip made by ImageMagick (when it is there)."""
import os
import shutil
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
# 20 colours: a warm ramp, then greys
COLOURS = [(255, 16 * i, 8 * i) for i in range(10)] + [(25 * i, 25 * i, 25 * i) for i in range(10)]


def write(name, blob):
    with open(os.path.join(HERE, name), "wb") as file:
        file.write(blob)


def main():
    gimp = "GIMP Palette\r\nName: Sunset ramp\r\nColumns: 10\r\n#\r\n# made for the tests\r\n"
    gimp += "".join("%3d %3d %3d\t%s\r\n" % (r, g, b, "Warm %d" % k if k < 10 else "grey level %d" % k)
                    for k, (r, g, b) in enumerate(COLOURS))
    write("gimp-windows.gpl", gimp.encode())
    write("jasc.pal", ("JASC-PAL\r\n0100\r\n%d\r\n" % len(COLOURS) +
                       "".join("%d %d %d\r\n" % c for c in COLOURS)).encode())
    write("jasc-cr.pal", ("JASC-PAL\r0100\r%d\r" % len(COLOURS) + "".join("%d %d %d\r" % c for c in COLOURS)).encode())
    write("list.hex", "".join("%02X%02x%02X\n" % c for c in COLOURS[:-1]).encode() + b"#%02x%02x%02x" % COLOURS[-1])
    table = b"".join(bytes(c) for c in COLOURS) + bytes(768 - 3 * len(COLOURS))
    write("counted.act", table + struct.pack(">HH", len(COLOURS), 0xFFFF))
    write("transparent.act", table + struct.pack(">HH", len(COLOURS), 3))
    write("plain.act", table)
    if shutil.which("convert"):
        swatches = ["xc:rgb(%d,%d,%d)" % c for c in COLOURS]
        subprocess.run(["convert", "-size", "4x4", *swatches, "+append", "PNG24:" + os.path.join(HERE, "strip.png")],
                       check=True)


if __name__ == "__main__":
    main()
