#!/usr/bin/env python3
"""Independent writer and reader of the solver's block files, from their byte layout.

    blockfiles.py generate OUTDIR      writes the fixture files and OUTDIR/expected.json
    blockfiles.py decode FILE [--narrow] [--swapped]
                                       prints the file's blocks as JSON

Layout: int16 format word; blocks of int32 id, length (int32 narrow / uint64 wide) and
payload; optionally a free-block table (-100) and a directory (-101) closed by a trailer.
Only the Python standard library is used (struct, zlib), so that the fixtures do not
share a line of code with the C++ reader they test.
"""
import json
import os
import struct
import sys
import zlib

DIRECTORY, FREE_TABLE, DEAD = -101, -100, -99
D_MAX = 1.7976931348623157e308


def hdr_size(wide):
    return 12 if wide else 8


class Writer:
    """Lays out blocks one after another and remembers the live and dead extents."""

    def __init__(self, wide=True, format_word=7, swapped=False):
        self.wide = wide
        self.e = ">" if swapped else "<"
        self.data = bytearray(struct.pack(self.e + "h", format_word))
        self.index = {}  # id -> (position, size)
        self.free = {}  # position -> size

    def block(self, block_id, payload, length=None):
        pos = len(self.data)
        n = len(payload) if length is None else length
        self.data += struct.pack(self.e + "i", block_id)
        self.data += struct.pack("<Q", n) if self.wide else struct.pack(self.e + "i", n)
        self.data += payload
        size = len(payload) + hdr_size(self.wide)
        if block_id == DEAD:
            self.free[pos] = size
        else:
            if block_id in self.index:
                old = self.index[block_id]
                self.free[old[0]] = old[1]
            self.index[block_id] = (pos, size)
        return pos

    def close(self, directory=True, free_table=True, dir_count=None, free_count=None):
        h = hdr_size(self.wide)
        if free_table:
            table = struct.pack("<QQ", 0, len(self.free) if free_count is None else free_count)
            for p in sorted(self.free):
                table += struct.pack("<QQ", p, self.free[p])
            self.block(FREE_TABLE, zlib.compress(table, 2))
        if directory:
            entries = sorted(self.index.items())
            region = struct.pack("<I", len(entries) if dir_count is None else dir_count)
            for bid, (p, s) in entries:
                region += struct.pack("<iQQ", bid, p, s)
            body = struct.pack("<Q", 0) + zlib.compress(region, 2)
            # Ids and narrow lengths follow the file's byte order (typed reads swap them);
            # 8-byte lengths and everything inside the compressed region stay little-endian.
            e = self.e
            trailer_size = h + len(body)
            trailer = (struct.pack("<Q", trailer_size) if self.wide else struct.pack(e + "i", trailer_size))
            trailer += struct.pack(e + "i", DIRECTORY)
            pos = len(self.data)
            self.data += struct.pack(e + "i", DIRECTORY)
            self.data += struct.pack("<Q", len(body) + h) if self.wide else struct.pack(e + "i", len(body) + h)
            self.data += body + trailer
            self.index[DIRECTORY] = (pos, len(self.data) - pos)
        return bytes(self.data)


# ---------------------------------------------------------------- reading

def read_directory(data, wide):
    """Blocks listed by the directory, or None when the file has no usable one."""
    h = hdr_size(wide)
    size = len(data)
    if size < h:
        raise ValueError("short file")
    if wide:
        tsize, tid = struct.unpack_from("<Qi", data, size - h)
    else:
        tsize, tid = struct.unpack_from("<ii", data, size - h)
    if tid != DIRECTORY:
        return None
    b = tsize + h
    if b >= size or b < 2 * h + 8:
        return None
    pos = size - b
    bid = struct.unpack_from("<i", data, pos)[0]
    if bid != DIRECTORY:
        return None
    length = struct.unpack_from("<Q" if wide else "<i", data, pos + 4)[0]
    version = struct.unpack_from("<Q", data, pos + h)[0]
    if version != 0:
        return None
    d = zlib.decompressobj()
    region = d.decompress(data[pos + h + 8:])
    count = struct.unpack_from("<I", region, 0)[0]
    index = {}
    for i in range(count):
        eid, p, s = struct.unpack_from("<iQQ", region, 4 + 20 * i)
        index[eid] = (p, s)
    index[DIRECTORY] = (pos, length + h)
    return index


def walk(data, wide, swapped=False):
    e = ">" if swapped else "<"
    h = hdr_size(wide)
    pos, index, free = 2, {}, {}
    while pos + h <= len(data):
        bid = struct.unpack_from(e + "i", data, pos)[0]
        if wide:
            length = struct.unpack_from("<Q", data, pos + 4)[0]
        else:
            length = struct.unpack_from(e + "i", data, pos + 4)[0]
            if length < 0:
                break
        size = length + h
        if bid == DEAD:
            free[pos] = size
        else:
            if bid in index:
                free[index[bid][0]] = index[bid][1]
            index[bid] = (pos, size)
        if size > len(data) - pos:
            break
        pos += size
    return index, free


def read_free_table(data, wide, index):
    if FREE_TABLE not in index:
        return {}
    p, s = index[FREE_TABLE]
    region = zlib.decompressobj().decompress(data[p + hdr_size(wide):p + s])
    version, count = struct.unpack_from("<QQ", region, 0)
    assert version == 0
    return {struct.unpack_from("<Q", region, 16 + 16 * i)[0]: struct.unpack_from("<Q", region, 24 + 16 * i)[0]
            for i in range(count)}


def payload(data, wide, index, bid):
    p, s = index[bid]
    return data[p + hdr_size(wide):p + s]


def decode(path, wide=True, swapped=False):
    data = open(path, "rb").read()
    index = read_directory(data, wide)
    via = "directory"
    if index is None:
        index, free = walk(data, wide, swapped)
        via = "walk"
    else:
        free = read_free_table(data, wide, index)
    blocks = {}
    for bid, (p, s) in sorted(index.items()):
        entry = {"position": p, "size": s}
        if bid not in (DIRECTORY, FREE_TABLE):
            entry["payload_hex"] = payload(data, wide, index, bid).hex()
        blocks[str(bid)] = entry
    return {"format_word": struct.unpack_from("<h", data, 0)[0], "via": via, "size": len(data),
            "blocks": blocks, "free": {str(p): s for p, s in sorted(free.items())}}


# ---------------------------------------------------------------- result-file payloads

def guid_bytes(text):
    """Windows layout of a GUID text: first three fields little-endian, the rest as written."""
    t = text.strip("{}").replace("-", "")
    raw = bytes.fromhex(t)
    return struct.pack("<IHH", int(t[0:8], 16), int(t[8:12], 16), int(t[12:16], 16)) + raw[8:]


def dyn_values(seed):
    """Field values of one dynamic-settings record, distinct per seed."""
    return {
        "frozen": seed % 2 == 1, "normalized_lma": 0.25 + seed, "omega": 3.5 * seed,
        "gravity_vector": [0.0, -9.81, 0.125 * seed], "p_ref": 101325.0 + seed, "rho_ref_grav": 1.2,
        "rho_averaged_at_start": 1.1 + seed,
        "start_t_step": 100 + seed, "t_step": 200 + seed, "time": 0.5 + seed, "time_step": 0.01 * (seed + 1),
        "time_step_auto": 2.5, "user_time_step": 0.02, "end_time": 10.0 + seed, "outp_time": 0.1,
        "outp_time_start": 0.3, "t_mesh_ref_step": 1, "stab_control": 2, "t_step_stab_control": 3,
        "out_control": 4, "hd_out_control": 5, "hd_backup_control": 6, "total_outer_iter_number": 700 + seed,
        "vcurrent": 1.75, "cpu_time": 33, "comb_clacl_stage": 9, "start_time": 0.0625 * seed,
    }


def dyn_record(version, v, base_version=0):
    if version == 0:
        base = struct.pack("<B7x", 1 if v["frozen"] else 0)
        base += struct.pack("<5d", v["normalized_lma"], v["omega"], *v["gravity_vector"])
        base += struct.pack("<dd8xd", v["p_ref"], v["rho_ref_grav"], v["rho_averaged_at_start"])
        run = struct.pack("<II", v["start_t_step"], v["t_step"])
        run += struct.pack("<7d", v["time"], v["time_step"], v["time_step_auto"], v["user_time_step"],
                           v["end_time"], v["outp_time"], v["outp_time_start"])
        run += struct.pack("<6i4xi", v["t_mesh_ref_step"], v["stab_control"], v["t_step_stab_control"],
                           v["out_control"], v["hd_out_control"], v["hd_backup_control"],
                           v["total_outer_iter_number"])
        assert len(base) == 80 and len(run) == 96
        return struct.pack("<i", 0) + base + run
    r = struct.pack("<iiB", version, base_version, 1 if v["frozen"] else 0)
    r += struct.pack("<2d", v["normalized_lma"], v["omega"]) + struct.pack("<3d", *v["gravity_vector"])
    r += struct.pack("<3d", v["p_ref"], v["rho_ref_grav"], v["rho_averaged_at_start"])
    r += struct.pack("<II", v["start_t_step"], v["t_step"])
    r += struct.pack("<7d", v["time"], v["time_step"], v["time_step_auto"], v["user_time_step"], v["end_time"],
                     v["outp_time"], v["outp_time_start"])
    r += struct.pack("<6i", v["t_mesh_ref_step"], v["stab_control"], v["t_step_stab_control"], v["out_control"],
                     v["hd_out_control"], v["hd_backup_control"])
    if version < 4:
        r += b"\x01"
    r += struct.pack("<i", v["total_outer_iter_number"])
    if version >= 2:
        r += struct.pack("<d", v["vcurrent"])
    if version >= 3:
        r += struct.pack("<i", v["cpu_time"])
    if version >= 5:
        r += struct.pack("<i", v["comb_clacl_stage"])
    if version >= 6:
        r += struct.pack("<d", v["start_time"])
    return r


def dyn_expected(version, v):
    """What a reader holds after reading the record into a new object (defaults: 0, 1e40 for time_step_auto)."""
    out = dict(v)
    if version == 0:
        out["comb_clacl_stage"] = 0
        out["start_time"] = D_MAX
        out["vcurrent"] = 0.0
        out["cpu_time"] = 0
        out["t_step_stab_control"] = v["t_step_stab_control"]
        return out
    if version < 2:
        out["vcurrent"] = 0.0
    if version < 3:
        out["cpu_time"] = 0
    if version < 5:
        out["comb_clacl_stage"] = 0
    if version < 6:
        out["start_time"] = D_MAX
    return out


def config_doubles(time_step, time):
    d = [0.0] * 320
    d[251] = float(time_step) + 0.75  # stored as a double; readers truncate
    d[264] = time
    d[100] = 7.9
    return struct.pack("<320d", *d)


def result_file(format_word=7, g1=None, g2=None, g3=None, dyn=None, cfg=None, swapped_word=False,
                swapped=False):
    """A wide result file: block 123 (two GUIDs), optional 435, 508 and 102.
    swapped: the whole file in the other byte order (word, ids and typed data)."""
    w = Writer(wide=True, format_word=format_word, swapped=swapped)
    if swapped_word:
        w.data[0:2] = struct.pack(">h", format_word)
    if g1 is not None:
        w.block(123, guid_bytes(g2) + guid_bytes(g1))
    if g3 is not None:
        w.block(435, struct.pack("<i", 1) + guid_bytes(g3))
    if dyn is not None:
        w.block(508, zlib.compress(dyn_record(*dyn), 2))
    if cfg is not None:
        doubles = config_doubles(*cfg)
        if swapped:
            doubles = struct.pack(">320d", *struct.unpack("<320d", doubles))
        w.block(102, doubles)
    return w.close()


# ---------------------------------------------------------------- fixtures

G_CPT_A = "{11111111-2222-3333-4444-555555555555}"
G_CPT_B = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"
G_CFLD = "{0F0E0D0C-0B0A-0908-0706-050403020100}"
G_OTHER = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}"
G_NULL = "{00000000-0000-0000-0000-000000000000}"


def generate(out):
    os.makedirs(out, exist_ok=True)
    expected = {}

    def put(name, data):
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    hundred = bytes(range(100))
    ints = struct.pack("<5i", 1, -2, 3, -4, 5)
    for wide, tag in ((True, "wide"), (False, "narrow")):
        w = Writer(wide)
        w.block(1, hundred)
        w.block(2, ints)
        put(f"{tag}_dir.blk", w.close())
        w = Writer(wide)
        w.block(1, hundred)
        w.block(2, ints)
        put(f"{tag}_nodir.blk", w.close(directory=False, free_table=False))
        # duplicates and dead space, with a directory and a free-block table
        w = Writer(wide)
        w.block(7, b"first")
        w.block(DEAD, b"\0" * 9)
        w.block(7, b"second!")
        w.block(8, b"eight")
        put(f"{tag}_dup_dir.blk", w.close())
        expected[f"{tag}_dup_dir.blk"] = {"free": {str(p): s for p, s in w.free.items()}}
        w = Writer(wide)
        w.block(7, b"first")
        w.block(DEAD, b"\0" * 9)
        w.block(7, b"second!")
        put(f"{tag}_dup_nodir.blk", w.close(directory=False, free_table=False))
        expected[f"{tag}_dup_nodir.blk"] = {"free": {str(p): s for p, s in w.free.items()}}

    # byte-swapped narrow file without directory (ids, lengths and int32 data big-endian)
    w = Writer(wide=False, swapped=True)
    w.block(5, struct.pack(">3i", 10, -20, 30))
    w.block(6, struct.pack(">h", 1234))
    put("narrow_swapped.blk", w.close(directory=False, free_table=False))
    # byte-swapped files with a directory that names the first of two copies of block 5,
    # so that a reader which walked the headers instead would find the second
    for wide, tag in ((True, "wide"), (False, "narrow")):
        w = Writer(wide=wide, swapped=True)
        first = w.block(5, struct.pack(">3i", 10, -20, 30))
        w.block(5, struct.pack(">3i", 0, 0, 0))
        w.index[5] = (first, 12 + hdr_size(wide))
        w.free = {}
        put(f"{tag}_swapped_dir.blk", w.close())

    # damaged and hostile files
    whole = Writer(True)
    whole.block(1, hundred)
    whole.block(2, hundred)
    data = whole.close(directory=False, free_table=False)
    put("truncated.blk", data[:len(data) - 40])
    put("format_only.blk", struct.pack("<h", 7))
    w = Writer(True)
    w.block(1, hundred)
    w.block(2, ints)
    put("bad_trailer.blk", w.close()[:-4] + struct.pack("<i", 77))
    w = Writer(True)
    w.block(1, hundred)
    put("huge_dir_count.blk", w.close(dir_count=0xFFFFFFFF))
    w = Writer(True)
    w.block(1, hundred)
    w.block(DEAD, b"\0" * 4)
    put("huge_free_count.blk", w.close(free_count=1 << 60))
    w = Writer(True)
    w.block(1, hundred)
    w.block(2, ints)
    put("short_directory.blk", w.close(dir_count=5))  # announces 5 entries, holds 3
    # another writer's layout: a live block between the free-block table and the directory
    w = Writer(True)
    w.block(1, hundred)
    w.block(FREE_TABLE, zlib.compress(struct.pack("<QQ", 0, 0), 2))
    w.block(2, ints)
    put("table_before_block.blk", w.close(free_table=False))
    w = Writer(False)
    w.block(1, ints)
    w.block(2, b"", length=-12)  # a negative step would walk backwards forever
    w.block(3, ints)
    put("negative_length.blk", w.close(directory=False, free_table=False))
    w = Writer(True)
    w.block(1, ints)
    w.block(2, ints, length=0xFFFFFFFFFFFFFFFF)  # a block that was never ended
    put("placeholder_length.blk", w.close(directory=False, free_table=False))
    w = Writer(True)
    w.block(1, ints)
    w.index[1] = (1 << 40, 32)  # the directory entry of block 1 points far beyond the end of the file
    put("entry_beyond_end.blk", w.close())

    # dynamic settings in every record version, and the configuration-record fallback
    dyn = {}
    for version in range(7):
        v = dyn_values(version)
        put(f"dyn/v{version}.fld", result_file(g1=G_OTHER, g2=G_OTHER, dyn=(version, v)))
        dyn[str(version)] = dyn_expected(version, v)
    put("dyn/v7.fld", result_file(g1=G_OTHER, g2=G_OTHER, dyn=(7, dyn_values(7))))
    put("dyn/v-1.fld", result_file(g1=G_OTHER, g2=G_OTHER, dyn=(-1, dyn_values(7))))
    put("dyn/base1.fld", result_file(g1=G_OTHER, g2=G_OTHER, dyn=(6, dyn_values(7), 1)))
    expected["dyn"] = dyn

    # a project folder: .cpt files at steps 50, 0, 0 (a, b, c), a .fld and its .cfld
    proj = "project/"
    put(proj + "a.cpt", result_file(g1=G_CPT_A, g2=G_OTHER, cfg=(50, 5.0)))
    put(proj + "b.cpt", result_file(g1=G_CPT_B, g2=G_OTHER, dyn=(6, dict(dyn_values(1), start_t_step=0,
                                                                                     time=0.0))))
    put(proj + "c.cpt", result_file(g1=G_CPT_A, g2=G_OTHER, dyn=(3, dict(dyn_values(2), start_t_step=0))))
    put(proj + "d.CPT", result_file(g1=G_CPT_A, g2=G_OTHER, cfg=(0, 1.0)))
    put(proj + "run.fld", result_file(format_word=8, g1=G_CPT_B, g2=G_OTHER, g3=G_CFLD, cfg=(300, 30.5)))
    put(proj + "run.cfld", result_file(format_word=8, g1=G_CFLD, g2=G_CFLD, g3=G_CFLD, cfg=(12, 3.0)))
    put(proj + "wide8.cpt.bad", b"")
    put("orphan/run.fld", result_file(format_word=8, g1=G_OTHER, g2=G_OTHER, g3=G_CFLD, cfg=(1, 1.0)))
    put("orphan/x.cfld", result_file(format_word=8, g1=G_CFLD, g2=G_CFLD, g3=G_CFLD))
    put("orphan/y.cpt", result_file(g1=G_CPT_A, g2=G_NULL, cfg=(0, 0.0)))

    # a .cpt the solver is still writing: block 508 not yet ended, half its zlib stream written
    w = Writer(True)
    w.block(123, guid_bytes(G_OTHER) + guid_bytes(G_CPT_A))
    stream = zlib.compress(dyn_record(6, dyn_values(3)), 2)
    w.block(508, stream[:len(stream) // 2], length=0xFFFFFFFFFFFFFFFF)
    put("damaged/half508.cpt", w.close(directory=False, free_table=False))
    # files written on a machine of the other byte order, of each kind
    put("swapped/s.cpt", result_file(g1=G_CPT_A, g2=G_OTHER, dyn=(6, dyn_values(4)), swapped=True))
    put("swapped/s.cfld", result_file(format_word=8, g1=G_CFLD, g2=G_CFLD, g3=G_CFLD, swapped=True))

    # format words
    for word in range(1, 10):
        put(f"format/w{word}.fld", result_file(format_word=word, g1=G_OTHER, g2=G_OTHER, cfg=(1, 1.0)))
    for word in (1, 7, 9):  # stored big-endian: 00 07 reads as 1792
        put(f"format/swapped{word}.fld", result_file(format_word=word, g1=G_OTHER, g2=G_OTHER, cfg=(1, 1.0),
                                                     swapped_word=True))
    put("format/negative.fld", result_file(format_word=-2, g1=G_OTHER, g2=G_OTHER, cfg=(1, 1.0)))
    put("format/one_byte.fld", b"\x07")
    put("format/w8.cpt", result_file(format_word=8, g1=G_OTHER, g2=G_OTHER, cfg=(1, 1.0)))
    put("format/noblocks.cpt", result_file(g1=G_OTHER, g2=G_OTHER))

    expected["guids"] = {"cpt_a": G_CPT_A, "cpt_b": G_CPT_B, "cfld": G_CFLD, "other": G_OTHER}
    with open(os.path.join(out, "expected.json"), "w") as f:
        json.dump(expected, f, indent=1, sort_keys=True)


def main(argv):
    if len(argv) >= 3 and argv[1] == "generate":
        generate(argv[2])
        return 0
    if len(argv) >= 3 and argv[1] == "decode":
        print(json.dumps(decode(argv[2], wide="--narrow" not in argv, swapped="--swapped" in argv), indent=1))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
