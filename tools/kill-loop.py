#!/usr/bin/env python3
"""Kills each writer of the system at random moments and checks what its saves leave.

For every writer: one full run makes the reference (the files it writes, with their contents
where a second full run writes the same bytes); then RUNS times the writer is started, killed
with SIGKILL (its whole process group) after a random delay within its usual run time, and
every file it writes is checked: absent, or whole (the reference's bytes, or a package that its
reader opens). After the loop one more full run must leave exactly the reference's files, and
the run's private temporary folder empty: nothing a killed save left survives the next save.

    tools/kill-loop.py [--runs N] [--only NAME,...] [--build DIR]

Prints a table (writer, runs, damaged files, leftovers) and exits 1 when any writer damaged a
file or left one behind.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(HERE)


def zip_whole(path):
    try:
        with zipfile.ZipFile(path) as z:
            return z.testzip() is None
    except Exception:
        return False


def workbook_whole(path):
    if not zip_whole(path):
        return False
    try:
        import openpyxl
        openpyxl.load_workbook(path)
        return True
    except ImportError:
        return True
    except Exception:
        return False


def report_whole(path):
    if not zip_whole(path):
        return False
    try:
        import docx
        docx.Document(path)
        return True
    except ImportError:
        return True
    except Exception:
        return False


def gif_whole(path):
    with open(path, "rb") as f:
        data = f.read()
    return len(data) > 13 and data[:6] in (b"GIF87a", b"GIF89a") and data.endswith(b";")


def json_whole(path):
    try:
        with open(path, encoding="utf-8") as f:
            json.load(f)
        return True
    except Exception:
        return False


def xml_whole(path):
    try:
        import xml.etree.ElementTree as ET
        ET.parse(path)
        return True
    except Exception:
        return False


def status_whole(path):
    import re
    with open(path, "rb") as f:
        data = f.read()
    return re.fullmatch(rb"index:\d+\r\nstatus:-?\d+\r\npareto:-?\d+\r\n", data) is not None


# Files below a writer's "rows" folders: a later run makes its rows there again, so a kill may
# find them in any state of that run; each must be whole, as its reader reads it.
ROW_CHECKS = {".sproj": json_whole, ".xml": xml_whole, ".info": status_whole}

PACKAGE_CHECKS = {".xlsx": workbook_whole, ".docx": report_whole, ".fmu": zip_whole, ".cad2yk": zip_whole,
                  ".zip": zip_whole, ".gif": gif_whole, ".json": json_whole}


class Writer:
    """name: the table's row; setup(folder) prepares inputs; command(folder) the run; logs: names
    (suffixes) of files a run adds on purpose each time (per-run logs), not counted as leftovers;
    rows: folders (relative) whose files every run writes again as it goes (checked whole, not
    against the reference's bytes)."""

    def __init__(self, name, command, setup=None, logs=(), seconds=None, rows=()):
        self.name, self.command, self.setup, self.logs, self.seconds = name, command, setup, logs, seconds
        self.rows = rows


def files_below(root):
    out = {}
    for folder, _, names in os.walk(root):
        for n in names:
            p = os.path.join(folder, n)
            if os.path.islink(p) or not os.path.isfile(p):
                out[os.path.relpath(p, root)] = None
                continue
            with open(p, "rb") as f:
                out[os.path.relpath(p, root)] = f.read()
    return out


def is_log(writer, rel):
    return any(rel.endswith(s) or os.path.basename(rel).startswith(s) for s in writer.logs)


def run_full(writer, folder, env):
    done = subprocess.run(writer.command(folder), cwd=folder, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0:
        raise RuntimeError(f"{writer.name}: a full run failed (exit {done.returncode}): "
                           f"{done.stderr.decode(errors='replace')[-400:]}")


def check_writer(writer, runs, bin_dir):
    base = tempfile.mkdtemp(prefix=f"tw-kill-{writer.name}-")
    try:
        folder, tmp = os.path.join(base, "out"), os.path.join(base, "tmp")
        os.makedirs(folder)
        os.makedirs(tmp)
        runtime = os.path.join(base, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, TMPDIR=tmp, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                   TARNWELL_REGISTRY_DIR=os.path.join(base, "registry"), TW_BIN=bin_dir)
        if writer.setup:
            writer.setup(folder, env)
        before = set(files_below(folder))
        start = time.monotonic()
        run_full(writer, folder, env)
        seconds = writer.seconds or max(time.monotonic() - start, 0.02)
        first = files_below(folder)
        run_full(writer, folder, env)
        second = files_below(folder)
        written = {rel for rel in second if rel not in before or first.get(rel) != second.get(rel)
                   or rel in first}
        written = {rel for rel in written if not is_log(writer, rel)}
        stable = {rel: second[rel] for rel in written if first.get(rel) == second.get(rel)}
        reference = {rel for rel in second if not is_log(writer, rel)}
        damaged, damage_notes = 0, []
        for _ in range(runs):
            proc = subprocess.Popen(writer.command(folder), cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(random.uniform(0, seconds * 1.1))
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait()
            # Children of the killed run in its group (solvers) end with it.
            time.sleep(0.01)
            now = files_below(folder)
            for rel in written:
                if rel not in now:
                    continue
                data = now[rel]
                ext = os.path.splitext(rel)[1].lower()
                check = PACKAGE_CHECKS.get(ext)
                path = os.path.join(folder, rel)
                in_rows = any(rel.startswith(r) for r in writer.rows)
                if data is None:
                    whole = False
                elif in_rows:
                    row_check = ROW_CHECKS.get(ext) or check
                    whole = row_check(path) if row_check else len(data) > 0 or len(second.get(rel) or b"") == 0
                elif rel in stable and ext not in PACKAGE_CHECKS:
                    whole = data == stable[rel]
                elif check:
                    whole = check(path)
                else:
                    whole = len(data) > 0 or len(second.get(rel) or b"") == 0
                if not whole:
                    damaged += 1
                    damage_notes.append(rel)
                    # Put the whole file back, so each run counts its own damage.
                    if second.get(rel) is not None:
                        with open(path, "wb") as f:
                            f.write(second[rel])
        run_full(writer, folder, env)
        after = files_below(folder)
        leftovers = sorted(rel for rel in after if rel not in reference and not is_log(writer, rel))
        leftovers += sorted("$TMPDIR/" + rel for rel in files_below(tmp))
        for folder_name, _, _ in os.walk(tmp):
            if folder_name != tmp:
                leftovers.append("$TMPDIR/" + os.path.relpath(folder_name, tmp) + "/")
        return damaged, sorted(set(damage_notes)), leftovers, seconds
    finally:
        shutil.rmtree(base, ignore_errors=True)


def writers():
    b = lambda name: os.path.join(os.environ["TW_BIN"], name)
    examples = os.path.join(TREE, "examples")

    def copy_study(study, document="heatsink"):
        def setup(folder, env):
            shutil.copytree(os.path.join(examples, "standin", document), os.path.join(folder, "doc"))
            shutil.copy(os.path.join(examples, "studies", study), os.path.join(folder, study))
        return setup

    def study_batch(study, *extra):
        return lambda f: [b("study-batch"), "run", "--document", os.path.join(f, "doc"), "--study",
                          os.path.join(f, study), "--max-solvers", "2", *extra]

    def scenarios(folder, env):
        copy_study("doe-3x3.qjps")(folder, env)
        subprocess.run(study_batch("doe-3x3.qjps", "--workbook", os.path.join(folder, "in.xlsx"))(folder), cwd=folder,
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        shutil.rmtree(os.path.join(folder, "doc"))
        os.remove(os.path.join(folder, "doe-3x3.qjps"))

    def options_record(folder, env):
        os.makedirs(os.path.join(folder, "heatsink"))
        shutil.copy(os.path.join(examples, "standin", "heatsink", "standin.json"),
                    os.path.join(folder, "heatsink", "heatsink.sproj"))

    return [
        Writer("kelvane", lambda f: [b("kelvane_rod"), os.path.join(f, "rod")], logs=(".log",)),
        Writer("cad-to-1d", lambda f: [b("cad1d-convert"), os.path.join(examples, "cad1d", "t_junction.json"),
                                       os.path.join(f, "t.cad2yk")], logs=(".log",)),
        Writer("workbook+report", lambda f: [b("tabulon-export"), os.path.join(f, "in.xlsx"), os.path.join(f, "out.xlsx"),
                                             os.path.join(f, "out.docx")], setup=scenarios),
        Writer("study-file", study_batch("doe-3x3.qjps", "--save"), setup=copy_study("doe-3x3.qjps"),
               logs=(".log", ".txt", ".cpt", ".brp", ".ndjson", "r_"), rows=("doc/heatsink/study/",)),
        Writer("fmu", study_batch("characterise-inlet.qjps", "--fmu", "inlet.fmu"),
               setup=copy_study("characterise-inlet.qjps", "heatsink-component"), logs=(".log", ".txt", ".cpt", ".brp", ".ndjson", "r_"),
               rows=("doc/heatsink/study/",)),
        Writer("options-record", lambda f: [b("stabivo-record"), os.path.join(f, "heatsink", "heatsink.cco"),
                                            "--interval", "5", "--iterations", "200"], setup=options_record),
        Writer("explorer-export", lambda f: [b("explorer-export"), os.path.join(f, "components.xlsx")]),
        Writer("explorer-text", lambda f: [b("explorer-export"), "--csv", os.path.join(f, "components.txt")]),
        Writer("recording", lambda f: [b("motiqa-record"), os.path.join(f, "heat-up.gif"), "2000", "10"]),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--only", default="")
    parser.add_argument("--build", default=os.path.join(TREE, "build"))
    args = parser.parse_args()
    os.environ["TW_BIN"] = os.path.join(os.path.abspath(args.build), "bin")
    only = set(filter(None, args.only.split(",")))
    bad = False
    print(f"{'writer':<18} {'runs':>5} {'run s':>7} {'damaged':>8} {'leftovers':>10}")
    for writer in writers():
        if only and writer.name not in only:
            continue
        try:
            damaged, notes, leftovers, seconds = check_writer(writer, args.runs, os.environ["TW_BIN"])
        except Exception as e:  # a writer that cannot run at all is a failure of its own
            print(f"{writer.name:<18} cannot run: {e}")
            bad = True
            continue
        print(f"{writer.name:<18} {args.runs:>5} {seconds:>7.2f} {damaged:>8} {len(leftovers):>10}"
              + (f"  damaged: {', '.join(notes[:6])}" if notes else "")
              + (f"  left: {', '.join(leftovers[:6])}" if leftovers else ""))
        bad = bad or damaged > 0 or bool(leftovers)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
