#!/usr/bin/env python3
"""Independent reference for the kriging concentrated likelihood and its gradient.

Writes ../data/kriging_likelihood_reference.txt: a design in [0, 1]^d, responses, and for a
few parameter vectors v = (exp(-theta_1..d), p_1..d) the value ln det R + n ln sigma^2 and its
gradient, computed with dense numpy linear algebra (slogdet, inv) straight from the formulas,
the gradient by the matrix identities d ln det R = tr(R^-1 dR) and d sigma^2 from dR.
Run: python3 kriging_likelihood_reference.py
"""
import os

import numpy as np


def likelihood(X, y, v):
    n, d = X.shape
    e, p = v[:d], v[d:]
    theta = -np.log(e)
    delta = np.abs(X[:, None, :] - X[None, :, :])  # n x n x d
    powd = delta ** p
    R = np.exp(-(powd * theta).sum(axis=2))
    Rinv = np.linalg.inv(R)
    one = np.ones(n)
    beta = (one @ Rinv @ y) / (one @ Rinv @ one)
    r = y - beta
    sigma2 = r @ Rinv @ r / n
    value = np.linalg.slogdet(R)[1] + n * np.log(sigma2)
    grad = np.zeros(2 * d)
    for j in range(d):
        dR_dtheta = -powd[:, :, j] * R
        with np.errstate(divide="ignore", invalid="ignore"):
            logd = np.where(delta[:, :, j] > 1e-16, np.log(delta[:, :, j]), 0.0)
        dR_dp = -theta[j] * powd[:, :, j] * logd * R
        for k, G in enumerate((dR_dtheta, dR_dp)):
            # beta and sigma^2 as functions of R, differentiated directly
            dRinv = -Rinv @ G @ Rinv
            dbeta = ((one @ dRinv @ y) * (one @ Rinv @ one) - (one @ Rinv @ y) * (one @ dRinv @ one)) / (
                one @ Rinv @ one) ** 2
            dr = -dbeta * one
            dsigma2 = (2 * dr @ Rinv @ r + r @ dRinv @ r) / n
            dvalue = np.trace(Rinv @ G) + n * dsigma2 / sigma2
            if k == 0:
                grad[j] = dvalue * (-1.0 / e[j])  # theta = -ln e
            else:
                grad[d + j] = dvalue
    return value, grad


def main():
    rng = np.random.default_rng(20240531)
    lines = []
    cases = []
    for n, d in ((12, 2), (25, 3)):
        X = rng.random((n, d))
        y = np.sin(3 * X[:, 0]) + X[:, 1] ** 2 + (0.5 * X[:, 2] if d > 2 else 0)
        vs = [np.concatenate([np.full(d, 0.5), np.full(d, 1.95)]),
              np.concatenate([rng.uniform(0.05, 0.95, d), rng.uniform(1.9, 2.0, d)]),
              np.concatenate([rng.uniform(0.05, 0.95, d), rng.uniform(1.9, 2.0, d)])]
        cases.append((X, y, vs))
    lines.append(str(len(cases)))
    for X, y, vs in cases:
        n, d = X.shape
        lines.append(f"{n} {d} {len(vs)}")
        for i in range(n):
            lines.append(" ".join(f"{x:.17g}" for x in X[i]) + f" {y[i]:.17g}")
        for v in vs:
            value, grad = likelihood(X, y, v)
            lines.append(" ".join(f"{x:.17g}" for x in v))
            lines.append(f"{value:.17g} " + " ".join(f"{g:.17g}" for g in grad))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "kriging_likelihood_reference.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
