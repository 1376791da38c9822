#!/usr/bin/env python3
"""Writes the trial values of a false-position search for p**3 = 2 on [0.5, 2].

The search starts at the upper end, then the lower end; each later trial is the false-position
point of the latest trials on either side of the root. It stops when |target - f(x)| <= 1e-9 or
after 40 trials. One value per line, written with 17 significant digits.
"""

def main():
    lo, hi, target, deviation, max_iterations = 0.5, 2.0, 2.0, 1e-9, 40
    f = lambda p: p ** 3
    x = hi
    trials = []
    x_low = x_high = r_low = r_high = first = 0.0
    n = 0
    while True:
        trials.append(x)
        r = target - f(x)
        if abs(r) <= deviation or n + 1 >= max_iterations:
            break
        if n == 0:
            if r < 0:
                x_low, r_low = x, r
            else:
                x_high, r_high = x, r
            first = r
            x = lo
        else:
            if n == 1 and ((first > 0 and r > 0) or (first < 0 and r < 0)):
                break
            if r < 0:
                x_low, r_low = x, r
            elif r > 0 or n == 1:
                x_high, r_high = x, r
            x = x_high - (x_high - x_low) / (r_high - r_low) * r_high
        n += 1
    with open("regula_falsi_p3.txt", "w") as out:
        for t in trials:
            out.write("%.17g\n" % t)


if __name__ == "__main__":
    main()
