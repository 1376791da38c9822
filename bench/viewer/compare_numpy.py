#!/usr/bin/env python3
"""One viewer re-sample against numpy in the same run.

The viewer's re-sample after a slider move: 10 plots of 100 x 100 samples over kriging models
of 500 experiment points in 3 design parameters, the plots over the first two parameters and
the third at its slider value. The peer is numpy with the same formula factorised per
parameter: per plot one table of exp(-theta_x |x - X_x|^P) per x sample, one per y sample,
and their product through a matrix multiplication. Both sides use ours' model (written by
viewer_bench --dump), and numpy's grids are checked against ours' first: no ratio is printed
for work that differs. Ours and numpy run in turn, --rounds
times, so that a busy spell on a shared machine falls on both; prints the median times and
the ratio ours / numpy for P = 2 and P = 1.7. Both sides are pinned to one BLAS thread.
With --one-core both sides are also pinned to the same single core (ours then runs its
parallel loops on one worker), so the ratio compares the work itself, core for core.

Needs python3-numpy (Debian). Usage:
  python3 bench/viewer/compare_numpy.py [--binary build/bin/viewer_bench] [--repeats 20] [--rounds 3]
                                        [--one-core [CPU]]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# One BLAS thread on both sides: set before numpy loads its BLAS, and inherited by ours.
for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[_name] = "1"
# The machine-tuning variables slow a current numpy: the peer runs without them.
for _name in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE"):
    os.environ.pop(_name, None)

import numpy as np  # noqa: E402

POINTS, PLOTS, SAMPLES = 500, 10, 100
THETA = np.array([3.0, 2.0, 1.0])


# The model both sides use: ours writes its experiment points and coefficients (--dump), and the
# peer reads them, so that both compute the same grids.
MODEL = {}


def make_models(p):
    x, c = MODEL["x"], MODEL["c"]
    c0 = 1.0 + np.arange(PLOTS)
    return x, c, c0, np.full(3, p)


def resample(x, c, c0, p, slider, xs=None, ys=None):
    """Every plot's 100 x 100 grid over the first two parameters, the third at `slider`."""
    xs = np.linspace(0.0, 1.0, SAMPLES) if xs is None else xs
    ys = np.linspace(0.0, 1.0, SAMPLES) if ys is None else ys
    grids = []
    for r in range(PLOTS):
        rest = np.exp(-THETA[2] * np.abs(x[:, 2] - slider) ** p[2]) * c
        a = np.exp(-THETA[0] * np.abs(xs[None, :] - x[:, 0, None]) ** p[0]) * rest[:, None]  # N x nx
        b = np.exp(-THETA[1] * np.abs(ys[None, :] - x[:, 1, None]) ** p[1])  # N x ny
        grids.append(c0[r] + a.T @ b)
    return grids


def time_numpy(p, repeats):
    x, c, c0, pp = make_models(p)
    resample(x, c, c0, pp, 0.5)  # warm up
    times = []
    for k in range(repeats):
        t0 = time.perf_counter()
        resample(x, c, c0, pp, 0.6 if k % 2 else 0.5)
        times.append(time.perf_counter() - t0)
    return 1000.0 * float(np.median(times))


def time_ours(binary):
    """One run of ours: the real time per re-sample in ms, by P."""
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=1"],
                         check=True, capture_output=True, text=True).stdout
    figures = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        arg = int(b["run_name"].split("/")[1])
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
        figures[arg / 100.0] = b["real_time"] * scale
    return figures


def load_and_check(binary):
    """Reads ours' model and grids and checks numpy's grids of the same work against them;
    the largest difference relative to the grids' range, by P, and whether all agree."""
    folder = tempfile.mkdtemp(prefix="viewer-bench-")
    try:
        subprocess.run([binary, "--dump", folder], check=True)
        MODEL["x"] = np.fromfile(os.path.join(folder, "x.f64"), dtype=np.float64).reshape(POINTS, 3)
        MODEL["c"] = np.fromfile(os.path.join(folder, "c.f64"), dtype=np.float64)
        agree = True
        for p in (2.0, 1.7):
            tag = str(int(round(p * 100)))
            ours = np.fromfile(os.path.join(folder, f"grid_{tag}.f32"), dtype=np.float32).reshape(PLOTS, SAMPLES, SAMPLES)
            xs = np.fromfile(os.path.join(folder, f"xs_{tag}.f64"), dtype=np.float64)
            ys = np.fromfile(os.path.join(folder, f"ys_{tag}.f64"), dtype=np.float64)
            x, c, c0, pp = make_models(p)
            peer = np.array(resample(x, c, c0, pp, 0.6, xs, ys))
            scale = max(float(np.ptp(peer)), 1e-300)
            worst = float(np.max(np.abs(ours.astype(np.float64) - peer))) / scale
            # Ours hands the grid on in float: agreement to float precision of the range.
            ok = worst < 1e-5
            agree = agree and ok
            print(f"P {p:.1f}: same grids as numpy: {'yes' if ok else 'NO'} "
                  f"(largest difference {worst:.2g} of the range)")
        return agree
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/bin/viewer_bench")
    parser.add_argument("--repeats", type=int, default=20)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--one-core", type=int, nargs="?", const=-1, default=None, metavar="CPU",
                        help="pin both sides to one core (default: the last one this process may use)")
    args = parser.parse_args()
    if args.one_core is not None:
        allowed = sorted(os.sched_getaffinity(0))
        cpu = allowed[-1] if args.one_core < 0 else args.one_core
        # Inherited by ours through the subprocess; its task scheduler sizes itself from it.
        os.sched_setaffinity(0, {cpu})
        print(f"both sides pinned to core {cpu}")
    if not load_and_check(args.binary):
        print("the two sides compute different grids: no time ratio")
        return 1
    ours_runs = {2.0: [], 1.7: []}
    peer_runs = {2.0: [], 1.7: []}
    for _ in range(max(5, args.rounds)):  # alternating pairs, at least five
        for p, t in time_ours(args.binary).items():
            ours_runs.setdefault(p, []).append(t)
        for p in (2.0, 1.7):
            peer_runs[p].append(time_numpy(p, args.repeats))
    print("ours / numpy, time per re-sample: min / median / max of the pairs of each round; machine load "
          f"{' / '.join(f'{x:.2f}' for x in os.getloadavg())} on {os.cpu_count()} cores (1 / 5 / 15 min)")
    for p in (2.0, 1.7):
        ratios = sorted(a / b for a, b in zip(ours_runs[p], peer_runs[p]) if b > 0)
        if not ratios:
            print(f"P {p:.1f}: not paired")
            continue
        print(f"P {p:.1f}: {ratios[0]:.3g} / {statistics.median(ratios):.3g} / {ratios[-1]:.3g} ({len(ratios)} pairs; "
              f"ours {statistics.median(ours_runs[p]):.1f} ms, numpy {statistics.median(peer_runs[p]):.1f} ms)")


if __name__ == "__main__":
    sys.exit(main())
