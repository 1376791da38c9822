#!/usr/bin/env python3
"""Side-by-side run of the numerics against public peers.

Kriging: our fit (through bench_numerics --peer-kriging) against scikit-learn's
GaussianProcessRegressor with an anisotropic RBF kernel and the same number of restarts (15,
besides the first start), on the Hartmann-6 function (d = 6) and on a smooth sum of sines (d = 10)
with N training points; hold-out RMSE on 2000 uniform points. Stepwise regression: our fit (through
bench_numerics --peer-stepwise) against the same algorithm written with numpy (stepwise_peer.py) for
N = 400 and d = 2, 6, 12, in processor time. Every comparison runs ours and the peer in turn, --rounds
times (at least 5), and quotes min / median / max of the ratios of each pair. The script pins BLAS to one
thread on both sides (OPENBLAS_NUM_THREADS=1 and the like, set before numpy loads and inherited by ours),
which is the fair comparison, and drops OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE, which slow a current numpy.
A kriging case whose two hold-out errors differ by more than a factor of 2 gets no time ratio (the fits
did unequal work), only both times. Latin hypercube: our annealed design against
scipy.stats.qmc.LatinHypercube(optimization="random-cd") for N = 100 in d = 6; time (without an aim: the
annealing schedule fixes the work) and minimum pair distance (aim >= 1); --only lhd runs this comparison
alone.

Needs python3-numpy, python3-scipy and python3-sklearn (Debian); numpy should use an optimised BLAS
(libopenblas0), as users' installations do. Usage:
  python3 bench/numerics/compare_peers.py [--binary build/bin/bench_numerics] [--train 200]
                                          [--only all|lhd] [--lhd-repeats 5] [--rounds 3]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

# One BLAS thread on both sides: set before numpy loads its BLAS, and inherited by ours. The
# machine-tuning variables are dropped for the same reason: a current numpy runs slower with them.
for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[_name] = "1"
for _name in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE"):
    os.environ.pop(_name, None)

MIN_ROUNDS = 5
# Hold-out errors (ours / the peer's) within which two fits count as the same work, so that
# their times may be compared.
COMPARABLE_ERRORS = (0.5, 2.0)


def spread(ours, peer):
    """min / median / max of the ratios ours_k / peer_k of alternating pairs, as text."""
    ratios = sorted(a / b for a, b in zip(ours, peer) if b > 0)
    if not ratios:
        return "not paired"
    return (f"{ratios[0]:.3g} / {statistics.median(ratios):.3g} / {ratios[-1]:.3g} "
            f"(min / median / max of {len(ratios)} pairs)")

SYSTEM_PYTHON = "/usr/bin/python3"
try:
    import numpy as np  # noqa: E402
except ModuleNotFoundError:
    # A python3 earlier on the PATH (a per-user installation) may lack the distribution's
    # numpy, scipy and scikit-learn that the peers need: the system's interpreter has them.
    if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.access(SYSTEM_PYTHON, os.X_OK):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, *sys.argv])
    raise
from scipy.spatial.distance import pdist  # noqa: E402
from scipy.stats import qmc  # noqa: E402
from sklearn.gaussian_process import GaussianProcessRegressor  # noqa: E402
from sklearn.gaussian_process.kernels import RBF, ConstantKernel  # noqa: E402

import stepwise_peer  # noqa: E402

ALPHA = np.array([1.0, 1.2, 3.0, 3.2])
A = np.array([[10, 3, 17, 3.5, 1.7, 8], [0.05, 10, 17, 0.1, 8, 14], [3, 3.5, 1.7, 10, 17, 8],
              [17, 8, 0.05, 10, 0.1, 14]])
P = 1e-4 * np.array([[1312, 1696, 5569, 124, 8283, 5886], [2329, 4135, 8307, 3736, 1004, 9991],
                     [2348, 1451, 3522, 2883, 3047, 6650], [4047, 8828, 8732, 5743, 1091, 381]])


def hartmann6(x):
    inner = ((x[:, None, :] - P[None, :, :]) ** 2 * A[None, :, :]).sum(axis=2)
    return -(ALPHA[None, :] * np.exp(-inner)).sum(axis=1)


def sines10(x):
    j = np.arange(x.shape[1])
    return (np.sin(3.0 * x + j) * (1.0 + 0.1 * j)).sum(axis=1) + 0.5 * x[:, 0] * x[:, -1]


def write_rows(path, x, y):
    with open(path, "w") as f:
        f.write(f"{x.shape[0]} {x.shape[1]}\n")
        for row, v in zip(x, y):
            f.write(" ".join(f"{e:.17g}" for e in row) + f" {v:.17g}\n")


def ours_kriging(binary, xt, yt, xs, ys, folder):
    train, test, out = (os.path.join(folder, n) for n in ("train.txt", "test.txt", "pred.txt"))
    write_rows(train, xt, yt)
    write_rows(test, xs, ys)
    subprocess.run([binary, "--peer-kriging", train, test, out], check=True)
    values = np.loadtxt(out)
    return values[0], values[1:]


def sklearn_kriging(xt, yt, xs):
    d = xt.shape[1]
    kernel = ConstantKernel(1.0, (1e-3, 1e3)) * RBF(length_scale=np.ones(d), length_scale_bounds=(1e-2, 1e2))
    gp = GaussianProcessRegressor(kernel=kernel, n_restarts_optimizer=15, normalize_y=True, random_state=0)
    t0 = time.perf_counter()
    gp.fit(xt, yt)
    seconds = time.perf_counter() - t0
    return seconds, gp.predict(xs)


def ours_lhd(binary, n, d, folder):
    out = os.path.join(folder, "lhd.txt")
    subprocess.run([binary, "--peer-lhd", str(n), str(d), out], check=True)
    values = np.loadtxt(out, skiprows=1)
    with open(out) as f:
        seconds = float(f.readline())
    return seconds, values


def scipy_lhd(n, d):
    t0 = time.perf_counter()
    x = qmc.LatinHypercube(d=d, optimization="random-cd", seed=0).random(n)
    return time.perf_counter() - t0, x


def ours_stepwise(binary, x, y, repeats, folder):
    data, out = os.path.join(folder, "stepwise.txt"), os.path.join(folder, "stepwise_out.txt")
    write_rows(data, x, y)
    subprocess.run([binary, "--peer-stepwise", data, str(repeats), out], check=True)
    values = np.loadtxt(out)
    return values[0], values[1], int(values[2])


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(root, "build", "bin", "bench_numerics"))
    parser.add_argument("--train", type=int, default=200)
    parser.add_argument("--test", type=int, default=2000)
    parser.add_argument("--only", choices=("all", "lhd"), default="all")
    parser.add_argument("--lhd-repeats", type=int, default=MIN_ROUNDS)
    parser.add_argument("--rounds", type=int, default=MIN_ROUNDS)
    args = parser.parse_args()
    args.rounds = max(args.rounds, MIN_ROUNDS)
    args.lhd_repeats = max(args.lhd_repeats, MIN_ROUNDS)
    rng = np.random.default_rng(12345)
    with tempfile.TemporaryDirectory() as folder:
        if args.only == "lhd":
            compare_lhd(args.binary, folder, args.lhd_repeats)
            return
        for name, d, function in (("Hartmann-6", 6, hartmann6), ("sines-10", 10, sines10)):
            xt = qmc.LatinHypercube(d=d, seed=1).random(args.train)
            yt = function(xt)
            xs = rng.random((args.test, d))
            ys = function(xs)
            times_ours, times_peer = [], []
            for _ in range(args.rounds):
                t, p_ours = ours_kriging(args.binary, xt, yt, xs, ys, folder)
                times_ours.append(t)
                t, p_peer = sklearn_kriging(xt, yt, xs)
                times_peer.append(t)
            rmse_ours = float(np.sqrt(np.mean((p_ours - ys) ** 2)))
            rmse_peer = float(np.sqrt(np.mean((p_peer - ys) ** 2)))
            error_ratio = rmse_ours / rmse_peer if rmse_peer > 0 else float("inf")
            if COMPARABLE_ERRORS[0] <= error_ratio <= COMPARABLE_ERRORS[1]:
                print(f"kriging {name} N={args.train}: time ours / scikit-learn {spread(times_ours, times_peer)}")
            else:
                # A fit that stopped far from the other's error did other work: its time says
                # nothing against the other's, so only the times themselves are given.
                print(f"kriging {name} N={args.train}: no time ratio, the hold-out errors are not comparable "
                      f"(ratio {error_ratio:.3g}, outside {COMPARABLE_ERRORS[0]:g} to {COMPARABLE_ERRORS[1]:g}); "
                      f"median seconds ours {statistics.median(times_ours):.3f}, "
                      f"scikit-learn {statistics.median(times_peer):.3f}")
            print(f"kriging {name} N={args.train}: hold-out RMSE ours {rmse_ours:.5f}, "
                  f"scikit-learn {rmse_peer:.5f}, ratio {error_ratio:.3f}")
        for d in (2, 6, 12):
            x, y = stepwise_peer.problem(400, d)
            repeats = 3 if d == 12 else 20
            times_ours, times_peer = [], []
            for _ in range(args.rounds):
                s, cv_ours, terms_ours = ours_stepwise(args.binary, x, y, repeats, folder)
                times_ours.append(s)
                s, (terms, press, _) = stepwise_peer.timed(x, y, repeats)
                times_peer.append(s)
            print(f"stepwise N=400 d={d}: time ours / numpy {spread(times_ours, times_peer)} "
                  f"(terms {terms_ours} / {len(terms)}, CVRMS {cv_ours:.6f} / {np.sqrt(press / 400):.6f})")
        compare_lhd(args.binary, folder, args.lhd_repeats)


def compare_lhd(binary, folder, repeats):
    times_ours, times_peer, dist_ours, dist_peer = [], [], [], []
    for _ in range(max(MIN_ROUNDS, repeats)):
        l_ours, x_ours = ours_lhd(binary, 100, 6, folder)
        l_peer, x_peer = scipy_lhd(100, 6)
        times_ours.append(l_ours)
        times_peer.append(l_peer)
        dist_ours.append(pdist(x_ours).min())
        dist_peer.append(pdist(x_peer).min())
    # The time follows from the annealing schedule the design keeps (a stage of 20 * w * D * N
    # moves), not from how it is coded: it is shown without an aim. The aim is on what the
    # schedule buys, the spread of the points.
    print(f"latin hypercube N=100 d=6: time ours / scipy {spread(times_ours, times_peer)}; "
          f"no aim (the annealing schedule fixes the work)")
    # The ratio moves with the machine's load, so the times themselves and the load go with it.
    print(f"latin hypercube N=100 d=6: median seconds ours {statistics.median(times_ours):.3f}, scipy "
          f"{statistics.median(times_peer):.3f}; load average {os.getloadavg()[0]:.2f}")
    print(f"latin hypercube N=100 d=6: minimum pair distance ours / scipy {spread(dist_ours, dist_peer)}; aim >= 1")

if __name__ == "__main__":
    main()
