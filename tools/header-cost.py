#!/usr/bin/env python3
"""Which headers a build pays for most: from the dependencies ninja recorded, each header's
inclusion count times its size, with the heavy libraries summed by family.

    tools/header-cost.py [BUILD_DIR] [--top N]

The figure is a proxy (bytes the compiler reads again and again), not a timing: it ranks the
headers worth keeping out of widely included ones. Needs a build folder that has been built."""
import collections
import os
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


if __name__ == "__main__":
    main()
