#!/usr/bin/env python3
"""Builds the release target and checks the archive it makes: the portable
folder's files, named so that Windows shows them right, the program and manual
exactly as built, the texts readable in Notepad, the licence notices present.

Usage: check_release.py CMAKE BUILD_DIR ZIP EXE CLI_EXE MANUAL VERSION
"""
import os
import subprocess
import sys
import tarfile
import zipfile

# licenses/NAME.txt in the archive's order, each with phrases its licence text
# and notices must hold. LGPL-3 comes with the GPL-3 text it builds on.
LGPL = ("GNU LESSER GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007", "GNU GENERAL PUBLIC LICENSE")
LICENCES = {
    "KorvaneResize": ("MIT License", "Copyright (c) 2026 the Korvane Resize developers"),
    "libraries": ("libheif", "libde265", "build/deps/src/PACKAGE-VERSION/", "apt-get source"),
    "libjpeg-turbo": ("libjpeg-turbo is covered by three compatible BSD-style",),
    "libjpeg-turbo-README.ijg": ("Independent JPEG Group",),
    "libpng": ("PNG Reference Library License",),
    "zlib": ("Jean-loup Gailly and Mark Adler",),
    "libwebp": ("Redistribution and use in source and binary forms", "Additional IP Rights Grant (Patents)"),
    "libheif": LGPL + ("struktur AG",),
    "libde265": LGPL + ("struktur AG",),
    "dav1d": ("VideoLAN and dav1d authors", "Alliance for Open Media Patent License"),
    "lcms2": ("Marti Maria Saguer", "Permission is hereby granted, free of charge"),
    "zimg": ("PUBLIC LICENSE", "Version 2, December 2004", "2014-2020, sekrit-twc"),
    "mingw-w64-runtime": ("mingw-w64-libraries/winpthreads",),
    "gcc-runtime": ("GCC RUNTIME LIBRARY EXCEPTION",),
}


def main(argv):
    cmake, build_dir, archive, exe, cli, manual, version = argv[1:]
    subprocess.run([cmake, "--build", build_dir, "--target", "release"], check=True,
                   stdout=subprocess.DEVNULL)
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    top = "KorvaneResize-%s/" % version
    with zipfile.ZipFile(archive) as z:
        infos = z.infolist()
        for i in infos:
            print("%9d  %s" % (i.file_size, i.filename))
        names = [i.filename for i in infos]
        expect(names == [top + n for n in (
            "KorvaneResize.exe", "korvane-resize.exe", "マニュアル.mht", "使い方.txt")]
               + [top + "licenses/%s.txt" % n for n in LICENCES] + [top + "licenses/sample-photo.txt"],
               "the file list")
        expect(z.testzip() is None, "every entry's checksum")
        for i in infos:
            if not i.filename.isascii():
                expect(i.flag_bits & 0x800, "the UTF-8 flag of " + i.filename)
        with open(exe, "rb") as f:
            expect(z.read(top + "KorvaneResize.exe") == f.read(), "the program as built")
        with open(cli, "rb") as f:
            expect(z.read(top + "korvane-resize.exe") == f.read(), "the command-line tool as built")
        program = z.read(top + "KorvaneResize.exe")
        pe = int.from_bytes(program[0x3C:0x40], "little")
        characteristics = int.from_bytes(program[pe + 22:pe + 24], "little")
        expect(program[pe:pe + 4] == b"PE\0\0" and characteristics & 0x20,
               "the program linked large-address-aware (4 GiB on 64-bit Windows)")
        with open(manual, "rb") as f:
            expect(z.read(top + "マニュアル.mht") == f.read(), "the manual as built")

        texts = {}
        for name in names:
            if name.endswith(".txt"):
                data = z.read(name)
                expect(data.startswith(b"\xef\xbb\xbf"), "the byte-order mark of " + name)
                expect(data.count(b"\n") == data.count(b"\r\n") > 0, "CR LF line ends in " + name)
                texts[name[len(top):]] = data.decode("utf-8-sig")
        usage = texts.get("使い方.txt", "")
        expect(version in usage and "KorvaneResize.exe" in usage and "マニュアル.mht" in usage,
               "the usage text names the version, the program and the manual")
        expect("@VERSION@" not in usage, "no placeholder left in the usage text")
        expect("korvane-resize.exe" in usage and "--help" in usage, "the usage text's section on the command-line tool")
        for name, phrases in LICENCES.items():
            text = texts.get("licenses/%s.txt" % name, "")
            for phrase in phrases:
                expect(phrase in text, "%r in the licence file of %s" % (phrase, name))
        libraries = texts.get("licenses/libraries.txt", "")
        expect("@" not in libraries, "no placeholder left in the list of libraries")
        for name in LICENCES:
            if name not in ("KorvaneResize", "libraries", "libjpeg-turbo-README.ijg"):
                expect(name + ".txt" in libraries, "the list of libraries names %s.txt" % name)
        sample = texts.get("licenses/sample-photo.txt", "")
        expect("Lukas Baubkus" in sample and "Attribution-ShareAlike 3.0 Unported" in sample
               and sample.rstrip().endswith("creativecommons.org/."), "the sample photo's licence, whole")

    # The program's source beside the archive, as the list of libraries says.
    source = archive.replace("-win32.zip", "-source.tar.gz")
    expect(os.path.basename(source) in libraries, "the list of libraries names the source archive")
    try:
        with tarfile.open(source) as t:
            members = set(t.getnames())
        prefix = "KorvaneResize-%s-source/" % version
        expect({prefix + n for n in ("LICENSE", "CMakeLists.txt", "README.md", "pipeline/converter.cpp")} <= members,
               "the source archive holds the tree that builds the program")
    except (OSError, tarfile.TarError) as e:
        expect(False, "the source archive beside the release: %s" % e)

    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
