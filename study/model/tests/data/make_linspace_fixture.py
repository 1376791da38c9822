#!/usr/bin/python3
"""Writes linspace_fixture.txt: numpy.linspace values of min/max/N cases as hex floats.

Each line: min max N, then the N values, all as float.hex(). The tests read the file
without numpy; run this script again only to change the cases.
"""
import os

import numpy

CASES = [
    (0.0, 1.0, 1),
    (0.0, 1.0, 2),
    (0.0, 1.0, 3),
    (0.0, 1.0, 4),
    (0.0, 1.0, 11),
    (-1.0, 1.0, 7),
    (0.1, 0.7, 13),
    (273.15, 373.15, 101),
    (-5e-3, 2.5e-2, 9),
    (1e-9, 3e-9, 5),
    (-1e6, 1e6, 33),
    (3.0, 3.0, 4),
    (10.0, -10.0, 6),
    (0.0, 2.0 / 3.0, 1000),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "linspace_fixture.txt"), "w") as out:
        out.write("# min max N values... (float.hex), made by make_linspace_fixture.py with numpy.linspace\n")
        for lo, hi, n in CASES:
            values = numpy.linspace(lo, hi, n)
            fields = [float(lo).hex(), float(hi).hex(), str(n)] + [float(v).hex() for v in values]
            out.write(" ".join(fields) + "\n")


if __name__ == "__main__":
    main()
