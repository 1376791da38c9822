#!/usr/bin/env python3
"""Each program that writes a file, on a read-only disk and on a full one: it fails (exit 1) and
gives the system's reason on standard error, beside its own message.

The disks are small memory file systems mounted in a mount namespace of the test's own (unshare),
so nothing outside the test sees them. Where the namespace or the mount is not allowed, the test
reports itself skipped (exit 77)."""
import os
import shlex
import subprocess
import sys
import tempfile

SKIP = 77
READ_ONLY = "Read-only file system"
FULL = "No space left on device"


def in_namespace(script, cwd, env):
    return subprocess.run(["unshare", "-m", "sh", "-c", script], cwd=cwd, env=env, capture_output=True,
                          text=True, timeout=120)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    source = os.path.abspath(sys.argv[2])
    faults = []
    with tempfile.TemporaryDirectory(prefix="tw-disk-") as scratch:
        ro, full = os.path.join(scratch, "ro"), os.path.join(scratch, "full")
        os.makedirs(ro)
        os.makedirs(full)
        # The read-only disk holds a registry folder, made before it is made read-only; the full
        # disk one too, made before it is filled.
        mounts = (f"mount -t tmpfs -o size=256k tmpfs {ro} && mkdir {ro}/reg {ro}/rod && "
                  f"mount -o remount,ro {ro} && "
                  f"mount -t tmpfs -o size=256k tmpfs {full} && mkdir {full}/reg {full}/rod && "
                  f"(dd if=/dev/zero of={full}/fill bs=4k >/dev/null 2>&1; true)")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=os.path.join(scratch, "home"), TMPDIR=scratch, TARNWELL_LOG_FILE=os.path.join(scratch, "log.txt"),
                   XDG_STATE_HOME=os.path.join(scratch, "state"), XDG_RUNTIME_DIR=scratch)
        probe = in_namespace(mounts + " && touch " + ro + "/x", scratch, env)
        if "Read-only" not in probe.stderr:
            print(f"skipped: no private mount namespace with small disks here ({probe.stderr.strip()[:200]})")
            return SKIP

        def cases(disk):
            return [
                ("cad1d-convert", [os.path.join(source, "examples/cad1d/t_junction.json"), f"{disk}/tee.cad2yk"], {}),
                ("explorer-export", ["--csv", f"{disk}/components.txt"], {}),
                ("explorer-export", [f"{disk}/components.xlsx"], {}),
                ("orbitelle-picture", [f"{disk}/orbit.png"], {}),
                ("stabivo-record", [f"{disk}/heatsink.cco"], {}),
                ("kelvane_rod", [f"{disk}/rod"], {}),
                ("Launchery", ["-RegServerPerUser"], {"TARNWELL_REGISTRY_DIR": f"{disk}/reg"}),
            ]

        for disk, reason in ((ro, READ_ONLY), (full, FULL)):
            for program, args, extra in cases(disk):
                if not os.path.exists(os.path.join(bin_dir, program)):
                    faults.append(f"{program}: not built")
                    continue
                line = " ".join(shlex.quote(a) for a in [os.path.join(bin_dir, program)] + args)
                run_env = dict(env, **extra)
                done = in_namespace(mounts + " && exec " + line, scratch, run_env)
                name = f"{program} {' '.join(args)}"
                if done.returncode != 1 or reason not in done.stderr:
                    faults.append(f"{name}: exit {done.returncode}, stderr {done.stderr.strip()[-300:]!r}")
                else:
                    print(f"{name}: ok ({done.stderr.strip().splitlines()[-1]})")

        # A library named without a folder that is a plain file of the working folder: the
        # loader's reason about that file, not a search that found nothing.
        with open(os.path.join(scratch, "notes.txt"), "w") as f:
            f.write("not a library\n")
        done = subprocess.run([os.path.join(bin_dir, "pathora_host"), "notes.txt"], cwd=scratch, env=env,
                              capture_output=True, text=True, timeout=30)
        if done.returncode != 1 or "No such file" in done.stderr or "notes.txt" not in done.stderr:
            faults.append(f"pathora_host notes.txt: exit {done.returncode}, stderr {done.stderr!r}")
        else:
            print(f"pathora_host notes.txt: ok ({done.stderr.strip()})")
    for fault in faults:
        print("FAIL", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
