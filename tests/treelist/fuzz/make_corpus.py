#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_qvl: layout packages (zlib around ustar) that import, and hostile ones.

The sandbox of the harness has the tree list "tlView" with section "View", a global layout "Mine"
(View_Layout_0001.qld) and a local layout "Own" (View_Layout_0002.qld)."""
import io
import os
import tarfile
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def manifest(files, view="tlView", section="View", count=None, extra=""):
    lines = ["[MANIFEST_INFO]", "CreatedOn=12/01/2026", "ViewName=" + view, "SectionName=" + section]
    lines.append("FileCount=" + (str(len(files)) if count is None else count))
    lines.append("[MANIFEST_FILES]")
    for i, f in enumerate(files):
        lines.append("File%d=%s" % (i, f[0]))
    for i, f in enumerate(files):
        lines += ["[File%d]" % i, "Name=" + f[1], "Access=" + f[2]]
    return ("\r\n".join(lines) + "\r\n" + extra).encode("utf-8")


def entry(name, data=b"", kind=tarfile.REGTYPE, link=""):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    info.linkname = link
    info.mtime = 1764547200
    return info, data


def package(entries, trailer=b""):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for info, data in entries:
            tar.addfile(info, io.BytesIO(data) if info.type == tarfile.REGTYPE else None)
    return zlib.compress(raw.getvalue() + trailer, 9)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


LAYOUT = b"[View]\r\nBandCount=1\r\n"


def main():
    os.makedirs(HERE, exist_ok=True)
    shared = [("View_Layout_0500.qld", "Shared", "Global")]
    write("ok-new-global", package([entry("MANIFEST.INI", manifest(shared)), entry("View_Layout_0500.qld", LAYOUT)]))
    both = [("View_Layout_0001.qld", "Mine", "Global"), ("View_Layout_0002.qld", "Own", "Local")]
    write("ok-existing-names", package([entry("MANIFEST.INI", manifest(both)),
                                        entry("View_Layout_0001.qld", LAYOUT), entry("View_Layout_0002.qld", LAYOUT)]))
    sub = manifest(shared, extra="[File0]\r\nFileCount=1\r\n[SubFiles0]\r\nFile0=extra\\notes.txt\r\n")
    write("ok-sub-files", package([entry("MANIFEST.INI", sub), entry("View_Layout_0500.qld", LAYOUT),
                                   entry("extra\\notes.txt", b"notes")]))
    # Links, devices, folders and unsafe names are skipped; the layout itself imports.
    write("ok-odd-entries-skipped", package([
        entry("MANIFEST.INI", manifest(shared)), entry("View_Layout_0500.qld", LAYOUT),
        entry("link.qld", kind=tarfile.SYMTYPE, link="../canary.txt"),
        entry("hard.qld", kind=tarfile.LNKTYPE, link="MANIFEST.INI"),
        entry("dev.qld", kind=tarfile.CHRTYPE), entry("fifo.qld", kind=tarfile.FIFOTYPE),
        entry("folder", kind=tarfile.DIRTYPE), entry("../canary.txt", b"overwritten"),
        entry("/tmp/absolute.qld", b"x"), entry("C:evil.qld", b"x"), entry("ctl\x01.qld", b"x")]))

    # A layout stored under the list file's name gets a name of its own.
    write("ok-list-file-name", package([entry("MANIFEST.INI", manifest([("Layouts.ini", "Evil", "Global")])),
                                        entry("Layouts.ini", b"[View_Layout]\r\nLayoutItemCout=0\r\n")]))

    write("bad-not-zlib", b"this is not a layout package\n")
    good = package([entry("MANIFEST.INI", manifest(shared)), entry("View_Layout_0500.qld", LAYOUT)])
    write("bad-cut-stream", good[: len(good) // 2])
    damaged = bytearray(zlib.decompress(good))
    damaged[148:156] = b"0000000\0"  # check sum of the first header
    write("bad-tar-checksum", zlib.compress(bytes(damaged), 9))
    write("bad-raw-tar", zlib.decompress(good))
    write("bad-no-manifest", package([entry("View_Layout_0500.qld", LAYOUT)]))
    for name, target in [("bad-traversal", "../canary.txt"), ("bad-absolute", "/tmp/absolute.qld"),
                         ("bad-drive", "C:evil.qld"), ("bad-control-char", "ctl\x01.qld")]:
        # A harmless file beside it, so that the count fits and the name itself is refused.
        write(name, package([entry("MANIFEST.INI", manifest([(target, "Evil", "Global")])), entry(target, b"x"),
                             entry("readme.txt", b"x")]))
    write("bad-link", package([entry("MANIFEST.INI", manifest([("link.qld", "Evil", "Global")])),
                               entry("link.qld", kind=tarfile.SYMTYPE, link="../canary.txt"),
                               entry("readme.txt", b"x")]))
    write("bad-device", package([entry("MANIFEST.INI", manifest([("dev.qld", "Evil", "Global")])),
                                 entry("dev.qld", kind=tarfile.CHRTYPE), entry("readme.txt", b"x")]))
    write("bad-path-name", package([entry("MANIFEST.INI", manifest([("sub/x.qld", "Evil", "Global")])),
                                    entry("sub/x.qld", LAYOUT)]))
    write("bad-list-file-name", package([entry("MANIFEST.INI", manifest([("Layouts.ini", "Evil", "Global")])),
                                         entry("readme.txt", b"x")]))
    for name, count in [("bad-count-missing", ""), ("bad-count-negative", "-1"), ("bad-count-fraction", "1.5"),
                        ("bad-count-text", "one"), ("bad-count-above", "2")]:
        write(name, package([entry("MANIFEST.INI", manifest(shared, count=count)),
                             entry("View_Layout_0500.qld", LAYOUT)]))
    bad_sub = manifest(shared, extra="[File0]\r\nFileCount=1\r\n[SubFiles0]\r\nFile0=../canary.txt\r\n")
    write("bad-sub-file-unsafe", package([entry("MANIFEST.INI", bad_sub), entry("View_Layout_0500.qld", LAYOUT)]))
    many_subs = manifest(shared, extra="[File0]\r\nFileCount=5\r\n[SubFiles0]\r\nFile0=extra.txt\r\n")
    write("bad-sub-count-above", package([entry("MANIFEST.INI", many_subs), entry("View_Layout_0500.qld", LAYOUT),
                                          entry("extra.txt", b"x")]))
    write("bad-layout-name-control", package([entry("MANIFEST.INI", manifest([("View_Layout_0500.qld", "a\x02b", "Global")])),
                                             entry("View_Layout_0500.qld", LAYOUT)]))
    write("bad-other-view", package([entry("MANIFEST.INI", manifest(shared, view="frmOther.tlView")),
                                     entry("View_Layout_0500.qld", LAYOUT)]))
    write("bad-other-section", package([entry("MANIFEST.INI", manifest(shared, section="Other")),
                                        entry("View_Layout_0500.qld", LAYOUT)]))
    many = [entry("MANIFEST.INI", manifest(shared)), entry("View_Layout_0500.qld", LAYOUT)]
    many += [entry("f%04d" % i, kind=tarfile.DIRTYPE) for i in range(1000)]
    write("bad-too-many-entries", package(many))
    write("bad-too-big", package([entry("MANIFEST.INI", manifest(shared)), entry("View_Layout_0500.qld", LAYOUT),
                                  entry("big.bin", bytes(17 * 1024 * 1024))]))
    write("bad-endless-trailer", package([entry("MANIFEST.INI", manifest(shared)),
                                          entry("View_Layout_0500.qld", LAYOUT)], trailer=bytes(40 * 1024 * 1024)))


if __name__ == "__main__":
    main()
