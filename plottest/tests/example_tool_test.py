#!/usr/bin/env python3
"""imgauge_example's command line: --help and refused input write nothing; a folder without the
example's configuration is refused; a run draws the images and runs the tests, saying so."""
import os
import shutil
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
EXAMPLE = os.path.abspath(sys.argv[2])
failures = []


def run(args, cwd, extra=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(extra or {})
    return subprocess.run([TOOL] + args, cwd=cwd, capture_output=True, text=True, timeout=120, env=env)


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")


with tempfile.TemporaryDirectory() as tmp:
    os.mkdir(os.path.join(tmp, "empty"))
    r = run(["--help"], tmp)
    check("--help", r.returncode == 0 and r.stdout.startswith("Usage: imgauge_example") and not r.stderr,
          repr((r.returncode, r.stdout, r.stderr)))
    for args, code, text in [
        (["--bogus"], 2, "unknown option --bogus"),
        ([], 2, "Usage: imgauge_example"),
        (["a", "b"], 2, "one folder only"),
        (["missing"], 1, "missing is not a folder"),
        (["empty"], 1, "empty holds no znq_post_config.txt"),
    ]:
        r = run(args, tmp)
        check(f"{args}", r.returncode == code and text in r.stderr and not r.stdout, repr((r.returncode, r.stdout, r.stderr)))
    check("refusals write nothing", sorted(os.listdir(tmp)) == ["empty"] and os.listdir(os.path.join(tmp, "empty")) == [],
          os.listdir(tmp))

    demo = os.path.join(tmp, "demo")
    shutil.copytree(EXAMPLE, demo)
    log = os.path.join(tmp, "tarnwell.log")
    r = run(["demo", "--run"], tmp, {"TARNWELL_LOG_FILE": log, "QT_QPA_PLATFORM": "offscreen"})
    check("run", r.returncode == 0 and "wrote curve.png and bars.png into demo" in r.stdout
          and "ran the plot tests of demo (" in r.stdout, repr((r.returncode, r.stdout, r.stderr)))
    for name in ("curve.png", "bars.png", "refs/curve.png", "refs/bars.png"):
        check(name, os.path.isfile(os.path.join(demo, name)), os.listdir(demo))
    text = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
    check("summary", "Was launched" in text, text[-300:])

for f in failures:
    print("FAIL", f)
print("imgauge_example command line:", "failed" if failures else "passed")
sys.exit(1 if failures else 0)
