#!/usr/bin/env python3
"""The planet sphere build against numpy in the same run.

Six subdivisions of an icosahedron without shared midpoints (81,920 triangles), positions,
flat normals and longitude/latitude texture coordinates, in float32. The peer is numpy with
whole-array subdivision passes. Ours and numpy run in turn, --rounds times (at least 5); prints
min / median / max of the ratios ours / numpy of the pairs.

Needs python3-numpy (Debian). Usage:
  python3 bench/orbit/compare_numpy.py [--binary build/bin/orbit_bench] [--repeats 20] [--rounds 5]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

# The machine-tuning variables slow a current numpy: the peer runs without them.
for _name in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE"):
    os.environ.pop(_name, None)

import numpy as np


def unit(v):
    n = np.linalg.norm(v, axis=-1, keepdims=True)
    return np.where(n == 0, v, v / np.where(n == 0, 1, n))


def sphere():
    p = np.float32((1 + np.sqrt(np.float32(5))) * 0.5)
    v = np.array([(-1, p, 0), (1, p, 0), (-1, -p, 0), (1, -p, 0), (0, -1, p), (0, 1, p), (0, -1, -p),
                  (0, 1, -p), (p, 0, -1), (p, 0, 1), (-p, 0, -1), (-p, 0, 1)], dtype=np.float32)
    f = np.array([(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
                  (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
                  (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)])
    tri = unit(v)[f]  # T x 3 x 3 corner positions
    for _ in range(6):
        a, b, c = tri[:, 0], tri[:, 1], tri[:, 2]
        ab, bc, ca = unit((a + b) / 2), unit((b + c) / 2), unit((a + c) / 2)
        tri = np.stack([np.stack([a, ab, ca], 1), np.stack([b, bc, ab], 1), np.stack([c, ca, bc], 1),
                        np.stack([ab, bc, ca], 1)], 1).reshape(-1, 3, 3)
    n = unit(np.cross(tri[:, 1] - tri[:, 0], tri[:, 2] - tri[:, 0]))
    pos = tri.reshape(-1, 3)
    lon = np.mod(np.arctan2(pos[:, 1], pos[:, 0]), 2 * np.pi)
    lat = np.arcsin(np.clip(pos[:, 2], -1, 1))
    uv = np.stack([lon / (2 * np.pi), lat / np.pi + 0.5], 1).astype(np.float32).reshape(-1, 3, 2)
    d = uv[:, 1:, :] - uv[:, :1, :]
    uv[:, 1:, :] -= np.sign(d) * (np.abs(d) > 0.5)
    return pos, np.repeat(n, 3, axis=0), uv


def time_numpy(repeats):
    sphere()
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        sphere()
        times.append(time.perf_counter() - t0)
    return 1000.0 * float(np.median(times))


def time_ours(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_filter=BM_SphereBuild/1",
                          "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            return float(b["real_time"])
    raise RuntimeError("no median in the benchmark output")


def check_same_vertices(binary):
    """Our sphere's arrays against numpy's; the largest differences, or an exception."""
    pos, nrm, uv = sphere()
    with tempfile.TemporaryDirectory(prefix="orbit-compare-") as tmp:
        path = os.path.join(tmp, "sphere.f32")
        subprocess.run([binary, "--dump-sphere=" + path], check=True)
        ours = np.fromfile(path, dtype=np.float32)
    sizes = (pos.size, nrm.size, uv.size)
    if ours.size != sum(sizes):
        raise ValueError(f"{ours.size} numbers from our sphere, numpy's has {sum(sizes)}")
    o_pos = ours[:sizes[0]].reshape(-1, 3)
    o_nrm = ours[sizes[0]:sizes[0] + sizes[1]].reshape(-1, 3)
    o_uv = ours[sizes[0] + sizes[1]:].reshape(-1, 2)
    worst = {"positions": float(np.max(np.abs(o_pos - pos))),
             "normals": float(np.max(np.abs(o_nrm - nrm))),
             "texture coordinates": float(np.max(np.abs(o_uv - uv.reshape(-1, 2))))}
    limits = {"positions": 1e-5, "normals": 1e-4, "texture coordinates": 1e-4}
    bad = [f"{k} differ by up to {v:.3g} (allowed {limits[k]:g})" for k, v in worst.items() if not v <= limits[k]]
    if bad:
        raise ValueError("; ".join(bad))
    return worst


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/bin/orbit_bench")
    ap.add_argument("--repeats", type=int, default=20)
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    try:
        worst = check_same_vertices(args.binary)
    except (ValueError, subprocess.CalledProcessError) as e:
        print(f"sphere build: ours and numpy's do not build the same sphere: {e}")
        sys.exit(1)
    print("sphere build: the same 81,920 triangles on both sides (largest differences: " +
          ", ".join(f"{k} {v:.2g}" for k, v in worst.items()) + ")")
    ratios = []
    for _ in range(max(5, args.rounds)):
        ratios.append(time_ours(args.binary) / time_numpy(args.repeats))
    ratios.sort()
    print(f"sphere build, ours / numpy: {ratios[0]:.3g} / {statistics.median(ratios):.3g} / {ratios[-1]:.3g} "
          f"(min / median / max of {len(ratios)} pairs); load {' / '.join(f'{x:.2f}' for x in os.getloadavg())} "
          f"on {os.cpu_count()} cores")


if __name__ == "__main__":
    main()
