#!/usr/bin/env python3
"""Makes the HEIF and AVIF test pictures with the encoders on the build
machine (heif-enc, avifenc), and beside each one what libheif's own
converter (heif-convert) decodes it to, as a PAM file.

Usage: heif_fixtures.py OUTDIR ICC_PROFILE
Each picture comes from a small PNG written here; the reference is
heif-convert's PNG (transforms applied, deeper samples shifted to 16 bits,
alpha kept), rewritten as PAM so the tests need no PNG reader; for the
lossless premultiplied picture, its source."""
import os
import shutil
import struct
import subprocess
import sys
import zlib

W, H = 40, 24


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def write_png(path, channels, depth, row, icc=None, width=W, height=H):
    colour_type = {1: 0, 2: 4, 3: 2, 4: 6}[channels]
    raw = b''.join(b'\0' + row(y) for y in range(height))
    extra = chunk(b'iCCP', b'profile\0\0' + zlib.compress(icc)) if icc else b''
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, 0)) +
                extra + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def read_png(path):
    """(width, height, channels, depth, samples) of a non-interlaced PNG."""
    data = open(path, 'rb').read()
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour_type, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
    assert interlace == 0 and colour_type in (0, 2, 4, 6), path
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour_type]
    bpp = channels * depth // 8
    stride = width * bpp
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, depth, b''.join(rows)


def write_pam(path, width, height, channels, depth, samples):
    header = 'P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nENDHDR\n' % (width, height, channels, (1 << depth) - 1)
    with open(path, 'wb') as f:
        f.write(header.encode() + samples)


def tiff_orientation_6():
    return b'MM\0*' + struct.pack('>IH', 8, 1) + struct.pack('>HHIHH', 0x112, 3, 1, 6, 0) + struct.pack('>I', 0)


def tiff_date_orientation_6():
    """Orientation 6 and, in the Exif IFD, DateTimeOriginal."""
    ifd0 = struct.pack('>H', 2) + struct.pack('>HHIHH', 0x112, 3, 1, 6, 0) + struct.pack('>HHII', 0x8769, 4, 1, 38)
    exif_ifd = struct.pack('>H', 1) + struct.pack('>HHII', 0x9003, 2, 20, 56)
    return b'MM\0*' + struct.pack('>I', 8) + ifd0 + struct.pack('>I', 0) + exif_ifd + struct.pack('>I', 0) + \
        b'2024:03:05 07:08:09\0'


def main():
    out, icc_path = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    os.chdir(out)
    shutil.copyfile(icc_path, 'profile.icc')
    icc = open('profile.icc', 'rb').read()
    # Gradients in every channel, so that a turn, a mirror or a swapped
    # channel shows.
    write_png('rgb.png', 3, 8, lambda y: bytes(v for x in range(W) for v in (x * 6, y * 10, (x + y) * 4)))
    write_png('rgb_icc.png', 3, 8, lambda y: bytes(v for x in range(W) for v in (x * 6, y * 10, (x + y) * 4)), icc)
    write_png('rgba.png', 4, 8, lambda y: bytes(v for x in range(W) for v in (x * 6, y * 10, 200, x * 6 + 10)))
    write_png('rgb16.png', 3, 16, lambda y: b''.join(
        struct.pack('>HHH', x * 1600, y * 2700, (x + y) * 1000) for x in range(W)))
    write_png('grey.png', 1, 8, lambda y: bytes((x * 5 + y * 3) & 255 for x in range(W)))
    write_png('grey16.png', 1, 16, lambda y: b''.join(struct.pack('>H', x * 1500 + y * 200) for x in range(W)))
    write_png('greya.png', 2, 8, lambda y: bytes(v for x in range(W) for v in (x * 5 + y, y * 10 + 5)))
    # A grid's tiles are 64 x 64 at least.
    write_png('rgb128.png', 3, 8, lambda y: bytes(v for x in range(128) for v in (x * 2, y * 2, (x + y) & 255)),
              width=128, height=128)
    with open('exif6.bin', 'wb') as f:
        f.write(b'Exif\0\0' + tiff_orientation_6())
    with open('exif_date.bin', 'wb') as f:
        f.write(b'Exif\0\0' + tiff_date_orientation_6())
    with open('exif6_bare.bin', 'wb') as f:
        f.write(tiff_orientation_6())

    heif = ['heif-enc', '-q', '60']
    avif = ['avifenc', '-s', '10', '-j', '1']
    pictures = {
        'plain.heic': heif + ['rgb.png'],
        'big.heic': heif + ['rgb128.png'],
        'plain.avif': avif + ['-y', '420', 'rgb.png'],
        'ten.heic': heif + ['-b', '10', 'rgb16.png'],
        'ten.avif': avif + ['-d', '10', 'rgb16.png'],
        'twelve.avif': avif + ['-d', '12', 'rgb16.png'],
        'alpha.heic': heif + ['rgba.png'],
        'alpha.avif': avif + ['rgba.png'],
        'grey.heic': heif + ['grey.png'],
        # Lossless, so that its reference is the source itself: heif-convert
        # leaves premultiplied samples as they are.
        'premultiplied.avif': avif + ['-l', '-p', 'rgba.png'],
        'grey10.heic': heif + ['-b', '10', 'grey16.png'],
        'grey.avif': avif + ['-y', '400', 'grey.png'],
        'grey10.avif': avif + ['-y', '400', '-d', '10', 'grey16.png'],
        'greyalpha.avif': avif + ['-y', '400', 'greya.png'],
        'grid.avif': avif + ['--grid', '2x2', 'rgb128.png'],
        'irot.avif': avif + ['--irot', '1', 'rgb.png'],
        'imir.avif': avif + ['--imir', '1', 'rgb.png'],
        'irot_imir.avif': avif + ['--irot', '3', '--imir', '0', 'rgb.png'],
        'clap.avif': avif + ['--crop', '4,2,30,16', 'rgb.png'],
        'clap_irot.avif': avif + ['--crop', '4,2,30,16', '--irot', '1', 'rgb.png'],
        'icc.avif': avif + ['--icc', 'profile.icc', 'rgb.png'],
        'icc.heic': heif + ['rgb_icc.png'],
        'p3.avif': avif + ['--cicp', '12/13/6', 'rgb.png'],
        'p3_709.avif': avif + ['--cicp', '12/1/6', 'rgb.png'],
        'bt2020_pq.avif': avif + ['-d', '10', '--cicp', '9/16/9', 'rgb16.png'],
        'srgb.avif': avif + ['--cicp', '1/13/6', 'rgb.png'],
        # avifenc would turn the picture by the EXIF orientation unless told
        # the container's turn.
        'exif.avif': avif + ['--exif', 'exif6.bin', '--irot', '0', 'rgb.png'],
        'exif_date.avif': avif + ['--exif', 'exif_date.bin', '--irot', '0', 'rgb.png'],
        'exif_bare.avif': avif + ['--exif', 'exif6_bare.bin', '--irot', '0', 'rgb.png'],
    }
    for name, command in pictures.items():
        if name.endswith('.heic'):
            command = command + ['-o', name]
        else:
            command = command + [name]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        reference = name + '.png'
        subprocess.run(['heif-convert', name, reference], check=True, stdout=subprocess.DEVNULL)
        if name == 'premultiplied.avif':
            reference = 'rgba.png'
        write_pam(name + '.pam', *read_png(reference))
    open('stamp', 'w').close()


if __name__ == '__main__':
    main()
