#!/bin/bash
# Starts or stops a one-node cluster of the workload manager on this machine, for trying
# and testing the dispatcher's cluster queue. Needs root and the Debian packages slurm-wlm
# and munge. The node is this host (short name); all state, spool, pid and log files live in
# one folder (SLURM_ONE_NODE_DIR, default a folder under the system's temporary folder).
#
#   tools/slurm-one-node.sh start   # prints "export SLURM_CONF=..." for the tests
#   tools/slurm-one-node.sh stop
set -euo pipefail

DIR=${SLURM_ONE_NODE_DIR:-${TMPDIR:-/tmp}/tarnwell-slurm-one-node}
CONF=$DIR/slurm.conf
HOST=$(hostname -s)

die() { echo "slurm-one-node: $*" >&2; exit 1; }

stop_pid() {
  local f=$1
  [ -f "$f" ] || return 0
  local pid
  pid=$(cat "$f")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$f"
}

start() {
  [ "$(id -u)" = 0 ] || die "must run as root"
  for p in munged slurmctld slurmd sinfo; do command -v "$p" >/dev/null || die "$p not found (apt-get install slurm-wlm munge)"; done
  mkdir -p "$DIR"/{state,spool,log}
  chmod 755 "$DIR"

  # The authentication daemon runs as its own user.
  if ! pgrep -u munge -x munged >/dev/null; then
    mkdir -p /run/munge /var/log/munge /var/lib/munge
    chown munge:munge /run/munge /var/log/munge /var/lib/munge
    chmod 755 /run/munge
    [ -f /etc/munge/munge.key ] || { /usr/sbin/mungekey --create 2>/dev/null || dd if=/dev/urandom of=/etc/munge/munge.key bs=1024 count=1 status=none; }
    chown munge:munge /etc/munge/munge.key
    chmod 400 /etc/munge/munge.key
    su -s /bin/sh munge -c "/usr/sbin/munged --pid-file=/run/munge/munged.pid" || die "munged did not start"
  fi

  local cpus mem
  cpus=$(nproc)
  mem=$(awk '/MemTotal/ { print int($2 / 1024 / 2) }' /proc/meminfo)
  cat > "$CONF" <<CONF
ClusterName=tarnwell
SlurmctldHost=$HOST
SlurmUser=root
AuthType=auth/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
ReturnToService=2
MinJobAge=300
StateSaveLocation=$DIR/state
SlurmdSpoolDir=$DIR/spool
SlurmctldPidFile=$DIR/slurmctld.pid
SlurmdPidFile=$DIR/slurmd.pid
SlurmctldLogFile=$DIR/log/slurmctld.log
SlurmdLogFile=$DIR/log/slurmd.log
SlurmctldPort=6817
SlurmdPort=6818
NodeName=$HOST CPUs=$cpus RealMemory=$mem State=UNKNOWN
PartitionName=main Nodes=$HOST Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$CONF
  /usr/sbin/slurmctld -f "$CONF" || die "slurmctld did not start (see $DIR/log/slurmctld.log)"
  /usr/sbin/slurmd -f "$CONF" || die "slurmd did not start (see $DIR/log/slurmd.log)"
  for _ in $(seq 100); do
    if sinfo --noheader --format=%t 2>/dev/null | grep -qx 'idle'; then
      echo "export SLURM_CONF=$CONF"
      return 0
    fi
    sleep 0.2
  done
  die "the node did not become idle (see $DIR/log)"
}

stop() {
  stop_pid "$DIR/slurmd.pid"
  stop_pid "$DIR/slurmctld.pid"
  stop_pid /run/munge/munged.pid
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
