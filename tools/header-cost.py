#!/usr/bin/env python3
"""Which headers a build pays for most: from the dependencies ninja recorded, each header's
inclusion count times its size, with the heavy libraries summed by family; then the heavy
libraries our own headers include directly, each costed as the compilations that include our
header times the lines of the library that its header brings (preprocessed, without blank
lines and without the standard and C libraries' own, which nearly every compilation reads).

    tools/header-cost.py [BUILD_DIR] [--top N]

The figures are proxies (text the compiler reads again and again), not timings: they rank the
headers worth keeping out of widely included ones. Needs a build folder that has been built."""
import collections
import json
import os
import re
import shlex
import subprocess
import sys

FAMILIES = [  # (name, path fragment): the third-party headers that are costly to parse
    ("Qt", "/qt6/"), ("Boost.Asio", "/boost/asio"), ("Boost.Signals2", "/boost/signals2"),
    ("Boost (other)", "/boost/"), ("nlohmann-json", "/nlohmann/"), ("pugixml", "pugixml"),
    ("OpenCASCADE", "/opencascade/"), ("oneTBB", "/tbb/"), ("Eigen", "/eigen3/"),
    ("C++ standard library", "/c++/"),
]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    top = 25
    if "--top" in sys.argv:
        top = int(sys.argv[sys.argv.index("--top") + 1])
    build = args[0] if args else "build"
    src = os.path.realpath(os.path.join(build, ".."))
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                         check=True).stdout
    uses = collections.Counter()
    objects = 0
    for line in out.splitlines():
        if line and not line.startswith(" "):
            if ".o:" in line:
                objects += 1
            continue
        path = line.strip()
        if path.endswith((".h", ".hpp", ".hxx", ".hh", ".ipp", ".tcc")) or "/include/c++/" in path:
            uses[path] += 1
    sizes = {}
    for path in uses:
        full = path if os.path.isabs(path) else os.path.join(build, path)
        try:
            sizes[path] = os.path.getsize(full)
        except OSError:
            sizes[path] = 0
    cost = {p: n * sizes[p] for p, n in uses.items()}
    total = sum(cost.values()) or 1
    print(f"== header bytes read by {objects} compilations: {total / 2**30:.2f} GiB")
    print("== by family (share of those bytes)")
    fam = collections.Counter()
    for p, c in cost.items():
        name = next((n for n, frag in FAMILIES if frag in p), None)
        if name is None:
            real = os.path.realpath(p if os.path.isabs(p) else os.path.join(build, p))
            name = "our own headers" if real.startswith(src + os.sep) else "other system headers"
        fam[name] += c
    for name, c in fam.most_common():
        print(f"{100 * c / total:6.1f} %  {name}")
    print(f"== our own headers that cost most (compilations including it x its bytes)")
    own = [(c, p) for p, c in cost.items()
           if os.path.realpath(p if os.path.isabs(p) else os.path.join(build, p)).startswith(src + os.sep)]
    for c, p in sorted(own, reverse=True)[:top]:
        rel = os.path.relpath(os.path.realpath(p if os.path.isabs(p) else os.path.join(build, p)), src)
        print(f"{uses[p]:6d} x {sizes[p] / 1024:7.1f} KiB  {rel}")
    heavy_includes(build, src, uses, top)


def heavy_includes(build, src, uses, top):
    """Our own headers' direct includes of the heavy libraries, by compilations x lines."""
    try:
        with open(os.path.join(build, "compile_commands.json")) as f:
            commands = json.load(f)
    except OSError:
        return
    dirs = []  # every include folder of the build, for preprocessing one header alone
    for entry in commands:
        args = shlex.split(entry["command"])
        for i, a in enumerate(args[:-1]):
            if a in ("-I", "-isystem"):
                dirs += [a, args[i + 1]]
            elif a.startswith("-I") and len(a) > 2:
                dirs += ["-I", a[2:]]
    dirs = list(dict.fromkeys(zip(dirs[::2], dirs[1::2])))
    flags = [x for pair in dirs for x in pair]
    heavy = [frag for name, frag in FAMILIES if name != "C++ standard library"]
    heavy.append("/opencascade/")
    lines = {}

    def brought(header):
        # Lines of the library's own headers only: the standard library's and the C library's,
        # which nearly every compilation reads anyway, are left out.
        if header not in lines:
            out = subprocess.run(["c++", "-std=c++20", "-E", "-x", "c++", "-", *flags],
                                 input=f"#include <{header}>\n", capture_output=True, text=True)
            count, counted = 0, False
            for line in out.stdout.splitlines():
                if line.startswith("# "):
                    m = re.match(r'# \d+ "([^"]+)"', line)
                    if m:
                        counted = any(frag in m.group(1) for frag in heavy)
                elif counted and line.strip():
                    count += 1
            lines[header] = count
        return lines[header]

    rows = []
    for path, n in uses.items():
        real = os.path.realpath(path if os.path.isabs(path) else os.path.join(build, path))
        if not real.startswith(src + os.sep) or n < 2:
            continue
        try:
            text = open(real, errors="replace").read()
        except OSError:
            continue
        for inc in re.findall(r'^\s*#\s*include\s*<([^>]+)>', text, re.M):
            if any(frag.strip("/") in inc or frag in "/" + inc for frag in heavy) or inc.startswith("Q"):
                rows.append((n * brought(inc), n, inc, os.path.relpath(real, src)))
    print("== heavy libraries our own headers include (compilations x preprocessed lines)")
    for cost, n, inc, rel in sorted(rows, reverse=True)[:top]:
        print(f"{cost / 1e6:7.1f} M  {n:5d} x {lines[inc]:6d}  <{inc}>  in {rel}")


if __name__ == "__main__":
    main()
