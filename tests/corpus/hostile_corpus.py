#!/usr/bin/env python3
"""The hostile corpus: adversarial JPEG files made from the bundled samples
with libjpeg-turbo's tools, one batch of them through a front end, and the
check of that batch's report and history entry.

  hostile_corpus.py generate FOLDER --fixtures CORPUS_FIXTURES
  hostile_corpus.py check FOLDER --program-folder DIR [--entries N]
  hostile_corpus.py cli --tool KORVANE_RESIZE --fixtures CORPUS_FIXTURES --work DIR
  hostile_corpus.py wine --launcher PROGRAM_LAUNCHER.exe --program KorvaneResize.exe
                         --fixtures CORPUS_FIXTURES.exe --work DIR

CORPUS_FIXTURES may be a command line ("wine-run.sh corpus_fixtures.exe").

FOLDER receives the files and manifest.tsv (name, allowed kinds, what it is),
in the order the batch gets them, and references.tsv (name, EXIF orientation,
whether the source's profile stays) for the files whose output must equal
the library's tools: djpeg -scale 1/2 [-icc P] | the upright turn | cjpeg
[-icc P] -quality Q -baseline (Q the report's). Kinds of report line: converted, warning
(converted, with the library's first warning), failed (Failed to decode ...),
memory (Failed to allocate memory ...), open (Failed to open source file ...),
unsupported, folder.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, "..", "..", "samples")
ANY = ("converted", "warning", "failed")
# The batch runs with the options of a first run: scale 1/2.


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tool_output(cmd, data=None):
    return subprocess.run(cmd, check=True, input=data, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout


def segments(data):
    """(marker, start, end) of every marker segment up to and including the
    first SOS header; `end` is where the entropy-coded data begins."""
    out, i = [], 2
    out.append((0xD8, 0, 2))
    while i + 4 <= len(data):
        assert data[i] == 0xFF, "marker expected at %d" % i
        marker = data[i + 1]
        length = (data[i + 2] << 8) | data[i + 3]
        out.append((marker, i, i + 2 + length))
        i += 2 + length
        if marker == 0xDA:
            break
    return out


def scan_starts(data):
    return [i for i in range(len(data) - 1) if data[i] == 0xFF and data[i + 1] == 0xDA]


def with_size(data, width, height):
    b = bytearray(data)
    for marker, start, _ in segments(data):
        if marker in (0xC0, 0xC1, 0xC2, 0xC9, 0xCA):
            b[start + 5:start + 7] = height.to_bytes(2, "big")
            b[start + 7:start + 9] = width.to_bytes(2, "big")
    return bytes(b)


def ppm(width, height, seed=0):
    px = bytearray()
    for y in range(height):
        for x in range(width):
            px += bytes(((x * 7 + seed) & 255, (y * 5) & 255, ((x + y) * 3) & 255))
    return b"P6 %d %d 255\n" % (width, height) + bytes(px)


def exif_segment(orientation, big=True, ifd0=8, entries=1, type_=3, count=1, next_ifd=0, cut=0):
    """An EXIF APP1 payload whose IFD0 holds one orientation entry; the
    keyword arguments spoil it."""
    order = "big" if big else "little"
    u16 = lambda v: v.to_bytes(2, order)
    u32 = lambda v: v.to_bytes(4, order)
    tiff = (b"MM" if big else b"II") + u16(42) + u32(ifd0) + u16(entries)
    tiff += u16(0x0112) + u16(type_) + u32(count) + u16(orientation) + u16(0) + u32(next_ifd)
    data = b"Exif\0\0" + tiff
    return data[:cut] if cut else data


def icc_chunks(profile, chunk, seqs=None, total=None):
    """APP2 ICC_PROFILE payloads; `seqs` and `total` override the numbering."""
    parts = [profile[i:i + chunk] for i in range(0, len(profile), chunk)]
    seqs = seqs or list(range(1, len(parts) + 1))
    return [b"ICC_PROFILE\0" + bytes((seq, total or len(parts))) + parts[min(seq, len(parts)) - 1]
            for seq in seqs]


def with_segments(data, segments_):
    """`data` with (marker, payload) segments inserted after its JFIF header."""
    at = segments(data)[1][2]
    extra = b"".join(b"\xff" + bytes((m,)) + (len(p) + 2).to_bytes(2, "big") + p for m, p in segments_)
    return data[:at] + extra + data[at:]


def read_ppm(data):
    m = re.match(rb"P([56])\s+(\d+)\s+(\d+)\s+255\s", data)
    n = 3 if m.group(1) == b"6" else 1
    return int(m.group(2)), int(m.group(3)), n, data[m.end():]


def upright_ppm(data, orientation):
    """The picture turned upright for an EXIF orientation, as a PPM/PGM."""
    w, h, n, px = read_ppm(data)
    swap = orientation >= 5
    tw, th = (h, w) if swap else (w, h)
    source = {2: lambda x, y: (w - 1 - x, y), 3: lambda x, y: (w - 1 - x, h - 1 - y),
              4: lambda x, y: (x, h - 1 - y), 5: lambda x, y: (y, x), 6: lambda x, y: (y, h - 1 - x),
              7: lambda x, y: (w - 1 - y, h - 1 - x), 8: lambda x, y: (w - 1 - y, x)}.get(orientation,
                                                                                    lambda x, y: (x, y))
    out = bytearray()
    for y in range(th):
        for x in range(tw):
            sx, sy = source(x, y)
            i = (sy * w + sx) * n
            out += px[i:i + n]
    return b"P%d\n%d %d\n255\n" % (6 if n == 3 else 5, tw, th) + bytes(out)


def tools_reference(source_path, orientation, keep_profile, quality, tmp):
    profile = os.path.join(tmp, "profile.icc")
    if os.path.exists(profile):
        os.remove(profile)
    decoded = tool_output(["djpeg", "-scale", "1/2"] + (["-icc", profile] if keep_profile else []) + [source_path])
    icc = ["-icc", profile] if keep_profile and os.path.exists(profile) else []
    return tool_output(["cjpeg"] + icc + ["-quality", str(quality), "-baseline"], upright_ppm(decoded, orientation))


class Corpus:
    def __init__(self, folder):
        self.folder = folder
        self.entries = []  # (name, kinds, what)
        self.references = []  # (name, orientation, profile kept)

    def add(self, name, data, kinds, what):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)
        self.entries.append((name, kinds, what))

    def add_reference(self, name, data, orientation, keep_profile, what):
        self.add(name, data, ("converted",), what)
        self.references.append((name, orientation, keep_profile))

    def write_manifest(self):
        with open(os.path.join(self.folder, "references.tsv"), "w", encoding="utf-8") as f:
            for name, orientation, keep in self.references:
                f.write("%s\t%d\t%d\n" % (name, orientation, keep))
        with open(os.path.join(self.folder, "manifest.tsv"), "w", encoding="utf-8") as f:
            for name, kinds, what in self.entries:
                f.write("%s\t%s\t%s\n" % (name, ",".join(kinds), what))


def png_chunks(data):
    """(type, payload) of every chunk after the signature."""
    out, i = [], 8
    while i + 8 <= len(data):
        n = int.from_bytes(data[i:i + 4], "big")
        out.append((data[i + 4:i + 8], data[i + 8:i + 8 + n]))
        i += 12 + n
    return out


def png_file(chunks):
    out = b"\x89PNG\r\n\x1a\n"
    for kind, payload in chunks:
        out += len(payload).to_bytes(4, "big") + kind + payload + (zlib.crc32(kind + payload)).to_bytes(4, "big")
    return out


def other_formats(c, color_ppm, tmp):
    """PNG and WebP: the kinds that convert, then cuts, bit flips in every
    chunk (with its CRC wrong and made right again), size bombs and wrong
    magic; the first bytes choose the decoder whatever the name says."""
    source = os.path.join(tmp, "source.ppm")
    with open(source, "wb") as f:
        f.write(color_ppm)
    convert = lambda fmt, *opts: tool_output(["convert", source, *opts, fmt + "-"])
    plain = convert("png24:")
    c.add("png_plain.png", plain, ("converted",), "PNG")
    c.add("png_interlaced_rgba.PNG", convert("png32:", "-alpha", "set", "-channel", "A", "-fx", "i/w", "-interlace", "PNG"),
          ("converted",), "interlaced PNG with alpha")
    c.add("png_palette_trns.png", convert("png8:", "-colors", "16", "-transparent", "black"), ("converted",),
          "palette PNG with transparency")
    c.add("png_16_bit.png", convert("png48:", "-depth", "16"), ("converted",), "16-bit PNG")
    c.add("png_gray.png", convert("png:", "-colorspace", "Gray"), ("converted",), "grey PNG")
    c.add("png_with_webp_name.webp", plain, ("converted",), "PNG with a WebP name")
    png_source = os.path.join(tmp, "source.png")
    with open(png_source, "wb") as f:
        f.write(plain)
    cwebp = lambda *opts: tool_output(["cwebp", "-quiet", *opts, png_source, "-o", "-"])
    lossy, lossless = cwebp("-q", "70"), cwebp("-lossless")
    c.add("webp_lossy.webp", lossy, ("converted",), "lossy WebP")
    c.add("webp_lossless.WEBP", lossless, ("converted",), "lossless WebP")
    c.add("webp_with_png_name.png", lossy, ("converted",), "WebP with a PNG name")

    chunks = png_chunks(plain)
    for cut in sorted({1, 8, 12, 20, 33, 40, len(plain) // 2, len(plain) - 20, len(plain) - 12}):
        c.add("png_cut_%05d.png" % cut, plain[:cut], ANY, "PNG cut at %d" % cut)
    for i, (kind, payload) in enumerate(chunks):
        if not payload:
            continue
        flipped = bytearray(payload)
        flipped[len(payload) // 2] ^= 0x10
        name = kind.decode("latin-1")
        wrong_crc = png_file(chunks[:i] + [(kind, payload)] + chunks[i + 1:])
        at = len(png_file(chunks[:i])) + 8 + len(payload) // 2
        wrong_crc = wrong_crc[:at] + bytes([wrong_crc[at] ^ 0x10]) + wrong_crc[at + 1:]
        c.add("png_flip_%d_%s.png" % (i, name), wrong_crc, ANY, "PNG bit flip in %s, its CRC wrong" % name)
        c.add("png_flip_%d_%s_crc.png" % (i, name), png_file(chunks[:i] + [(kind, bytes(flipped))] + chunks[i + 1:]),
              ANY, "PNG bit flip in %s, its CRC made right" % name)
    ihdr = chunks[0][1]
    for w, h, kinds in ((65535, 65535, ("memory",)), (1000000, 1, ("failed",)), (0, 10, ("failed",))):
        c.add("png_bomb_%dx%d.png" % (w, h), png_file([(b"IHDR", w.to_bytes(4, "big") + h.to_bytes(4, "big") + ihdr[8:])]
                                                       + chunks[1:]), kinds, "PNG declaring %d x %d" % (w, h))
    # Animations whose default image is no frame: the first frame is shown.
    idat = b"".join(p for k, p in chunks if k == b"IDAT")
    def behind_still(x, y, w, h, frame_data):
        control = (0).to_bytes(4, "big") + b"".join(v.to_bytes(4, "big") for v in (w, h, x, y)) + bytes([0, 1, 0, 10, 0, 0])
        head = [ch for ch in chunks if ch[0] not in (b"IDAT", b"IEND")]
        return png_file(head + [(b"acTL", bytes([0, 0, 0, 1, 0, 0, 0, 0])), (b"IDAT", idat), (b"fcTL", control)]
                        + ([(b"fdAT", (1).to_bytes(4, "big") + frame_data)] if frame_data is not None else [])
                        + [(b"IEND", b"")])
    width, height = int.from_bytes(ihdr[:4], "big"), int.from_bytes(ihdr[4:8], "big")
    c.add("apng_behind_still.png", behind_still(0, 0, width, height, idat), ("converted",),
          "APNG whose default image is no frame")
    c.add("apng_frame_past_canvas.png", behind_still(width, 0, width, height, idat), ("converted",),
          "APNG whose first frame lies off the canvas: the default image")
    c.add("apng_frame_without_data.png", behind_still(0, 0, width, height, None), ("failed",),
          "APNG whose first frame has no data")
    c.add("png_wrong_magic.png", b"\x89PNX" + plain[5:], ("failed",), "PNG with a wrong signature")

    for cut in sorted({4, 12, 20, 30, len(lossy) // 2, len(lossy) - 1}):
        c.add("webp_cut_%05d.webp" % cut, lossy[:cut], ("failed",), "WebP cut at %d" % cut)
    for where in range(12, len(lossless), max(1, len(lossless) // 12)):
        flipped = bytearray(lossless)
        flipped[where] ^= 0x08
        c.add("webp_flip_%05d.webp" % where, bytes(flipped), ANY, "WebP bit flip at %d" % where)
    c.add("webp_riff_size_huge.webp", lossy[:4] + b"\xff\xff\xff\x7f" + lossy[8:], ANY, "WebP whose RIFF size lies")
    c.add("webp_wrong_magic.webp", lossy[:8] + b"WEBQ" + lossy[12:], ("failed",), "WebP with a wrong form type")
    heif_formats(c, png_source, tmp)


def isobmff_boxes(data, start=0, end=None, parent=b""):
    """(type, payload start, payload end) of every box, depth first, inside
    the containers a HEIF picture's description lives in."""
    end = len(data) if end is None else end
    out, i = [], start
    while i + 8 <= end:
        size, kind = int.from_bytes(data[i:i + 4], "big"), data[i + 4:i + 8]
        if size < 8 or i + size > end:
            break
        body = i + 8
        out.append((kind, body, i + size))
        if kind in (b"meta", b"iprp", b"ipco", b"iinf", b"dinf"):
            # meta and iinf are full boxes: version and flags (iinf: and a count) first.
            skip = {b"meta": 4, b"iinf": 6}.get(kind, 0)
            out += isobmff_boxes(data, body + skip, i + size, kind)
        i += size
    return out


def heif_formats(c, png_source, tmp):
    """HEIC and AVIF: the kinds that convert, then cuts, a bit flip in each
    box of the description and in the coded data, size bombs (a lying ispe,
    a grid far larger than its tiles) and wrong magic."""
    heic = os.path.join(tmp, "p.heic")
    run(["heif-enc", "-q", "50", png_source, "-o", heic])
    heic = open(heic, "rb").read()
    avif_path = os.path.join(tmp, "p.avif")
    run(["avifenc", "-s", "10", "-j", "1", png_source, avif_path])
    avif = open(avif_path, "rb").read()
    grid_source = os.path.join(tmp, "grid.png")
    run(["convert", png_source, "-resize", "128x128!", grid_source])
    grid_path = os.path.join(tmp, "grid.avif")
    run(["avifenc", "-s", "10", "-j", "1", "--grid", "2x2", grid_source, grid_path])
    grid = open(grid_path, "rb").read()
    c.add("heic_plain.heic", heic, ("converted",), "HEIC")
    c.add("avif_plain.AVIF", avif, ("converted",), "AVIF")
    c.add("avif_grid.avif", grid, ("converted",), "AVIF grid of 2 x 2 tiles")
    c.add("heic_as_png.png", heic, ("converted",), "HEIC with a PNG name")
    c.add("png_as_heic.heic", open(png_source, "rb").read(), ("converted",), "PNG with a HEIC name")
    c.add("avif_as_hif.hif", avif, ("converted",), "AVIF with a .hif name")

    for fmt, data in (("heic", heic), ("avif", avif)):
        for cut in sorted({12, 24, 100, len(data) // 2, len(data) - 10}):
            c.add("%s_cut_%05d.%s" % (fmt, cut, fmt), data[:cut], ("failed",), "%s cut at %d" % (fmt.upper(), cut))
        seen = set()
        for kind, start, end in isobmff_boxes(data):
            name = kind.decode("latin-1")
            if end <= start or name in seen or not name.isalnum():
                continue
            seen.add(name)
            flipped = bytearray(data)
            flipped[(start + end) // 2] ^= 0x10
            c.add("%s_flip_%s.%s" % (fmt, name, fmt), bytes(flipped), ANY,
                  "%s bit flip in %s" % (fmt.upper(), name))
        ispe = [start for kind, start, end in isobmff_boxes(data) if kind == b"ispe"]
        for w, h, kinds in ((40000, 40000, ("memory",)), (0xFFFFFFFF, 0xFFFFFFFF, ("memory",)), (0, 0, ("failed",))):
            b = bytearray(data)
            for at in ispe:
                b[at + 4:at + 12] = w.to_bytes(4, "big") + h.to_bytes(4, "big")
            c.add("%s_ispe_%dx%d.%s" % (fmt, w, h, fmt), bytes(b), kinds, "%s whose ispe says %d x %d" % (fmt.upper(), w, h))
    # The grid's description (version, flags, rows - 1, columns - 1, its
    # 16-bit size) names a picture of 60000 x 60000 made of four tiles.
    at = grid.find(bytes([0, 0, 1, 1, 0, 128, 0, 128]))
    assert at > 0, "no grid description"
    c.add("avif_grid_bomb.avif", grid[:at + 4] + (60000).to_bytes(2, "big") * 2 + grid[at + 8:], ("memory",),
          "AVIF grid of 60000 x 60000 from four tiles")
    ftyp = int.from_bytes(heic[:4], "big")
    brands = heic[8:ftyp]
    brands = brands[:4] + brands[4:8] + b"".join(b"xxxx" for _ in range(0, len(brands) - 8, 4))
    c.add("heic_wrong_brand.heic", heic[:8] + b"xxxx" + brands[4:] + heic[ftyp:], ("failed",),
          "HEIC whose brands are none an image file has")


def generate(folder, fixtures):
    if os.path.lexists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    c = Corpus(folder)
    tmp = os.path.join(folder, ".work")
    os.makedirs(tmp)

    # Small pictures from the samples: colour, grey, and the progressive one.
    color_ppm = tool_output(["djpeg", "-scale", "1/16", os.path.join(SAMPLES, "Kleiber_by_Lukas_Baubkus.jpg")])
    gray_pgm = tool_output(["djpeg", "-scale", "1/16",
                            os.path.join(SAMPLES, "picosdeeuropa_by_Aitzol_Berasategi_gray.jpg")])
    third_ppm = tool_output(["djpeg", "-scale", "1/16", os.path.join(SAMPLES, "seeding_by_Clements_Engelhardt.jpg")])
    cjpeg = lambda picture, *opts: tool_output(["cjpeg", *opts], picture)
    jpegtran = lambda data, *opts: tool_output(["jpegtran", *opts], data)
    baseline = cjpeg(color_ppm, "-quality", "85")
    progressive = cjpeg(third_ppm, "-progressive")

    # Coding variants, colour spaces and sampling factors that convert.
    c.add("baseline.jpg", baseline, ("converted",), "baseline")
    c.add("progressive.jpg", progressive, ("converted",), "progressive")
    c.add("gray.jpg", cjpeg(gray_pgm), ("converted",), "grey")
    c.add("gray_progressive.jpg", cjpeg(gray_pgm, "-progressive"), ("converted",), "grey progressive")
    c.add("arithmetic.jpg", cjpeg(color_ppm, "-arithmetic"), ("converted",), "arithmetic coding")
    c.add("arithmetic_progressive.jpg", jpegtran(progressive, "-arithmetic"), ("converted",),
          "arithmetic progressive")
    c.add("restart_every_row.jpg", cjpeg(color_ppm, "-restart", "1"), ("converted",), "restart markers")
    c.add("restart_every_block.jpg", jpegtran(baseline, "-restart", "1B"), ("converted",), "restart markers")
    c.add("restart_progressive.jpg", jpegtran(progressive, "-restart", "2B"), ("converted",), "restart markers")
    c.add("optimized.jpg", jpegtran(baseline, "-optimize"), ("converted",), "optimised Huffman tables")
    c.add("rgb_coded.jpg", cjpeg(color_ppm, "-rgb"), ("converted",), "RGB-coded")
    for sample in ("1x1", "2x1", "1x2", "2x2", "3x1", "1x3", "3x2", "2x3", "4x1", "1x4", "4x2", "2x4",
                   "1x1,2x2,1x1", "2x2,2x1,1x2", "4x1,2x1,1x1"):
        c.add("sampling_%s.jpg" % sample.replace(",", "_"), cjpeg(color_ppm, "-sample", sample),
              ("converted",), "sampling " + sample)
    for w, h in ((1, 1), (1, 333), (333, 1), (1, 17), (17, 1)):
        c.add("size_%dx%d.jpg" % (w, h), cjpeg(ppm(w, h)), ("converted",), "%d x %d" % (w, h))
    run(shlex.split(fixtures) + [tmp])
    for name in ("cmyk.jpg", "ycck.jpg", "cmyk_without_adobe_marker.jpg", "ycck_progressive.jpg"):
        c.add(name, open(os.path.join(tmp, name), "rb").read(), ("converted",), "four components")
    c.add("two_components.jpg", open(os.path.join(tmp, "two_components.jpg"), "rb").read(), ("failed",),
          "two components")

    # Headers the decoder refuses, and files that are no JPEG at all.
    segs = segments(baseline)
    sof = next(s for m, s, _ in segs if m == 0xC0)
    twelve = bytearray(baseline)
    twelve[sof + 4] = 12
    c.add("precision_12.jpg", bytes(twelve), ("failed",), "12-bit")
    c.add("empty.jpg", b"", ("failed",), "zero-length")
    c.add("only_soi.jpg", b"\xff\xd8", ("failed",), "start marker only")
    c.add("one_byte.jpg", b"\xff", ("failed",), "one byte")
    c.add("png_named.jpg", b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", ("failed",),
          "PNG with a JPEG name")
    c.add("gif_named.JPG", b"GIF89a\x10\0\x10\0\x80\0\0" + bytes(20), ("failed",), "GIF with a JPEG name")
    c.add("text_named.jpeg", "これはテキストです\n".encode("utf-8"), ("failed",), "text with a JPEG name")
    c.add("bmp_named.jfif", b"BM" + bytes(60), ("failed",), "BMP with a JPEG name")
    c.add("random_named.jpe", bytes((i * 97 + 13) & 255 for i in range(3000)), ("failed",), "random bytes")
    c.add("zero_height.jpg", with_size(baseline, 377, 0), ("failed",), "height 0")
    c.add("zero_width.jpg", with_size(baseline, 0, 212), ("failed",), "width 0")

    # Size bombs: declared sizes far beyond the data, scans and markers by the thousand.
    # At 1/2 its 3 GB of rows pass the budget of a 2 GiB address space but fit
    # that of the large-address-aware program on 64-bit Windows (4 GiB).
    c.add("bomb_65500x65500.jpg", with_size(baseline, 65500, 65500), ("memory", "warning"),
          "65500 x 65500 baseline (fails at 1/1; at 1/2 only with 2 GiB of address space)")
    c.add("bomb_65500x65500_progressive.jpg", with_size(progressive, 65500, 65500), ("failed",),
          "65500 x 65500 progressive: coefficients past the decoder's cap")
    c.add("bomb_65500x1.jpg", with_size(baseline, 65500, 1), ("warning",), "65500 x 1")
    c.add("bomb_1x65500.jpg", with_size(baseline, 1, 65500), ("warning",), "1 x 65500")
    starts = scan_starts(progressive)
    last = progressive[starts[-1]:-2]
    many = progressive[:-2] + last * (600 - len(starts)) + b"\xff\xd9"
    c.add("bomb_600_scans.jpg", many, ("failed",), "600 scans")
    c.add("bomb_200000_comments.jpg", baseline[:2] + b"\xff\xfe\x00\x02" * 200000 + baseline[2:], ("converted",),
          "200,000 empty COM markers")
    big_app = b"\xff\xe1\xff\xff" + bytes(65533)
    c.add("bomb_app_markers.jpg", baseline[:2] + big_app * 64 + baseline[2:], ("converted",),
          "64 APP1 markers of 64 KB")

    # Photos from phones and wide-gamut cameras: every EXIF orientation (both
    # byte orders), hostile EXIF blocks (each converts as untagged), colour
    # profiles carried or, when malformed, dropped.
    portrait = cjpeg(ppm(37, 23, seed=5), "-quality", "90")
    for o in range(1, 9):
        c.add_reference("exif_orientation_%d.jpg" % o, with_segments(portrait, [(0xE1, exif_segment(o, big=o % 2 == 0))]),
                        o, False, "EXIF orientation %d" % o)
    hostile_exif = {
        "truncated_header": exif_segment(6, cut=11), "ifd0_past_end": exif_segment(6, ifd0=0xFFFFFFF0),
        "ifd0_in_header": exif_segment(6, ifd0=2), "entry_count_overflow": exif_segment(6, entries=0xFFFF),
        "ifd0_loop": exif_segment(6, next_ifd=8), "value_0": exif_segment(0), "value_9": exif_segment(9),
        "value_65535": exif_segment(0xFFFF, big=False), "type_long": exif_segment(6, type_=4),
        "count_huge": exif_segment(6, count=0xFFFFFFFF), "byte_order_XX": b"Exif\0\0XX" + exif_segment(6)[8:],
        "only_header": b"Exif\0\0",
    }
    for name, payload in hostile_exif.items():
        c.add_reference("exif_%s.jpg" % name, with_segments(portrait, [(0xE1, payload)]), 1, False,
                        "hostile EXIF: " + name.replace("_", " "))
    packaged = "/usr/share/color/icc/colord/AdobeRGB1998.icc"
    profile = open(packaged, "rb").read() if os.path.exists(packaged) else bytes(range(256)) * 300
    profile_file = os.path.join(tmp, "source.icc")
    with open(profile_file, "wb") as f:
        f.write(profile)
    wide = cjpeg(ppm(41, 29, seed=9), "-icc", profile_file)
    c.add_reference("icc_profile.jpg", wide, 1, True, "colour profile")
    c.add_reference("icc_profile_gray.jpg", cjpeg(gray_pgm, "-icc", profile_file), 1, False,
                    "grey with a colour (RGB) profile: dropped")
    c.add_reference("icc_and_exif_6.jpg", with_segments(wide, [(0xE1, exif_segment(6))]), 6, True,
                    "colour profile and EXIF orientation 6")
    c.add_reference("icc_in_three_chunks.jpg", with_segments(portrait, [(0xE2, p) for p in icc_chunks(profile, 7000)]),
                    1, True, "colour profile in three chunks")
    for name, chunks in (("missing_chunk", icc_chunks(profile, 7000, seqs=[1, 3])),
                         ("chunk_twice", icc_chunks(profile, 7000, seqs=[1, 2, 2, 3])),
                         ("counts_disagree", icc_chunks(profile, 7000)[:2] + icc_chunks(profile, 7000, total=4)[2:]),
                         ("sequence_0", icc_chunks(profile, 7000, seqs=[0, 1, 2]))):
        c.add_reference("icc_%s.jpg" % name, with_segments(portrait, [(0xE2, p) for p in chunks]), 1, False,
                        "malformed colour profile: " + name.replace("_", " "))
    # Whole chunks, but no profile of the output's colour space.
    spoiled = {"one_byte": profile[:1], "cut_header": profile[:127], "size_not_length": profile + bytes(4),
               "gray_on_colour": profile[:16] + b"GRAY" + profile[20:],
               "cmyk_on_colour": profile[:16] + b"CMYK" + profile[20:],
               "no_signature": profile[:36] + b"xxxx" + profile[40:]}
    for name, bad in spoiled.items():
        c.add_reference("icc_%s.jpg" % name, with_segments(portrait, [(0xE2, p) for p in icc_chunks(bad, 7000)]),
                        1, False, "not a colour profile of the output: " + name.replace("_", " "))
    c.add("bomb_exif_markers.jpg", with_segments(baseline, [(0xE1, exif_segment(3) + bytes(65000))] * 64),
          ("converted",), "64 EXIF blocks of 64 KB")

    # Truncations: around and inside every header segment, then through the scan.
    data_start = segs[-1][2]
    cuts = set()
    for _, start, end in segs:
        cuts.update((start + 1, start + 2, start + 3, (start + end) // 2, end - 1, end))
    cuts.update(data_start + (len(baseline) - data_start) * k // 24 for k in range(1, 24))
    cuts.update((len(baseline) - 2, len(baseline) - 1))
    sos_start = segs[-1][1]
    for cut in sorted(x for x in cuts if 0 < x < len(baseline)):
        # A cut inside the scan header may still leave it readable.
        kinds = ("warning",) if cut >= data_start else ("failed", "warning") if cut > sos_start + 4 else ("failed",)
        c.add("cut_baseline_%06d.jpg" % cut, baseline[:cut], kinds, "baseline cut at %d" % cut)
    first_data = segments(progressive)[-1][2]
    for k in range(1, 20):
        cut = first_data + (len(progressive) - first_data) * k // 20
        c.add("cut_progressive_%06d.jpg" % cut, progressive[:cut], ("warning", "failed"),
              "progressive cut at %d" % cut)
    for cut in (10, first_data - 1, first_data):
        kinds = ("warning",) if cut >= first_data else ("failed",)
        c.add("cut_progressive_%06d.jpg" % cut, progressive[:cut], kinds, "progressive cut at %d" % cut)

    # Bit flips in every header segment (marker byte, length, middle, last
    # byte) and through the scan data (never making or breaking a 0xFF).
    for index, (marker, start, end) in enumerate(segs):
        for where in sorted({start + 1, start + 2, start + 3, (start + end) // 2, end - 1}):
            for bit in (0x01, 0x80):
                b = bytearray(baseline)
                b[where] ^= bit
                c.add("flip_seg%02d_%02X_%05d_%02x.jpg" % (index, marker, where, bit), bytes(b), ANY,
                      "bit flip in segment %02X at %d" % (marker, where))
    step = (len(baseline) - data_start) // 40
    for k in range(1, 40):
        where = data_start + k * step
        if baseline[where] == 0xFF or baseline[where - 1] == 0xFF or (baseline[where] ^ 0x10) == 0xFF:
            continue
        b = bytearray(baseline)
        b[where] ^= 0x10
        c.add("flip_scan_%06d.jpg" % where, bytes(b), ("converted", "warning"), "bit flip in the scan at %d" % where)
    for k in range(1, 12):
        where = first_data + (len(progressive) - first_data) * k // 12
        if progressive[where] == 0xFF or progressive[where - 1] == 0xFF:
            continue
        b = bytearray(progressive)
        b[where] ^= 0x04
        c.add("flip_progressive_%06d.jpg" % where, bytes(b), ANY, "bit flip in a progressive file at %d" % where)

    other_formats(c, color_ppm, tmp)

    # Names: blanks, Japanese, upper case, a trailing dot, a leading dash,
    # shell metacharacters; names that are no JPEG names.
    small = cjpeg(ppm(48, 32))
    c.add("with  two blanks .jpg", small, ("converted",), "blanks")
    c.add("写真 サンプル（一）.jpg", small, ("converted",), "Japanese")
    c.add("UPPER_CASE.JPG", small, ("converted",), "upper-case extension")
    c.add("Mixed_Case.JpEg", small, ("converted",), "mixed-case extension")
    c.add("other.JFIF", small, ("converted",), "jfif extension")
    c.add("trailing_dot.jpg.", small, ("unsupported",), "trailing dot")
    c.add("-leading-dash.jpg", small, ("converted",), "leading dash")
    c.add("--help.jpg", small, ("converted",), "an option's name")
    c.add("meta ;&$(x)`y`'z'!#%^~[]{}=+@,.jpg", small, ("converted",), "shell metacharacters")
    c.add("real_jpeg.png", small, ("converted",), "JPEG with a picture format's other extension")
    c.add("real_jpeg.gif", small, ("unsupported",), "JPEG with another extension")
    c.add("no_extension", small, ("unsupported",), "no extension")
    os.mkdir(os.path.join(folder, "album.jpg"))
    c.entries.append(("album.jpg", ("folder",), "a directory named .jpg"))
    os.symlink("nowhere/missing.jpg", os.path.join(folder, "dangling.jpg"))
    c.entries.append(("dangling.jpg", ("open",), "a dangling link named .jpg"))

    shutil.rmtree(tmp)
    c.write_manifest()
    return c.entries


def read_manifest(folder):
    entries = []
    with open(os.path.join(folder, "manifest.tsv"), encoding="utf-8") as f:
        for line in f:
            name, kinds, what = line.rstrip("\n").split("\t")
            entries.append((name, tuple(kinds.split(",")), what))
    return entries


SIZE = r"\d+ x \d+ -> \d+ x \d+"


def kind_of(line, name):
    quoted = re.escape('"%s"' % name)
    if re.fullmatch(SIZE, line):
        return "converted"
    if re.fullmatch(SIZE + r" \(warning: [^\r\n]+\)", line):
        return "warning"
    if re.fullmatch("Failed to decode %s: [^\r\n]+ \\(ProcessImage\\(\\)\\)" % quoted, line):
        return "failed"
    if re.fullmatch(r"Failed to allocate memory\. \(ProcessImage\(\) #[123]\)", line):
        return "memory"
    if re.fullmatch("Failed to open source file %s\\. \\(ProcessImage\\(\\)\\)" % quoted, line):
        return "open"
    if line == "UNSUPPORTED FILE":
        return "unsupported"
    if line == "FOLDER":
        return "folder"
    return "malformed"


OTHER_FORMAT_EXTENSIONS = (".png", ".webp", ".heic", ".heif", ".hif", ".avif")


def output_names(name):
    """Where an entry's output may be: under its own name, or for another
    format's name under its stem with .jpg."""
    stem, ext = os.path.splitext(name)
    return [name, stem + ".jpg"] if ext.lower() in OTHER_FORMAT_EXTENSIONS else [name]


def read_references(folder):
    path = os.path.join(folder, "references.tsv")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [(n, int(o), k == "1") for n, o, k in (line.rstrip("\n").split("\t") for line in f)]


def newest_output_folder(program_folder):
    folders = sorted(d for d in os.listdir(program_folder)
                     if re.fullmatch(r"\d{4}_\d\d_\d\d_\d{4}_\d\d", d))
    return os.path.join(program_folder, folders[-1]) if folders else None


def check(folder, program_folder, history_entries=None):
    """Compares the newest batch's report with the manifest; returns the
    problems found and the count of each kind of line."""
    entries = read_manifest(folder)
    problems, counts = [], {}
    out = newest_output_folder(program_folder)
    if out is None:
        return ["no output folder in %s" % program_folder], counts
    raw = open(os.path.join(out, "出力結果.txt"), "rb").read()
    if not raw.startswith(b"\xff\xfe"):
        return ["the report has no byte-order mark"], counts
    text = raw[2:].decode("utf-16-le")
    body = text.split("\r\n\r\n", 1)[1] if "\r\n\r\n" in text else ""
    blocks = body.split("\r\n\r\n")
    if blocks and blocks[-1] == "":
        blocks.pop()
    if len(blocks) != len(entries):
        problems.append("%d report blocks for %d entries" % (len(blocks), len(entries)))
    names = {name for name, _, _ in entries}
    for (name, kinds, what), block in zip(entries, blocks):
        lines = block.split("\r\n")
        if len(lines) != 2 or not lines[1].startswith("\t"):
            problems.append("%s: malformed block %r" % (name, block))
            continue
        if lines[0] != name:
            problems.append("%s: block names %r" % (name, lines[0]))
        kind = kind_of(lines[1][1:], name)
        counts[kind] = counts.get(kind, 0) + 1
        if kind not in kinds:
            problems.append("%s (%s): %s line %r, expected %s" % (name, what, kind, lines[1][1:], "/".join(kinds)))
        elif kind in ("converted", "warning") and not any(os.path.isfile(os.path.join(out, n))
                                                          for n in output_names(name)):
            problems.append("%s: converted but no output file" % name)
        elif kind not in ("converted", "warning") and any(os.path.lexists(os.path.join(out, n))
                                                          for n in output_names(name) if n not in names):
            problems.append("%s: failed but left an output file" % name)
    # Upright and in true colour: byte for byte what the library's tools make
    # at the batch's quality.
    quality = re.search(r"クオリティ=(\d+)", text)
    quality = int(quality.group(1)) if quality else 0
    work = tempfile.mkdtemp(prefix="korvane-reference-")
    for name, orientation, keep in read_references(folder):
        made = os.path.join(out, name)
        if not os.path.isfile(made):
            continue
        expected = tools_reference(os.path.join(folder, name), orientation, keep, quality, work)
        if open(made, "rb").read() != expected:
            problems.append("%s: output differs from djpeg | upright | cjpeg (orientation %d%s)"
                            % (name, orientation, ", profile" if keep else ""))
    shutil.rmtree(work)
    converted = counts.get("converted", 0) + counts.get("warning", 0)
    history = open(os.path.join(program_folder, "履歴.txt"), "rb").read().decode("utf-16-le").lstrip("\ufeff")
    newest = history.split("\r\n")[:3]
    expected = "画像数 %d/%d" % (converted, len(entries))
    if len(newest) < 3 or newest[2] != expected:
        problems.append("history entry %r, expected %r" % (newest, expected))
    if history_entries is not None and history.count("画像数 ") != history_entries:
        problems.append("%d history entries, expected %d" % (history.count("画像数 "), history_entries))
    return problems, counts


def summary(entries, counts):
    return "%d entries: %s" % (len(entries), ", ".join("%s %d" % kv for kv in sorted(counts.items())))


SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")


def cli(tool, fixtures, work):
    """The corpus in one batch through the command-line tool, then a second
    batch in the same program folder."""
    corpus = os.path.join(work, "corpus")
    entries = generate(corpus, fixtures)
    program = os.path.join(work, "program")
    if os.path.lexists(program):
        shutil.rmtree(program)
    os.makedirs(program)
    env = dict(os.environ)
    # Sanitizer findings must not pass for the tool's own status 1.
    env["ASAN_OPTIONS"] = "exitcode=86:" + env.get("ASAN_OPTIONS", "")
    env["UBSAN_OPTIONS"] = "exitcode=87:print_stacktrace=1:" + env.get("UBSAN_OPTIONS", "")
    files = [os.path.join(corpus, name) for name, _, _ in entries]
    first = subprocess.run([tool, "--no-open", "--folder", program, "--", *files], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    stderr = first.stderr.decode("utf-8", "replace")
    problems = []
    if first.returncode != 1:
        problems.append("exit status %d, expected 1" % first.returncode)
    if SANITIZER_REPORT.search(stderr):
        problems.append("sanitizer report:\n" + stderr[-4000:])
    found, counts = check(corpus, program, history_entries=1)
    problems += found
    print("hostile corpus through the command-line tool: " + summary(entries, counts))

    # The second batch starts in a later second than the first (its folder
    # is named to the second).
    time.sleep(1.1)
    good = [os.path.join(corpus, name) for name, kinds, _ in entries if kinds == ("converted",)][:5]
    second = subprocess.run([tool, "--no-open", "--folder", program, "--", *good], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if second.returncode != 0:
        problems.append("second batch: exit status %d\n%s" % (second.returncode, second.stderr.decode()[-2000:]))
    history = open(os.path.join(program, "履歴.txt"), "rb").read().decode("utf-16-le")
    if history.count("画像数 ") != 2 or ("画像数 %d/%d" % (len(good), len(good))) not in history.split("\r\n")[:3]:
        problems.append("second batch: history entry missing")
    for p in problems:
        print("PROBLEM: " + p)
    return 1 if problems else 0


WINE_RUN = os.path.join(HERE, "..", "..", "scripts", "wine-run-isolated.sh")


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


# Windows takes a command line of at most 32,767 units and Wine cuts a longer
# one. The corpus's paths from a deep checkout would pass that, so the batch
# reaches the corpus and the program folder through a short folder of its own.
COMMAND_LINE_LIMIT = 32767
COMMAND_LINE_FIGURE = re.compile(r"^command line: (\d+) units\r?$", re.M)


def wine(launcher, program, fixtures, work):
    """The corpus in one batch through the Windows program under Wine, its
    paths on the program's command line as Windows writes them for a drop on
    the program's icon (quoted only where they hold a blank), each by way of
    links in a short folder, so that the line stays within the limit wherever
    the checkout is."""
    corpus = os.path.join(work, "corpus")
    entries = generate(corpus, "%s %s" % (shlex.quote(WINE_RUN), shlex.quote(fixtures)))
    folder = os.path.join(work, "program")
    if os.path.lexists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    short = tempfile.mkdtemp(prefix="kvr", dir="/tmp")
    try:
        os.symlink(os.path.abspath(corpus), os.path.join(short, "c"))
        os.symlink(os.path.abspath(folder), os.path.join(short, "p"))
        listing = os.path.join(work, "list.txt")
        with open(listing, "w", encoding="utf-8") as f:
            for name, _, _ in entries:
                f.write(windows_path(os.path.join(short, "c", name)) + "\n")
        # Output to a file, not a pipe: a program the shell starts late for the
        # opened folder may outlive the run and would hold a pipe open.
        log = os.path.join(work, "launcher.log")
        with open(log, "wb") as out:
            status = subprocess.run([WINE_RUN, launcher, program, windows_path(os.path.join(short, "p")),
                                     windows_path(listing)],
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT).returncode
    finally:
        for link in ("c", "p"):
            if os.path.islink(os.path.join(short, link)):
                os.unlink(os.path.join(short, link))
        os.rmdir(short)
    launched = open(log, "rb").read().decode("utf-8", "replace")
    problems = []
    if status != 0:
        problems.append("the program's exit status %d\n%s" % (status, launched[-2000:]))
    figure = COMMAND_LINE_FIGURE.search(launched)
    if figure is None or int(figure.group(1)) >= COMMAND_LINE_LIMIT:
        problems.append("the program's command line: %s, expected under %d units"
                        % (figure.group(0) if figure else "not reported", COMMAND_LINE_LIMIT))
    found, counts = check(corpus, folder, history_entries=1)
    problems += found
    print("hostile corpus through the Windows program: " + summary(entries, counts))
    if figure is not None:
        print("the program's command line: %s of %d units" % (figure.group(1), COMMAND_LINE_LIMIT))
    for p in problems:
        print("PROBLEM: " + p)
    return 1 if problems else 0


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="command", required=True)
    g = sub.add_parser("generate")
    g.add_argument("folder")
    g.add_argument("--fixtures", required=True)
    k = sub.add_parser("check")
    k.add_argument("folder")
    k.add_argument("--program-folder", required=True)
    k.add_argument("--history-entries", type=int)
    r = sub.add_parser("cli")
    r.add_argument("--tool", required=True)
    r.add_argument("--fixtures", required=True)
    r.add_argument("--work", required=True)
    w = sub.add_parser("wine")
    w.add_argument("--launcher", required=True)
    w.add_argument("--program", required=True)
    w.add_argument("--fixtures", required=True)
    w.add_argument("--work", required=True)
    a = ap.parse_args()
    if a.command == "generate":
        entries = generate(a.folder, a.fixtures)
        print("%d entries in %s" % (len(entries), a.folder))
        return 0
    if a.command == "check":
        problems, counts = check(a.folder, a.program_folder, a.history_entries)
        print(summary(read_manifest(a.folder), counts))
        for p in problems:
            print("PROBLEM: " + p)
        return 1 if problems else 0
    if a.command == "wine":
        return wine(a.launcher, a.program, a.fixtures, a.work)
    return cli(a.tool, a.fixtures, a.work)


if __name__ == "__main__":
    sys.exit(main())
