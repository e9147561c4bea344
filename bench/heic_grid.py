#!/usr/bin/env python3
"""Puts the pictures of one multi-picture HEIC together as a grid, the way
phones write their photos: every picture a tile of the same size, row by row,
under one grid item of the output size that is the primary picture.

Usage: heic_grid.py TILES.heic COLUMNS ROWS WIDTH HEIGHT OUT.heic

TILES.heic comes from `heif-enc tile_00.png tile_01.png ...` (which writes
each file as one picture but cannot write a grid). Every tile keeps its own
coded bytes and decoder configuration; the grid crops its right and bottom
edge to WIDTH x HEIGHT.
"""
import struct
import sys


def boxes(data, start=0, end=None):
    """(type, payload start, box end) of each box between start and end."""
    end = len(data) if end is None else end
    while start + 8 <= end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        head = 8
        if size == 1:
            size = struct.unpack(">Q", data[start + 8:start + 16])[0]
            head = 16
        elif size == 0:
            size = end - start
        yield kind.decode("latin-1"), start + head, start + size
        start += size


def child(data, start, end, kind):
    return next((b for b in boxes(data, start, end) if b[0] == kind), None)


def uint(data, at, size):
    return int.from_bytes(data[at:at + size], "big") if size else 0


def read_iloc(data, start):
    """item id -> [(offset, length)], file offsets (construction method 0)."""
    version = data[start]
    at = start + 4
    offset_size, length_size = data[at] >> 4, data[at] & 15
    base_size, index_size = data[at + 1] >> 4, (data[at + 1] & 15) if version else 0
    at += 2
    id_size = 4 if version == 2 else 2
    count = uint(data, at, id_size)
    at += id_size
    items = {}
    for _ in range(count):
        item = uint(data, at, id_size)
        at += id_size
        if version:
            if uint(data, at, 2) & 15:
                sys.exit("heic_grid.py: an item's data is not in the file's own bytes")
            at += 2
        at += 2  # data reference index
        base = uint(data, at, base_size)
        at += base_size
        extents = []
        for _ in range(uint(data, at, 2)):
            at += 2 if not extents else 0
            at += index_size
            extents.append((base + uint(data, at, offset_size), uint(data, at + offset_size, length_size)))
            at += offset_size + length_size
        if not extents:
            at += 2
        items[item] = extents
    return items


def read_ipma(data, start):
    """item id -> [property index, 1-based]."""
    version, flags = data[start], uint(data, start + 1, 3)
    at = start + 4
    items = {}
    for _ in range(uint(data, at, 4)):
        at += 4 if not items else 0
        id_size = 2 if version == 0 else 4
        item = uint(data, at, id_size)
        at += id_size
        props = []
        for _ in range(data[at]):
            at += 1 if not props else 0
            if flags & 1:
                props.append(uint(data, at, 2) & 0x7FFF)
                at += 2
            else:
                props.append(data[at] & 0x7F)
                at += 1
        if not props:
            at += 1
        items[item] = props
    if not items:
        at += 4
    return items


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind.encode()) + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", version << 24 | flags) + payload)


def main():
    src, columns, rows, width, height, out = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
    data = open(src, "rb").read()
    meta = child(data, 0, None, "meta")
    m0, m1 = meta[1] + 4, meta[2]
    iloc = read_iloc(data, child(data, m0, m1, "iloc")[1])
    iprp = child(data, m0, m1, "iprp")
    ipco = child(data, iprp[1], iprp[2], "ipco")
    properties = [data[s - 8:e] for _, s, e in boxes(data, ipco[1], ipco[2])]
    ipma = read_ipma(data, child(data, iprp[1], iprp[2], "ipma")[1])
    tiles = sorted(t for t in iloc if t in ipma)  # pictures, not metadata items
    if len(tiles) != columns * rows:
        sys.exit(f"heic_grid.py: {src} holds {len(tiles)} pictures, not {columns} x {rows}")

    # The tiles keep their own properties (decoder configuration, size,
    # colour); identical ones are stored once. The grid gets its size and
    # the first tile's colour.
    kept, index = [], {}

    def keep(prop):
        if prop not in index:
            kept.append(prop)
            index[prop] = len(kept)
        return index[prop]

    tile_props = {t: [keep(properties[p - 1]) for p in ipma[t]] for t in tiles}
    colour = [keep(p) for p in properties if p[4:8] == b"colr"][:1]
    grid_id = max(tiles) + 1
    grid_props = [keep(full_box("ispe", 0, 0, struct.pack(">II", width, height)))] + colour
    grid_data = struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, width, height)
    coded = [b"".join(data[o:o + n] for o, n in iloc[t]) for t in tiles]

    def meta_box(mdat_start):
        infe = [full_box("infe", 2, 1, struct.pack(">HH4s", t, 0, b"hvc1") + b"\0") for t in tiles]
        infe.append(full_box("infe", 2, 0, struct.pack(">HH4s", grid_id, 0, b"grid") + b"\0"))
        locations, at = [], mdat_start
        for item, payload in list(zip(tiles, coded)) + [(grid_id, grid_data)]:
            locations.append(struct.pack(">HHHII", item, 0, 1, at, len(payload)))
            at += len(payload)
        associations = b"".join(struct.pack(">HB", item, len(props)) + bytes(0x80 | p for p in props)
                                for item, props in list(tile_props.items()) + [(grid_id, grid_props)])
        return full_box("meta", 0, 0, b"".join([
            full_box("hdlr", 0, 0, b"\0" * 4 + b"pict" + b"\0" * 13),
            full_box("pitm", 0, 0, struct.pack(">H", grid_id)),
            full_box("iinf", 0, 0, struct.pack(">H", len(infe)) + b"".join(infe)),
            full_box("iref", 0, 0, box("dimg", struct.pack(">HH", grid_id, len(tiles)) +
                                       b"".join(struct.pack(">H", t) for t in tiles))),
            box("iprp", box("ipco", b"".join(kept)) +
                full_box("ipma", 0, 0, struct.pack(">I", len(tile_props) + 1) + associations)),
            full_box("iloc", 0, 0, bytes([0x44, 0]) + struct.pack(">H", len(locations)) + b"".join(locations)),
        ]))

    ftyp = box("ftyp", b"heic" + b"\0" * 4 + b"mif1heicmiaf")
    start = len(ftyp) + len(meta_box(0)) + 8
    with open(out, "wb") as f:
        f.write(ftyp + meta_box(start) + box("mdat", b"".join(coded) + grid_data))


if __name__ == "__main__":
    main()
