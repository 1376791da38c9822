#!/usr/bin/env bash
# Records reference logs of the window layer's probe programs from Wine, an implementation of
# the platform nobody here wrote: builds the same plain-Win32 sources with wineg++ and runs each
# under xvfb-run wine64. Run by hand only; the build and the tests never need Wine.
#
#   tools/wine-probes.sh            record into platform/winapi/tests/probes/expected/wine/
#
# Each reference log is compared with the expected log CI uses (expected/<probe>.log, notes
# starting with "#" left out) and the differences are printed. Where Wine and the layer's fixed
# rules disagree, the rules win: keep the expected log and add a "#" note saying what Wine did.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
probes=$root/platform/winapi/tests/probes
out_dir=$probes/expected/wine

packages=(wine64 wine64-tools libwine-dev xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "wine-probes: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian keeps the tools off the PATH under /usr/lib/wine (or as *-stable).
find_tool() {
  for candidate in "$1" "$1-stable" "/usr/lib/wine/$1"; do
    command -v "$candidate" >/dev/null 2>&1 && { command -v "$candidate"; return 0; }
  done
  echo "wine-probes: $1 not found" >&2
  exit 1
}
wineg=$(find_tool wineg++)
wine=$(find_tool wine64)

work=$(mktemp -d)
# wineserver may still be writing into the prefix when the script ends.
trap 'rm -rf "$work" 2>/dev/null || true' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$out_dir"
xvfb-run -a "$wine" wineboot --init >/dev/null 2>&1 || true
version=$("$wine" --version 2>/dev/null || echo "wine")

status=0
for src in "$probes"/*.cpp; do
  name=$(basename "$src" .cpp)
  # 16-bit wide literals, as the platform has them (the probes use no std::wstring), and the
  # platform C runtime for _beginthreadex.
  if ! "$wineg" -mconsole -mno-cygwin -fshort-wchar -DWINE_UNICODE_NATIVE -I"$probes" -o "$work/$name" "$src" -luser32 -lgdi32 -lcomctl32 \
      >"$work/$name.build" 2>&1; then
    echo "wine-probes: $name does not build with wineg++:" >&2
    cat "$work/$name.build" >&2
    status=1
    continue
  fi
  if ! timeout 120 xvfb-run -a "$wine" "$work/$name.exe.so" >"$work/$name.log" 2>"$work/$name.err"; then
    echo "wine-probes: $name failed under Wine:" >&2
    cat "$work/$name.err" >&2
    status=1
    continue
  fi
  tr -d '\r' <"$work/$name.log" >"$work/$name.clean"
  { echo "# recorded by tools/wine-probes.sh under $version"; cat "$work/$name.clean"; } >"$out_dir/$name.log"
  if diff -u <(grep -v '^#' "$probes/expected/$name.log") "$work/$name.clean" >"$work/$name.diff"; then
    echo "wine-probes: $name agrees"
  else
    echo "wine-probes: $name differs from expected/$name.log:"
    cat "$work/$name.diff"
  fi
done
exit $status
