#!/usr/bin/env python3
"""Reads the resources of a Windows program file (PE32 or PE32+) for tests/check-deliverables.sh.

    pe_resources.py version FILE    the version block: "fixed.FileVersion=2.5.1.0", ...,
                                    "translation=0409/1252", "string.<table>.<key>=<value>"
    pe_resources.py manifest FILE   each manifest: "== manifest <id> language <lang> ==", its text

Only the standard library: the resource directory is walked by hand.
"""
import struct
import sys


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        _, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, raw_size), raw_ptr))

    def offset(self, rva):
        for vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise ValueError(f"RVA {rva:#x} in no section")

    def resources(self):
        """(type, name, language, bytes) of every resource; ids as ints, names as strings."""
        if not self.resource_rva:
            return []
        base = self.offset(self.resource_rva)
        found = []

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if name & 0x80000000:
                    at = base + (name & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    name = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield name, target

        for rtype, t in entries(0):
            for rname, n in entries(t & 0x7FFFFFFF):
                for lang, leaf in entries(n & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(rva)
                    found.append((rtype, rname, lang, self.data[at:at + size]))
        return found


def align4(n):
    return (n + 3) & ~3


def version_nodes(data, at, path, out):
    """Walks one VS_VERSIONINFO node and its children, appending (path, key, value)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    p = at + 6
    key_end = p
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[p:key_end].decode("utf-16-le")
    p = align4(key_end + 2)
    size = value_length * 2 if kind == 1 else value_length
    value = data[p:p + size]
    out.append((path, key, value, kind))
    p = align4(p + size)
    while p < end:
        child_length = struct.unpack_from("<H", data, p)[0]
        if child_length == 0:
            break
        version_nodes(data, p, path + [key], out)
        p = align4(p + child_length)


def show_version(pe):
    blocks = [r for r in pe.resources() if r[0] == 16]
    if not blocks:
        print("no version block")
        return 1
    data = blocks[0][3]
    nodes = []
    version_nodes(data, 0, [], nodes)
    _, _, fixed, _ = nodes[0]
    if len(fixed) >= 52:
        (_, _, fv_ms, fv_ls, pv_ms, pv_ls, _, _, file_os, file_type, _, _, _) = struct.unpack_from("<13I", fixed)
        def dotted(ms, ls):
            return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
        print(f"fixed.FileVersion={dotted(fv_ms, fv_ls)}")
        print(f"fixed.ProductVersion={dotted(pv_ms, pv_ls)}")
        print(f"fixed.FileOS={file_os:#x}")
        print(f"fixed.FileType={file_type}")
    for path, key, value, kind in nodes[1:]:
        if path[-1:] == ["VarFileInfo"] or (len(path) >= 2 and path[-2] == "VarFileInfo"):
            if key == "Translation":
                for i in range(0, len(value) - 3, 4):
                    lang, cp = struct.unpack_from("<HH", value, i)
                    print(f"translation={lang:04x}/{cp}")
        elif len(path) >= 3 and path[-2] == "StringFileInfo":
            text = value.decode("utf-16-le").split("\0", 1)[0] if kind == 1 else ""
            print(f"string.{path[-1]}.{key}={text}")
    return 0


def show_manifests(pe):
    manifests = [r for r in pe.resources() if r[0] == 24]
    for _, name, lang, data in manifests:
        print(f"== manifest {name} language {lang:#06x} ==")
        print(data.decode("utf-8", "replace"))
    return 0 if manifests else 1


def main(argv):
    if len(argv) != 3 or argv[1] not in ("version", "manifest"):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[2], "rb") as f:
        pe = Pe(f.read())
    return show_version(pe) if argv[1] == "version" else show_manifests(pe)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
