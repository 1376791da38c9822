#!/usr/bin/env python3
"""orbitelle-picture's command line: --help and refused input write nothing; a picture is a PNG
of 800 by 800 pixels, drawn without a display whatever the environment names."""
import os
import struct
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
failures = []


def run(args, cwd, extra=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra or {})
    return subprocess.run([TOOL] + args, cwd=cwd, capture_output=True, text=True, timeout=60, env=env)


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")


with tempfile.TemporaryDirectory() as tmp:
    r = run(["--help"], tmp)
    check("--help", r.returncode == 0 and r.stdout.startswith("Usage: orbitelle-picture") and not r.stderr,
          repr((r.returncode, r.stdout, r.stderr)))
    for args, code, text in [
        (["--bogus"], 2, "unknown option --bogus"),
        ([], 2, "Usage: orbitelle-picture"),
        (["o.png", "0.5", "x"], 2, "Usage: orbitelle-picture"),
        (["o.png", "1"], 2, "eccentricity 1: must be a number from 0 to below 1"),
        (["o.png", "-0.2"], 2, "eccentricity -0.2: must be a number from 0 to below 1"),
        (["o.png", "abc"], 2, "eccentricity abc: must be a number from 0 to below 1"),
        (["o.png", "nan"], 2, "eccentricity nan"),
        (["no/such/folder/o.png"], 1, "cannot write no/such/folder/o.png"),
    ]:
        r = run(args, tmp)
        check(f"{args}", r.returncode == code and text in r.stderr and not r.stdout, repr((r.returncode, r.stdout, r.stderr)))
    check("refusals write nothing", os.listdir(tmp) == [], os.listdir(tmp))

    # A display named that is not there changes nothing: the picture is drawn off screen.
    r = run(["orbit.png", "0.3"], tmp, {"DISPLAY": ":987", "QT_QPA_PLATFORM": "xcb"})
    check("picture", r.returncode == 0 and "wrote orbit.png" in r.stdout, repr((r.returncode, r.stdout, r.stderr)))
    path = os.path.join(tmp, "orbit.png")
    if os.path.exists(path):
        with open(path, "rb") as f:
            head = f.read(24)
        check("png", head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (800, 800), repr(head))
    check("only the picture", sorted(os.listdir(tmp)) == ["orbit.png"], os.listdir(tmp))

for f in failures:
    print("FAIL", f)
print("orbitelle-picture command line:", "failed" if failures else "passed")
sys.exit(1 if failures else 0)
