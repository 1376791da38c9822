#!/usr/bin/env python3
"""Runs every program a user starts with --help and with an unknown option.

--help: exit 0, the usage on standard output, nothing else done (no file in the working folder,
the home folder, the temporary folder or the registry store). An unknown option: exit 2, the usage
on standard error, nothing written. Each run has no display, so a program that would open a
window instead of answering shows here too.
"""
import os
import subprocess
import sys
import tempfile

# The programs of build/bin that a user starts (tests, benchmarks, probes, fakes, stand-ins the
# tests build and the build's own generators are not among them).
PROGRAMS = [
    "Calvora", "Launchery", "Numaro", "Plenaro", "Remsetta", "Runvale", "Startiva",
    "cad1d-convert", "calvora-demo", "dispatcher", "dispatcher_client",
    "dispatcher_stand_in_solver", "eqgoal-demo", "explorer-export", "imgauge_example",
    "kelvane_rod", "motiqa-record", "orbitelle-picture", "panelor-monitor-demo", "pathora_host",
    "rom-solve", "rsm_demo", "rsm_study_demo", "stabivo-record", "standin-solver", "study-batch",
    "study_run_demo", "tabulon-export", "ui-host", "ui-present", "ui-snapshot",
]

# Exit codes for an unknown option that differ from 2, with the reason: the stand-in solver's
# exit status is the run's finish code to the core that starts it, where 2 means "diverged".
UNKNOWN_OPTION_EXIT = {"standin-solver": 7}

# Programs whose words and codes for a lone argument are fixed by the scripts that call them:
# the batch study starter takes a task file and at least one option, so any single argument is
# too few and answers its usage line on standard output with exit -1.
LONE_ARGUMENT_USAGE = {"Runvale": 255}

# Programs that a service host starts with words of its own: every command line but "--version"
# starts them, so only "--version" is asked for (exit 0, its text on standard output).
STARTED_BY_ANY_COMMAND_LINE = {"dispatcher"}


def written(root):
    """Files below root (folders the test made itself are not counted)."""
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return found


def run(bin_dir, program, argument):
    with tempfile.TemporaryDirectory(prefix="tw-usage-") as scratch:
        places = {name: os.path.join(scratch, name) for name in ("work", "home", "tmp", "registry")}
        for place in places.values():
            os.makedirs(place)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        env.update(HOME=places["home"], TMPDIR=places["tmp"], TARNWELL_REGISTRY_DIR=places["registry"],
                   XDG_CONFIG_HOME=os.path.join(places["home"], ".config"))
        try:
            done = subprocess.run([os.path.join(bin_dir, program), argument], cwd=places["work"], env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return None, b"", b"", ["(still running after 30 s)"]
        left = []
        for name, place in places.items():
            left += [f"{name}/{f}" for f in written(place)]
        return done.returncode, done.stdout, done.stderr, left


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    faults = []
    for program in PROGRAMS:
        if not os.path.exists(os.path.join(bin_dir, program)):
            faults.append(f"{program}: not built")
            continue
        if program in STARTED_BY_ANY_COMMAND_LINE:
            code, out, err, left = run(bin_dir, program, "--version")
            if code != 0 or b"version" not in out.lower() or left:
                faults.append(f"{program} --version: exit {code}, stdout {out[:200]!r}, written {left}")
            else:
                print(f"{program}: ok (--version only: any other command line starts it)")
            continue
        if program in LONE_ARGUMENT_USAGE:
            for argument in ("--help", "--no-such-option"):
                code, out, err, left = run(bin_dir, program, argument)
                if code != LONE_ARGUMENT_USAGE[program] or not out.lower().startswith(b"usage") or left:
                    faults.append(f"{program} {argument}: exit {code}, stdout {out[:200]!r}, written {left}")
            if not any(f.startswith(program + " ") for f in faults):
                print(f"{program}: ok")
            continue
        code, out, err, left = run(bin_dir, program, "--help")
        if code != 0 or b"usage" not in out.lower() or left:
            faults.append(f"{program} --help: exit {code}, usage on stdout {b'usage' in out.lower()}, "
                          f"written {left}, stderr {err[:200]!r}")
        elif out.lower().find(b"usage") > 200:
            faults.append(f"{program} --help: the usage is not at the top: {out[:200]!r}")
        code, out, err, left = run(bin_dir, program, "--no-such-option")
        if code != UNKNOWN_OPTION_EXIT.get(program, 2) or b"usage" not in err.lower() or left:
            faults.append(f"{program} --no-such-option: exit {code}, usage on stderr "
                          f"{b'usage' in err.lower()}, written {left}, stderr {err[:200]!r}")
        else:
            print(f"{program}: ok")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
