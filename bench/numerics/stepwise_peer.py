#!/usr/bin/env python3
"""Stepwise quadratic regression by PRESS written with numpy: the peer of our stepwise fit.

The same algorithm as ZOR::StepwiseQuadraticRegression: terms 1, x_i, then x_i x_k (i <= k) in that
order; start from the constant and linear terms; cycles of "add the term that lowers PRESS most, by more
than 1 %" and "remove the term whose removal lowers PRESS most, by more than 0.1 %"; a product only with
both factors in, a factor only out when no product uses it; every term set is tried once per response.
Each trial is fitted the way one would in numpy: X_M^T X_M, its inverse, the hat diagonal, PRESS.
The design values are centred and scaled to [-1, 1] first, as ours are.

Imported by compare_peers.py; run alone it prints its own time for N = 400 and d = 2, 6, 12.
"""
import time

import numpy as np

ADD_THRESHOLD = 0.01
REMOVE_THRESHOLD = 0.001


def quadratic_terms(x):
    """Columns of all terms and, per term, the set of terms it needs."""
    n, d = x.shape
    lo, hi = x.min(axis=0), x.max(axis=0)
    half = np.where(hi > lo, 0.5 * (hi - lo), 1.0)
    centre = np.where(hi > lo, 0.5 * (hi + lo), 0.0)
    z = (x - centre) / half
    columns = [np.ones(n)] + [z[:, j] for j in range(d)]
    needs = [set()] + [{0} for _ in range(d)]
    for i in range(d):
        for k in range(i, d):
            columns.append(z[:, i] * z[:, k])
            needs.append({0, i + 1, k + 1})
    return np.column_stack(columns), needs


def press_of(xm, y):
    """PRESS and SSE of the least-squares fit on the columns xm; None when xm^T xm cannot be inverted."""
    a = xm.T @ xm
    try:
        l = np.linalg.cholesky(a)
    except np.linalg.LinAlgError:
        return None
    linv = np.linalg.inv(l)
    ainv = linv.T @ linv
    if np.sum((a @ ainv - np.eye(a.shape[0])) ** 2) >= 1e-10:
        return None
    beta = ainv @ (xm.T @ y)
    e = y - xm @ beta
    h = np.einsum("ij,jk,ik->i", xm, ainv, xm)
    if np.any(1.0 - h <= 1e-10):
        return np.finfo(float).max, float(e @ e)
    return float(np.sum((e / (1.0 - h)) ** 2)), float(e @ e)


def stepwise(x, y):
    """The selected terms (in order of entry), PRESS and SSE of the model of y."""
    cols, needs = quadratic_terms(x)
    n, d = x.shape
    terms = list(range(d + 1))
    fit = press_of(cols[:, terms], y)
    if fit is None:
        raise ValueError("design matrix does not have full rank")
    press, sse = fit
    tried = {frozenset(terms)}
    noise = n * (1e-11 * np.max(np.abs(y))) ** 2

    def best_change(candidates, threshold):
        best = None
        best_press = press
        for trial in candidates:
            key = frozenset(trial)
            if key in tried:
                continue
            tried.add(key)
            result = press_of(cols[:, trial], y)
            if result is None:
                continue
            p, s = result
            if p < best_press and p / press < 1.0 - threshold and press - p > noise:
                best, best_press = (trial, p, s), p
        return best

    while True:
        included = set(terms)
        adds = [terms + [t] for t in range(1, cols.shape[1])
                if t not in included and len(terms) < n and needs[t] <= included]
        added = best_change(adds, ADD_THRESHOLD)
        if added:
            terms, press, sse = added
        included = set(terms)
        removes = [[u for u in terms if u != t] for t in range(1, cols.shape[1])
                   if t in included and not any(t in needs[u] for u in included)]
        removed = best_change(removes, REMOVE_THRESHOLD)
        if removed:
            terms, press, sse = removed
        if not added and not removed:
            return terms, press, sse


def problem(n, d, seed=11):
    """Uniform runs in [0, 1]^d and a noisy quadratic response."""
    rng = np.random.default_rng(seed)
    x = rng.random((n, d))
    y = 1.0 + sum((j + 1) * x[:, j] - 0.5 * x[:, j] ** 2 + 0.3 * x[:, j] * x[:, (j + 1) % d] for j in range(d))
    return x, y + rng.normal(0.0, 0.05, n)


def timed(x, y, repeats):
    """Processor seconds per fit (run with OPENBLAS_NUM_THREADS=1: ours uses one thread) and the result."""
    t0 = time.process_time()
    for _ in range(repeats):
        result = stepwise(x, y)
    return (time.process_time() - t0) / repeats, result


def main():
    for d in (2, 6, 12):
        x, y = problem(400, d)
        seconds, (terms, press, _) = timed(x, y, 3 if d == 12 else 20)
        print(f"numpy stepwise N=400 d={d}: {seconds * 1e3:.2f} ms, {len(terms)} terms, "
              f"CVRMS {np.sqrt(press / 400):.6f}")


if __name__ == "__main__":
    main()
