#!/usr/bin/env python3
"""Regenerates tests/data/lp_glpsol_verdicts.txt: the verdict of glpsol (Debian package glpk-utils)
on every program of tests/data/lp_programs.txt.

Usage: python3 lp_glpsol_verdicts.py [programs-file] [verdicts-file]
       python3 lp_glpsol_verdicts.py --random COUNT SEED   (prints COUNT random programs for the table)
Each output line: NAME VERDICT [OBJECTIVE], VERDICT one of optimal, infeasible, unbounded.
A lower bound of -1e10 means "none", which the linear programs of the numerics read as x >= 0,
so it is passed to glpsol as 0; an upper bound of 1e10 means "none".
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")


def read_programs(path):
    programs, current = [], None
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            key = words[0]
            if key == "program":
                current = {"name": words[1], "sense": words[2], "rows": []}
            elif key in ("objective", "lower", "upper"):
                current[key] = [float(w) for w in words[1:]]
            elif key == "row":
                current["rows"].append((words[1], float(words[2]), [float(w) for w in words[3:]]))
            elif key == "end":
                programs.append(current)
                current = None
    return programs


def term_list(coefficients):
    return " ".join("%+.17g x%d" % (c, j) for j, c in enumerate(coefficients))


def lp_text(p):
    n = len(p["objective"])
    lines = ["Maximize" if p["sense"] == "max" else "Minimize", " obj: " + term_list(p["objective"]),
             "Subject To"]
    for i, (kind, rhs, a) in enumerate(p["rows"]):
        lines.append(" r%d: %s %s %.17g" % (i, term_list(a), ">=" if kind == "ge" else "<=", rhs))
    if not p["rows"]:
        lines.append(" r_none: %s >= -1" % term_list([0.0] * n))
    lines.append("Bounds")
    for j in range(n):
        lo = p["lower"][j]
        lo = 0.0 if lo == -1e10 else lo
        up = p["upper"][j]
        if up == 1e10:
            lines.append(" x%d >= %.17g" % (j, lo))
        else:
            lines.append(" %.17g <= x%d <= %.17g" % (lo, j, up))
    lines.append("End")
    return "\n".join(lines) + "\n"


def verdict(p):
    with tempfile.TemporaryDirectory() as folder:
        lp = os.path.join(folder, "p.lp")
        out = os.path.join(folder, "p.out")
        with open(lp, "w") as f:
            f.write(lp_text(p))
        subprocess.run(["glpsol", "--lp", lp, "--nopresol", "-o", out], check=True,
                       stdout=subprocess.DEVNULL)
        text = open(out).read()
    status = re.search(r"^Status:\s+(.*)$", text, re.M).group(1)
    if "OPTIMAL" in status:
        objective = float(re.search(r"^Objective:\s+obj = (\S+)", text, re.M).group(1))
        return "optimal %.12g" % objective
    if "INFEASIBLE" in status or "EMPTY" in status:
        return "infeasible"
    if "UNBOUNDED" in status:
        return "unbounded"
    raise RuntimeError("%s: unexpected status %s" % (p["name"], status))


def random_programs(count, seed):
    """Small programs with integer data: many are degenerate, some infeasible or unbounded."""
    import random
    rng = random.Random(seed)
    out = []
    for k in range(count):
        n = rng.randint(2, 5)
        m = rng.randint(1, 5)
        sense = rng.choice(["max", "min"])
        objective = [rng.randint(-3, 3) for _ in range(n)]
        lower = [rng.choice([0, 0, -1e10, -2, 1]) for _ in range(n)]
        upper = [rng.choice([1e10, 3, 4, 6]) for _ in range(n)]
        out.append("program random_%02d %s" % (k, sense))
        out.append("objective " + " ".join("%g" % c for c in objective))
        out.append("lower " + " ".join("%g" % v for v in lower))
        out.append("upper " + " ".join("%g" % v for v in upper))
        for _ in range(m):
            row = [rng.randint(-3, 3) for _ in range(n)]
            out.append("row %s %d %s" % (rng.choice(["le", "ge"]), rng.randint(-2, 8),
                                           " ".join("%d" % a for a in row)))
        out.append("end")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--random":
        sys.stdout.write(random_programs(int(sys.argv[2]), int(sys.argv[3])))
        return
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(DATA, "lp_programs.txt")
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(DATA, "lp_glpsol_verdicts.txt")
    lines = ["# Verdicts of glpsol --nopresol on lp_programs.txt (made by reference/lp_glpsol_verdicts.py)."]
    for p in read_programs(source):
        lines.append("%s %s" % (p["name"], verdict(p)))
    with open(target, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
