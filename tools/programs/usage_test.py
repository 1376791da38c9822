#!/usr/bin/env python3
"""Runs every program a user starts with --help, with an unknown option and with a missing input.

The programs are the headings of the README's "## Programs" section; every other program of the
bin folder must be one that no user starts (tests, replay drivers, probes, fakes, build tools),
else the test fails, so that a new program gets its entry.

--help: exit 0, the usage on standard output, nothing else done (no file in the working folder,
the home folder, the temporary folder or the registry store). An unknown option: exit 2, the usage
on standard error, nothing written. A missing input: a non-zero exit with a line on standard
error, never an abort. Where a program's words and codes are fixed otherwise, that answer is the
one asserted (the batch study starter, the CAD-host launcher, the setup program, the viewer, the calculator, the stand-in
solver). Each run has no display, so a program that would open a window instead shows here too.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

# Programs of the bin folder that no user starts: name patterns, and names.
NOT_STARTED_BY_USERS_PATTERNS = [r".*_tests?$", r".*_replay$", r"^winapi_probe_.*", r".*_fake_product$", r".*_bench$"]
NOT_STARTED_BY_USERS = {
    # Build tools: the build runs them to write a file; each still answers --help (below).
    "launchery_tlbgen", "widgora_tlbgen", "respack", "picture-gen",
    # Programs the tests start as the other side of what they test.
    "platform_registry_test_writer", "xproc_test_server", "units_plugin_probe", "qj_monitor",
    "vantor", "vantor_partial", "vantor_scripted",
}
BUILD_TOOLS = ["launchery_tlbgen", "widgora_tlbgen", "respack", "picture-gen"]

RUNVALE_USAGE = ("usage: Runvale.exe <taskfile> -action (start, stop, erase_all_designs) [-io <path to io folder>] "
                 "[-wait]\n")
REMSETTA_NO_DISPLAY = "Remsetta: there is no display to show the setup dialog on"

# Exit codes for an unknown option that differ from 2, with the reason: the stand-in solver's
# exit status is the run's finish code to the core that starts it, where 2 means "diverged".
UNKNOWN_OPTION_EXIT = {"standin-solver": 7}

# Programs that a service host starts with words of its own: every command line but "--version"
# starts them, so only "--version" is asked for (exit 0, its text on standard output).
STARTED_BY_ANY_COMMAND_LINE = {"dispatcher"}


def readme_programs(source):
    """The `### \\`name\\`` headings of the README's "## Programs" section."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start = text.index("\n## Programs\n")
    end = text.find("\n## ", start + 1)
    section = text[start:end if end >= 0 else len(text)]
    return re.findall(r"^### `([^`]+)`", section, re.M)


def not_started_by_users(name):
    return name in NOT_STARTED_BY_USERS or any(re.match(p, name) for p in NOT_STARTED_BY_USERS_PATTERNS)


def written(root):
    """Files below root (folders the test made itself are not counted)."""
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return found


class Scratch:
    """A private working, home, temporary and registry folder, and an environment without a display."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory(prefix="tw-usage-")
        self.places = {name: os.path.join(self.dir.name, name) for name in ("work", "home", "tmp", "registry")}
        for place in self.places.values():
            os.makedirs(place)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        self.env.update(HOME=self.places["home"], TMPDIR=self.places["tmp"], TARNWELL_REGISTRY_DIR=self.places["registry"],
                        XDG_CONFIG_HOME=os.path.join(self.places["home"], ".config"),
                        XDG_RUNTIME_DIR=self.places["tmp"], TARNWELL_LOG_FILE=os.path.join(self.places["tmp"], "log.txt"))

    def left(self):
        found = []
        for name, place in self.places.items():
            found += [f"{name}/{f}" for f in written(place) if f != "log.txt"]
        return found

    def close(self):
        self.dir.cleanup()


def run(bin_dir, program, args, extra_env=None, timeout=60):
    scratch = Scratch()
    try:
        env = dict(scratch.env, **(extra_env or {}))
        try:
            done = subprocess.run([os.path.join(bin_dir, program)] + args, cwd=scratch.places["work"], env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, b"", b"", ["(still running after %d s)" % timeout]
        return done.returncode, done.stdout, done.stderr, scratch.left()
    finally:
        scratch.close()


def keeps_running(bin_dir, program, args, said, extra_env):
    """Starts the program and waits until standard error holds `said`; then it must still run.
    Returns a fault or None."""
    scratch = Scratch()
    try:
        env = dict(scratch.env, **extra_env)
        err_path = os.path.join(scratch.dir.name, "err.txt")
        with open(err_path, "wb") as err:
            child = subprocess.Popen([os.path.join(bin_dir, program)] + args, cwd=scratch.places["work"], env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        deadline = time.monotonic() + 30
        text = b""
        while time.monotonic() < deadline and said not in text and child.poll() is None:
            time.sleep(0.05)
            with open(err_path, "rb") as f:
                text = f.read()
        fault = None
        if said not in text:
            fault = f"{program} {' '.join(args)}: did not say {said!r} (exit {child.poll()}): {text[-300:]!r}"
        elif child.poll() is not None:
            fault = f"{program} {' '.join(args)}: ended ({child.returncode}) instead of running on: {text[-300:]!r}"
        if child.poll() is None:
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(timeout=20)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
                fault = fault or f"{program}: did not end on SIGTERM"
        return fault
    finally:
        scratch.close()


def missing_input_cases(bin_dir):
    """For each program: the arguments (and environment) of a run whose input is missing."""
    solver = os.path.join(bin_dir, "standin-solver")
    return {
        "Calvora": ([], {}),
        "Launchery": (["-RegServerPerUser"], {"TARNWELL_REGISTRY_DIR": "/dev/null/registry"}),
        "Startiva": ([], {"TARNWELL_REGISTRY_DIR": "/dev/null/registry"}),
        "cad1d-convert": (["missing.json", "out.cad2yk"], {}),
        "calvora-demo": (["missing-document", "work"], {}),
        "dispatcher": ([], {"PathForStandAloneResults": "/nonexistent/results", "PortForStandAloneSolver": "0"}),
        "dispatcher_client": (["--port", "1", "info"], {}),
        "dispatcher_stand_in_solver": (["/host:127.0.0.1", "/port:1", "/seconds:0"], {}),
        "eqgoal-demo": (["missing-example"], {}),
        "explorer-export": (["--csv", "missing-folder/components.txt"], {}),
        "imgauge_example": (["missing-folder"], {}),
        "kelvane_rod": (["out", "missing.json"], {}),
        "motiqa-record": (["missing-folder/heat.gif", "100", "10"], {}),
        "orbitelle-picture": (["missing-folder/orbit.png"], {}),
        "panelor-monitor-demo": (["--doc", "missing-document", "--picture", "monitor.png"], {}),
        "pathora_host": (["missing.so"], {}),
        "rom-solve": (["missing-folder"], {}),
        "rsm_demo": (["missing-folder/surface.dat"], {}),
        "rsm_study_demo": (["missing-example", solver, "work", "viewer", "out.fmu", "--no-viewer"], {}),
        "stabivo-record": (["--show", "missing.cco"], {}),
        "study-batch": (["run", "--document", "missing-document", "--study", "missing.qjps"], {}),
        "study_run_demo": (["missing-example", solver, "work", "model.dat"], {}),
        "tabulon-export": (["missing.xlsx", "out.xlsx", "out.docx"], {}),
        "ui-host": (["--headless", "--script", "missing.script"], {}),
        "ui-present": (["--scenario", "no-such-scenario"], {}),
        "ui-snapshot": (["--scenario", "no-such-scenario", "--out", "snap"], {}),
    }


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    source = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.dirname(os.path.dirname(
        os.path.dirname(os.path.abspath(__file__))))
    faults = []
    programs = readme_programs(source)
    if len(programs) < 20:
        faults.append(f"the README's \"## Programs\" section names only {programs}")

    # Every program of the bin folder is a user's, with its entry, or one no user starts.
    for name in sorted(os.listdir(bin_dir)):
        path = os.path.join(bin_dir, name)
        if not os.path.isfile(path) or not os.access(path, os.X_OK) or ".so" in name or name.endswith(".tlb"):
            continue
        if name not in programs and not not_started_by_users(name):
            faults.append(f"{name}: in the bin folder, but neither in the README's \"## Programs\" nor among the "
                          "programs no user starts")

    for program in programs:
        if not os.path.exists(os.path.join(bin_dir, program)):
            faults.append(f"{program}: not built")
            continue
        if program in STARTED_BY_ANY_COMMAND_LINE:
            # Every command line but "--version" starts it: only that is asked for.
            code, out, err, left = run(bin_dir, program, ["--version"])
            if code != 0 or b"version" not in out.lower() or left:
                faults.append(f"{program} --version: exit {code}, stdout {out[:200]!r}, written {left}")
        for argument in (() if program in STARTED_BY_ANY_COMMAND_LINE else ("--help", "--no-such-option")):
            code, out, err, left = run(bin_dir, program, [argument])
            what = f"{program} {argument}: exit {code}, stdout {out[:200]!r}, stderr {err[:200]!r}, written {left}"
            if program == "Runvale":
                # Every argument it does not know is skipped: one alone is too few arguments.
                ok = code == 255 and out.decode().startswith(RUNVALE_USAGE) and not err and not left
            elif program == "Remsetta":
                # Any command line but a port and a folder opens the dialog: here, without a
                # display, one line says so.
                ok = (code == 1 and not out and err.decode().startswith(REMSETTA_NO_DISPLAY)
                      and err.decode().count("\n") == 1 and not left)
            elif program == "Startiva" and argument != "--help":
                # Its first argument is a second CAD host's program, whatever it looks like: an
                # unknown word runs it as a run without one does. A run that works says nothing;
                # one that fails says why on standard error.
                ok = (code == 0 and not out and not err) or (code == 1 and not out and err.startswith(b"Startiva: "))
            elif argument == "--help":
                ok = code == 0 and b"usage" in out.lower() and out.lower().find(b"usage") <= 200 and not left
            else:
                ok = code == UNKNOWN_OPTION_EXIT.get(program, 2) and b"usage" in err.lower() and not left
            if not ok:
                faults.append(what)

        # A missing input: said, never an abort; the fixed answers where there are some.
        if program == "Plenaro":
            # The failure is reported in its window, and it runs on.
            fault = keeps_running(bin_dir, program, ["3D", "missing.dat"], b"Plenaro: ", {"QT_QPA_PLATFORM": "offscreen"})
            if fault:
                faults.append(fault)
            continue
        if program == "Numaro":
            # No file is taken from its command line: it runs on an empty sheet.
            fault = keeps_running(bin_dir, program, ["missing.qjc"], b"is not opened",
                                  {"QT_QPA_PLATFORM": "offscreen", "TARNWELL_HEADLESS": "1"})
            if fault:
                faults.append(fault)
            continue
        if program == "Runvale":
            # An argument it does not know is skipped without a word, before the file is read.
            code, out, err, _ = run(bin_dir, program, ["missing.xml", "-bogus", "-wait"])
            if code != 1 or out.decode() != "reading task file:missing.xml\ncan't open file\n" or err:
                faults.append(f"Runvale missing.xml -bogus -wait: exit {code}, stdout {out!r}, stderr {err!r}")
            continue
        if program == "Remsetta":
            # Command-line mode shows nothing: the refusal is one line, and no dialog is asked for.
            code, out, err, left = run(bin_dir, program, ["30951", "missing-folder"])
            if code != 1 or out or b"does not exist" not in err or b"display" in err or left:
                faults.append(f"Remsetta 30951 missing-folder: exit {code}, stdout {out!r}, stderr {err!r}, {left}")
            continue
        if program == "standin-solver":
            code, out, err, _ = run(bin_dir, program, ["--config", "missing.xmlconfig"])
            if code != 7 or b"missing.xmlconfig" not in err or b"No such file or directory" not in err:
                faults.append(f"standin-solver --config missing.xmlconfig: exit {code}, stderr {err!r}")
            continue
        cases = missing_input_cases(bin_dir)
        if program not in cases:
            faults.append(f"{program}: no missing-input case")
            continue
        args, extra = cases[program]
        code, out, err, _ = run(bin_dir, program, args, extra)
        if code is None or code == 0 or code in (134, -6) or code < 0 or not err.strip():
            faults.append(f"{program} {' '.join(args)}: exit {code}, stderr {err[-300:]!r}")

    # Remsetta's own addition answers --help as every program does.
    if os.path.exists(os.path.join(bin_dir, "Remsetta")):
        code, out, err, left = run(bin_dir, "Remsetta", ["--install-service", "--help"])
        if code != 0 or not out.startswith(b"usage: Remsetta --install-service") or err or left:
            faults.append(f"Remsetta --install-service --help: exit {code}, stdout {out[:200]!r}, stderr {err[:200]!r}")

    # The build's own tools: --help is never taken for the file to write.
    for tool in BUILD_TOOLS:
        if not os.path.exists(os.path.join(bin_dir, tool)):
            continue
        code, out, err, left = run(bin_dir, tool, ["--help"])
        if code not in (0, 2) or left:
            faults.append(f"{tool} --help: exit {code}, written {left}, stderr {err[:200]!r}")

    for fault in faults:
        print("FAIL", fault)
    print(f"{len(programs)} programs:", "failed" if faults else "passed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
