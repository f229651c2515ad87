#!/usr/bin/env python3
"""Gives back the text of a PDF whose TrueType fonts name their glyphs only by number.

    glyphtext.py IN.pdf FONT.ttf OUT.pdf

A page that Wine's PostScript driver prints keeps no characters: the driver sends each font as
a Type 42 font whose codes are its glyphs in the order the page first uses them, and the PDF
that the print queue makes of it holds a subset of the TrueType font with those codes and no
map back to characters, so pdftotext reads nothing sensible. The subset keeps the font's own
glyph numbers, though: each code's glyph is found in the subset's cmap, checked to be the very
glyph (the same outline bytes) of that number in FONT.ttf, and named by the character FONT.ttf
maps to it. OUT.pdf is IN.pdf with a ToUnicode map for each such font, added as an incremental
update; the page itself is left as it is. Exits 1, saying why, when a font's glyph is not
FONT.ttf's or is no character of it.
"""
import re
import struct
import sys
import zlib


def lzw_decode(data):
    """PDF's LZWDecode with the early code-length change."""
    out = bytearray()
    table = [bytes([i]) for i in range(256)] + [b"", b""]
    bits, buffer, held, pos, previous = 9, 0, 0, 0, None
    while True:
        while held < bits:
            if pos >= len(data):
                return bytes(out)
            buffer = (buffer << 8) | data[pos]
            pos += 1
            held += 8
        code = (buffer >> (held - bits)) & ((1 << bits) - 1)
        held -= bits
        if code == 256:
            del table[258:]
            bits, previous = 9, None
            continue
        if code == 257:
            return bytes(out)
        if previous is None:
            entry = table[code]
        elif code < len(table):
            entry = table[code]
            table.append(previous + entry[:1])
        else:
            entry = previous + previous[:1]
            table.append(entry)
        out += entry
        previous = entry
        if len(table) + 1 >= (1 << bits) and bits < 12:
            bits += 1


class Font:
    def __init__(self, data):
        self.data = data
        count = struct.unpack(">H", data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i : 28 + 16 * i])
            self.tables[tag.decode("latin1")] = data[offset : offset + length]
        long_offsets = struct.unpack(">h", self.tables["head"][50:52])[0] == 1
        loca = self.tables["loca"]
        if long_offsets:
            self.loca = struct.unpack(">%dI" % (len(loca) // 4), loca)
        else:
            self.loca = [2 * v for v in struct.unpack(">%dH" % (len(loca) // 2), loca)]

    def glyph(self, number):
        if number + 1 >= len(self.loca):
            return None
        return self.tables["glyf"][self.loca[number] : self.loca[number + 1]]

    def cmaps(self):
        """{(platform, encoding): {code: glyph}} of the cmap formats 0, 4, 6 and 12."""
        cmap = self.tables["cmap"]
        found = {}
        for i in range(struct.unpack(">H", cmap[2:4])[0]):
            platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i : 12 + 8 * i])
            found[(platform, encoding)] = read_cmap(cmap, offset)
        return found


def read_cmap(cmap, offset):
    kind = struct.unpack(">H", cmap[offset : offset + 2])[0]
    codes = {}
    if kind == 0:
        for code, glyph in enumerate(cmap[offset + 6 : offset + 262]):
            codes[code] = glyph
    elif kind == 4:
        segments = struct.unpack(">H", cmap[offset + 6 : offset + 8])[0] // 2
        at = offset + 14
        ends = struct.unpack(">%dH" % segments, cmap[at : at + 2 * segments])
        at += 2 * segments + 2
        starts = struct.unpack(">%dH" % segments, cmap[at : at + 2 * segments])
        at += 2 * segments
        deltas = struct.unpack(">%dh" % segments, cmap[at : at + 2 * segments])
        ranges_at = at + 2 * segments
        ranges = struct.unpack(">%dH" % segments, cmap[ranges_at : ranges_at + 2 * segments])
        for s in range(segments):
            for code in range(starts[s], ends[s] + 1):
                if code == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    glyph = (code + deltas[s]) & 0xFFFF
                else:
                    where = ranges_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                    glyph = struct.unpack(">H", cmap[where : where + 2])[0]
                    if glyph:
                        glyph = (glyph + deltas[s]) & 0xFFFF
                if glyph:
                    codes[code] = glyph
    elif kind == 6:
        first, count = struct.unpack(">HH", cmap[offset + 6 : offset + 10])
        glyphs = struct.unpack(">%dH" % count, cmap[offset + 10 : offset + 10 + 2 * count])
        for i, glyph in enumerate(glyphs):
            if glyph:
                codes[first + i] = glyph
    elif kind == 12:
        groups = struct.unpack(">I", cmap[offset + 12 : offset + 16])[0]
        for g in range(groups):
            start, end, glyph = struct.unpack(
                ">III", cmap[offset + 16 + 12 * g : offset + 28 + 12 * g])
            for code in range(start, end + 1):
                codes[code] = glyph + code - start
    return codes


# Where several characters share a glyph, the one a text holds: not a radical, a compatibility
# ideograph or a vertical form, and then the lowest.
def preference(char):
    aside = 0x2E80 <= char <= 0x2FDF or 0xF900 <= char <= 0xFAFF or 0xFE10 <= char <= 0xFE4F
    return (aside, char)


def characters_of(font):
    maps = font.cmaps()
    unicode = maps.get((3, 10)) or maps.get((3, 1)) or maps.get((0, 3)) or {}
    chars = {}
    for char, glyph in unicode.items():
        if glyph not in chars or preference(char) < preference(chars[glyph]):
            chars[glyph] = char
    return chars


def utf16_hex(char):
    """A character as UTF-16BE in hexadecimal, as a ToUnicode map writes it."""
    if char <= 0xFFFF:
        return b"%04X" % char
    char -= 0x10000
    return b"%04X%04X" % (0xD800 + (char >> 10), 0xDC00 + (char & 0x3FF))


def fail(message):
    print("glyphtext: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) != 4:
        fail("usage: glyphtext.py IN.pdf FONT.ttf OUT.pdf")
    pdf = open(sys.argv[1], "rb").read()
    reference = Font(open(sys.argv[2], "rb").read())
    reference_chars = characters_of(reference)

    objects = {}
    for match in re.finditer(rb"(?<![0-9])(\d+) 0 obj(.*?)endobj", pdf, re.S):
        objects[int(match.group(1))] = match.group(2)

    def dictionary(body):
        return body.split(b"stream", 1)[0]

    def stream(number):
        body = objects[number]
        head = dictionary(body)
        length = re.search(rb"/Length\s+(\d+)(\s+0\s+R)?", head)
        size = int(length.group(1))
        if length.group(2):
            size = int(dictionary(objects[size]).strip())
        start = body.index(b"stream") + len(b"stream")
        if body[start : start + 2] == b"\r\n":
            start += 2
        elif body[start : start + 1] in (b"\n", b"\r"):
            start += 1
        data = body[start : start + size]
        if b"/LZWDecode" in head:
            return lzw_decode(data)
        if b"/FlateDecode" in head:
            return zlib.decompress(data)
        if b"/Filter" in head:
            fail("object %d is packed in a way this does not read: %s" % (number, head))
        return data

    trailer = pdf[pdf.rindex(b"trailer") :]
    root = re.search(rb"/Root\s+(\d+ \d+ R)", trailer).group(1)
    info = re.search(rb"/Info\s+(\d+ \d+ R)", trailer)
    previous = int(re.search(rb"startxref\s+(\d+)", pdf[pdf.rindex(b"startxref") :]).group(1))
    size = max(objects) + 1

    update = bytearray(b"\n")
    offsets = {}
    named = 0
    for number, body in sorted(objects.items()):
        head = dictionary(body)
        if b"/Type/Font" not in head.replace(b" ", b"") or b"/TrueType" not in head:
            continue
        if b"/ToUnicode" in head:
            continue
        descriptor = re.search(rb"/FontDescriptor\s+(\d+)\s+0\s+R", head)
        if not descriptor:
            continue
        file = re.search(rb"/FontFile2\s+(\d+)\s+0\s+R", dictionary(objects[int(descriptor.group(1))]))
        if not file:
            continue
        name = re.search(rb"/BaseFont\s*/([^\s/<>\[\]()]+)", head).group(1).decode("latin1")
        subset = Font(stream(int(file.group(1))))
        first = int(re.search(rb"/FirstChar\s+(\d+)", head).group(1))
        last = int(re.search(rb"/LastChar\s+(\d+)", head).group(1))
        maps = subset.cmaps()
        codes = maps.get((3, 0)) or maps.get((1, 0)) or maps.get((3, 1)) or {}
        entries = []
        for code in range(first, last + 1):
            # A symbol font's cmap puts its codes at one of the pages 0xF000 to 0xF200.
            glyph = next((codes[page + code] for page in (0, 0xF000, 0xF100, 0xF200)
                          if page + code in codes), None)
            if glyph is None:
                continue
            if subset.glyph(glyph) != reference.glyph(glyph):
                fail("%s: the glyph of code %d (number %d) is not that glyph of %s"
                     % (name, code, glyph, sys.argv[2]))
            if glyph not in reference_chars:
                fail("%s: the glyph of code %d (number %d) is no character of %s"
                     % (name, code, glyph, sys.argv[2]))
            entries.append((code, reference_chars[glyph]))
        cmap = [b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
                b"/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
                b"/CMapName /Adobe-Identity-UCS def /CMapType 2 def",
                b"1 begincodespacerange <00> <FF> endcodespacerange"]
        for at in range(0, len(entries), 100):
            chunk = entries[at : at + 100]
            cmap.append(b"%d beginbfchar" % len(chunk))
            for code, char in chunk:
                cmap.append(b"<%02X> <%s>" % (code, utf16_hex(char)))
            cmap.append(b"endbfchar")
        cmap.append(b"endcmap CMapName currentdict /CMap defineresource pop end end")
        text = b"\n".join(cmap)
        cmap_number = size
        size += 1
        offsets[cmap_number] = len(pdf) + len(update)
        update += b"%d 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n" % (
            cmap_number, len(text) + 1, text)
        offsets[number] = len(pdf) + len(update)
        new_head = head.rstrip()
        new_head = new_head[: new_head.rindex(b">>")] + b"/ToUnicode %d 0 R>>" % cmap_number
        update += b"%d 0 obj%s\nendobj\n" % (number, new_head)
        named += 1
    if not named:
        fail("%s has no TrueType font without a map to its characters" % sys.argv[1])
    xref_at = len(pdf) + len(update)
    update += b"xref\n0 1\n0000000000 65535 f \n"
    for number in sorted(offsets):
        update += b"%d 1\n%010d 00000 n \n" % (number, offsets[number])
    update += b"trailer\n<< /Size %d /Root %s" % (size, root)
    if info:
        update += b" /Info " + info.group(1)
    update += b" /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (previous, xref_at)
    open(sys.argv[3], "wb").write(pdf + bytes(update))


main()
