#!/usr/bin/env python3
"""stabivo-record's command line: its usage, the values it refuses, and what it writes."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
failures = []
GOAL = "A1B2C3D4-0001-4000-8000-000000000001"


def run(args, cwd):
    return subprocess.run([TOOL] + args, cwd=cwd, capture_output=True, text=True, timeout=30,
                          env={k: v for k, v in os.environ.items() if k != "DISPLAY"})


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")


with tempfile.TemporaryDirectory() as tmp:
    r = run(["--help"], tmp)
    check("--help", r.returncode == 0 and r.stdout.startswith("Usage: stabivo-record") and not r.stderr,
          repr((r.returncode, r.stdout[:60], r.stderr)))
    check("--help writes nothing", os.listdir(tmp) == [], os.listdir(tmp))
    for args in (["--bogus"], ["f.cco", "--bogus"], []):
        r = run(args, tmp)
        check(f"{args}", r.returncode == 2 and "Usage: stabivo-record" in r.stderr and not r.stdout,
              repr((r.returncode, r.stdout, r.stderr)))

    # Each refused value: exit 2, the value and its range named, no record made.
    refused = [
        (["--level", "99"], "99", "0 to 7"),
        (["--level", "-1"], "-1", "0 to 7"),
        (["--level", "abc"], "abc", "0 to 7"),
        (["--level", "3x"], "3x", "0 to 7"),
        (["--wall-clock", "inf"], "inf", "greater than 0"),
        (["--wall-clock", "nan"], "nan", "greater than 0"),
        (["--wall-clock", "0"], "0", "greater than 0"),
        (["--wall-clock", "-5"], "-5", "greater than 0"),
        (["--phys-time", "-0.5"], "-0.5", "greater than 0"),
        (["--phys-time", "1e999"], "1e999", "greater than 0"),
        (["--interval", "0"], "0", "greater than 0"),
        (["--interval", "nan"], "nan", "greater than 0"),
        (["--iterations", "0"], "0", "1 to 2147483647"),
        (["--iterations", "2.5"], "2.5", "1 to 2147483647"),
        (["--iterations", "99999999999"], "99999999999", "1 to 2147483647"),
        (["--goal", GOAL, "-1"], "-1", "greater than 0"),
        (["--goal", GOAL, "inf"], "inf", "greater than 0"),
        # A goal is found by its GUID; a number is written in decimals, never read as hexadecimal.
        (["--goal", "bogus", "0.1"], "bogus", "is a GUID"),
        (["--goal", "G1", "0.1"], "G1", "is a GUID"),
        (["--wall-clock", "0x10"], "0x10", "greater than 0"),
        (["--phys-time", "0X1p3"], "0X1p3", "greater than 0"),
        (["--interval", "1.5x"], "1.5x", "greater than 0"),
        (["--wall-clock"], "--wall-clock", "greater than 0"),
    ]
    for args, value, allowed in refused:
        r = run(["f.cco"] + args, tmp)
        check(f"{args}", r.returncode == 2 and value in r.stderr and allowed in r.stderr,
              repr((r.returncode, r.stderr)))
        check(f"{args} writes nothing", not os.path.exists(os.path.join(tmp, "f.cco")), os.listdir(tmp))

    # A record that is written says so and reads back with the values given.
    r = run(["f.cco", "--level", "5", "--wall-clock", "7200", "--goal", GOAL, "0.01", "--iterations", "200"], tmp)
    check("write", r.returncode == 0 and "wrote f.cco" in r.stdout and "wall-clock limit 7200" in r.stdout
          and "level 5" in r.stdout and f"goal {GOAL}: criterion, spread 0.01" in r.stdout, repr((r.returncode, r.stdout, r.stderr)))
    r = run(["--show", "f.cco"], tmp)
    check("show", r.returncode == 0 and "iteration limit 200" in r.stdout, repr((r.returncode, r.stdout, r.stderr)))
    r = run(["--show", "missing.cco"], tmp)
    check("show missing", r.returncode == 1 and "missing.cco" in r.stderr, repr((r.returncode, r.stderr)))
    with open(os.path.join(tmp, "bad.cco"), "wb") as f:
        f.write(b"not a record")
    r = run(["--show", "bad.cco"], tmp)
    check("show damaged", r.returncode == 1 and "not a whole options record" in r.stderr, repr((r.returncode, r.stderr)))
    r = run(["no/such/folder/f.cco"], tmp)
    # The system's reason is given with the file.
    check("unwritable", r.returncode == 1 and "cannot write no/such/folder/f.cco: No such file or directory" in r.stderr,
          repr((r.returncode, r.stderr)))

for f in failures:
    print("FAIL", f)
print("stabivo-record command line:", "failed" if failures else "passed")
sys.exit(1 if failures else 0)
