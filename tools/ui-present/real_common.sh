# Sourced by the real-input tests, with the test's own arguments (the first is the presenter):
# `present`, a temporary folder `out` removed on exit together with every process the test
# started, `fail` and `until_true`. Set before sourcing:
#   log_filter  the lines of the presenter's log ("$out/log") that a failure leaves out (a
#               grep -v pattern); unset: the whole log; "-": none of it
#   tries       how many tenths of a second `until_true` waits at most unless told (200)
set -u
present=$1
out=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -f "$out/log" ] && [ "${log_filter:-}" != - ]; then
    if [ -n "${log_filter:-}" ]; then grep -v "$log_filter" "$out/log" >&2; else cat "$out/log" >&2; fi
  fi
  exit 1
}
# Waits up to $2 (else $tries) tenths of a second for a shell condition.
until_true() { for _ in $(seq "${2:-${tries:-200}}"); do eval "$1" && return 0; sleep 0.1; done; return 1; }
