#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config git python3
  # the linker CMake picks when it is there (links take a fraction of the default's time)
  mold
  # libraries
  libboost-all-dev nlohmann-json3-dev libtbb-dev libzip-dev zlib1g-dev libpugixml-dev
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  fonts-dejavu-core fonts-dejavu-extra
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils zip unzip locales python3-jsonschema
  xvfb xauth xmlstarlet
  xdotool  # the programs on a display driven as a person drives them (mouse, keys, window lookup)
  tango-icon-theme  # public-domain pictures of the stand-in bitmap library
  # the batch job's workbook read back; the peer of the solver-run benchmarks
  python3-openpyxl python3-numpy parallel
  # the office writer's reports read back; the peers of its workbook benchmark
  python3-docx libxlsxwriter-dev python3-xlsxwriter
  # the dispatcher test that checks downloads go out with sendfile
  strace
  # the one-node cluster of the cluster queue's tests (tools/slurm-one-node.sh)
  slurmctld slurmd slurm-client munge
  # the peers of the dispatcher benchmark: a web server with curl, a relay
  nginx-light socat
  # the reduced-order engine's sparse solve; its circuit and stiff-integrator peers
  libeigen3-dev ngspice python3-scipy
  # the calculation queue: SHA-256 of copied results, raw socket tests, file type checks, copy peer;
  # libcrypto also decrypts the encrypted compact thermal models (MD5, RC4 from its legacy provider),
  # and the openssl program cross-checks that decryption in the tests
  libssl-dev openssl socat file rsync
  # the kriging peer of the numerics comparison (bench/numerics/compare_peers.py imports it)
  python3-sklearn
  units  # GNU units: the calculator's unit kinds are checked against it
  libopenblas0  # an optimised BLAS for the numpy peers, as users' installations have
  # the plot tests' stencil checked against, and benchmarked next to, compare -metric AE -fuzz
  imagemagick
  desktop-file-utils  # the CAD-host launcher's desktop entry checked with desktop-file-validate
  iproute2  # ss -ltn: the setup program's tests see the restarted dispatcher listen
  # the stand-in CAD host's geometry kernel (the visualization package ships a header every shape
  # header includes); admesh checks the adapter's welded meshes
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-visualization-dev admesh
  # GIF pictures of the save panels (the image writers offer no GIF encoder), checked with gifsicle
  libgif-dev gifsicle pngcheck
  # the 1D network export's graph dumps drawn and counted (dot, gc, ccomps)
  graphviz
  # the stand-in animation services' recording writers (AVI and its codecs, frame scaling)
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  ffmpeg  # ffprobe reads the recorded videos back in the animation tests
  # a spreadsheet and word-processing program opens the workbooks and reports that are written
  libreoffice-calc-nogui libreoffice-writer-nogui
)

# `tools/install-deps.sh clang` adds what the clang build needs (tools/clang-check.sh, fuzzing).
if [ "${1:-}" = clang ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The settings tree's tests check that number texts do not follow a German locale.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  command -v locale-gen >/dev/null || return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen && $sudo locale-gen >/dev/null || true
}

[ ${#missing[@]} -eq 0 ] && { ensure_test_locale; exit 0; }

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_test_locale
