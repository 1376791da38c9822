#!/usr/bin/env python3
"""Iterates of the goal optimisation of p**3 = 2 by false position, written independently of the
study code: the residual is target - goal, the first trial is the upper end, the second the lower
end, then the false-position point of the last bracketing pair; a trial within the deviation ends
the search. Prints the trials as a JSON list."""
import json
import sys


def target(p):  # the study's target definition in display units (degrees C), then in kelvin
    return 20 + 1.5 * p - (p ** 3 - 2) + 273.15


def goal(p):  # the solved goal "Junction <RC>": ambient plus power times the stages' resistance
    return 293.15 + p * (0.4 + 1.1)


def main(low, high, deviation, max_iterations):
    trials = []
    x = high
    lo = hi = None
    first = None
    for n in range(max_iterations):
        trials.append(x)
        r = target(x) - goal(x)
        if abs(r) <= deviation or n + 1 >= max_iterations:
            break
        if n == 0:
            first = r
            if r < 0:
                lo = (x, r)
            else:
                hi = (x, r)
            x = low
            continue
        if n == 1 and (first > 0) == (r > 0):
            break
        if r < 0:
            lo = (x, r)
        elif r > 0:
            hi = (x, r)
        x = hi[0] - (hi[0] - lo[0]) / (hi[1] - lo[1]) * hi[1]
    print(json.dumps(trials))


if __name__ == "__main__":
    main(float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]))
