#!/bin/bash
# Starts or stops a one-node cluster of the workload manager on this machine, for trying
# and testing the dispatcher's cluster queue. Needs root and the Debian packages slurmctld,
# slurmd, slurm-client and munge. The node is this host (short name, reached on 127.0.0.1,
# so the name need not resolve); all state, spool, pid and log files live in one folder
# (SLURM_ONE_NODE_DIR, default a folder under the system's temporary folder).
#
#   tools/slurm-one-node.sh start   # prints "export SLURM_CONF=..." for the tests
#   tools/slurm-one-node.sh stop
#   tools/slurm-one-node.sh logs    # the daemons' logs, for a start that failed
#
# A start first stops what an earlier start left in the same folder (by its pid files), takes
# free ports, and waits at most SLURM_ONE_NODE_TIMEOUT seconds (default 60) for the node to
# be idle. Exit codes: 0 started/stopped, 1 failed, 3 not root (nothing was tried).
set -euo pipefail

DIR=${SLURM_ONE_NODE_DIR:-${TMPDIR:-/tmp}/tarnwell-slurm-one-node}
# The authentication daemon serves the whole machine, and so may every one-node cluster running
# on it at once (two clones testing side by side): the clusters register here, and the last one
# to stop stops the daemon, when one of them started it.
SHARED=${SLURM_ONE_NODE_SHARED:-/run/tarnwell-one-node}
CONF=$DIR/slurm.conf
TIMEOUT=${SLURM_ONE_NODE_TIMEOUT:-60}

die() { echo "slurm-one-node: $*" >&2; exit 1; }

# True when the pid file names a process that runs.
pid_alive() {
  local pid
  pid=$(cat "$1" 2>/dev/null || true)
  [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null
}

stop_pid() {
  local f=$1 pid
  [ -f "$f" ] || return 0
  pid=$(cat "$f" 2>/dev/null || true)
  if pid_alive "$f"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$f"
}

# True when nothing listens on TCP port $1 (read from /proc, no extra tools needed).
port_free() {
  local hex
  hex=$(printf '%04X' "$1")
  ! awk -v h="$hex" '$4 == "0A" && substr($2, length($2) - 3) == h { found = 1 } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# Two free neighbouring ports from $1 on.
free_port_pair() {
  local p=$1
  while [ "$p" -lt 65000 ]; do
    if port_free "$p" && port_free $((p + 1)); then echo "$p"; return 0; fi
    p=$((p + 2))
  done
  return 1
}

munge_works() { command -v munge >/dev/null && munge -n 2>/dev/null | unmunge >/dev/null 2>&1; }

start_munge() {
  munge_works && return 0
  mkdir -p /run/munge /var/log/munge /var/lib/munge /etc/munge
  chown munge:munge /run/munge /var/log/munge /var/lib/munge
  chmod 755 /run/munge
  if [ ! -s /etc/munge/munge.key ]; then
    /usr/sbin/mungekey --create 2>/dev/null || dd if=/dev/urandom of=/etc/munge/munge.key bs=1024 count=1 status=none
  fi
  chown munge:munge /etc/munge/munge.key
  chmod 400 /etc/munge/munge.key
  # A socket or pid file left by a daemon that is gone would stop a new one.
  if ! pid_alive /run/munge/munged.pid; then
    rm -f /run/munge/munged.pid
    su -s /bin/sh munge -c "/usr/sbin/munged --force --pid-file=/run/munge/munged.pid" 9>&- ||
      die "munged did not start"
    touch "$SHARED/munged.ours"
  fi
  for _ in $(seq 50); do munge_works && return 0; sleep 0.1; done
  die "munge credentials do not work"
}

start() {
  [ "$(id -u)" = 0 ] || { echo "slurm-one-node: must run as root" >&2; exit 3; }
  for p in munged slurmctld slurmd sinfo; do
    command -v "$p" >/dev/null || [ -x "/usr/sbin/$p" ] || die "$p not found (apt-get install slurmctld slurmd slurm-client munge)"
  done
  mkdir -p "$DIR" "$SHARED"
  # Held until the node answers, so that a cluster stopping meanwhile sees this one as running
  # (the daemons started below do not inherit it: 9>&-).
  exec 9>"$SHARED/lock"
  flock 9
  stop_daemons
  # A clean state: jobs of an earlier cluster must not come back.
  rm -rf "$DIR"/state "$DIR"/spool "$DIR"/log
  mkdir -p "$DIR"/{state,spool,log}
  chmod 755 "$DIR"
  start_munge
  echo "$DIR" >"$SHARED/$(user_name)"

  # The controller must carry this host's short name; both daemons are reached on 127.0.0.1, so
  # the name need not resolve.
  local host cpus mem port
  host=$(hostname -s 2>/dev/null || hostname)
  [ -n "$host" ] || die "this host has no name"
  cpus=$(nproc)
  mem=$(awk '/MemTotal/ { print int($2 / 1024 / 2) }' /proc/meminfo)
  port=$(free_port_pair "${SLURM_ONE_NODE_PORT:-6817}") || die "no free ports"
  cat > "$CONF" <<CONF
ClusterName=tarnwell
MailProg=/bin/true
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$DIR/log/jobcomp.txt
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
SchedulerParameters=sched_interval=1
ReturnToService=2
MinJobAge=300
StateSaveLocation=$DIR/state
SlurmdSpoolDir=$DIR/spool
SlurmctldPidFile=$DIR/slurmctld.pid
SlurmdPidFile=$DIR/slurmd.pid
SlurmctldLogFile=$DIR/log/slurmctld.log
SlurmdLogFile=$DIR/log/slurmd.log
SlurmctldPort=$port
SlurmdPort=$((port + 1))
NodeName=$host NodeAddr=127.0.0.1 NodeHostname=$host CPUs=$cpus RealMemory=$mem State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$CONF
  /usr/sbin/slurmctld -f "$CONF" 9>&- || fail_start "slurmctld did not start"
  /usr/sbin/slurmd -f "$CONF" -N "$host" 9>&- || fail_start "slurmd did not start"
  local until=$((SECONDS + TIMEOUT))
  while [ "$SECONDS" -lt "$until" ]; do
    if timeout 10 sinfo --noheader --format=%t 2>/dev/null | grep -qx 'idle'; then
      echo "export SLURM_CONF=$CONF"
      return 0
    fi
    for d in slurmctld slurmd; do
      pid_alive "$DIR/$d.pid" || fail_start "$d ended"
    done
    sleep 0.25
  done
  fail_start "the node did not become idle within $TIMEOUT s"
}

fail_start() {
  echo "slurm-one-node: $*" >&2
  logs >&2
  stop_daemons
  exit 1
}

logs() {
  local f
  for f in "$DIR"/log/slurmctld.log "$DIR"/log/slurmd.log /var/log/munge/munged.log; do
    [ -f "$f" ] || continue
    echo "----- last lines of $f"
    tail -n 40 "$f"
  done
}

stop_daemons() {
  stop_pid "$DIR/slurmd.pid"
  stop_pid "$DIR/slurmctld.pid"
}

# This cluster's entry among the clusters that use the authentication daemon.
user_name() { echo "$(echo "$DIR" | md5sum | cut -c1-16).user"; }

# True when another registered cluster's controller still runs (entries of clusters that are
# gone are removed on the way).
others_running() {
  local entry dir found=1
  for entry in "$SHARED"/*.user; do
    [ -f "$entry" ] || continue
    dir=$(cat "$entry" 2>/dev/null || true)
    if pid_alive "$dir/slurmctld.pid"; then
      found=0
    else
      rm -f "$entry"
    fi
  done
  return $found
}

stop() {
  mkdir -p "$SHARED"
  exec 9>"$SHARED/lock"
  flock 9
  stop_daemons
  rm -f "$SHARED/$(user_name)"
  # An earlier version kept its mark beside the cluster's files.
  [ -f "$DIR/munged.ours" ] && mv -f "$DIR/munged.ours" "$SHARED/munged.ours"
  # The authentication daemon only when a cluster of this script started it and no other uses it.
  if [ -f "$SHARED/munged.ours" ] && ! others_running; then
    stop_pid /run/munge/munged.pid
    rm -f "$SHARED/munged.ours"
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  logs) logs ;;
  *) echo "usage: $0 start|stop|logs" >&2; exit 2 ;;
esac
