#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine (run as root, or with sudo available).
#   ./setup.sh run    install what is needed, build the program and start it with the
#                     local demo server (see tools/fakeserver/demo/demo-server.sh)
#   ./setup.sh test   install what is needed, build every test and fuzz target under the sanitizers
#                     (one clang build) and run them (those labelled "xserver" on a virtual X
#                     display), then run the tests labelled "slow", if any, in an optimised build
#   ./setup.sh bench  install what is needed, build the benchmarks (Release) and run the
#                     comparison with LibreOffice and Gnumeric (bench/spreadsheet_compare)
# All are idempotent: packages already installed are left alone.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# Every Debian package the project builds with, runs with or tests with.
PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git
  clang libclang-rt-14-dev lld
  # stack
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev qt6-translations-l10n qt6-image-formats-plugins
  libxml2-dev zlib1g-dev libjpeg-dev libpcre2-dev libssl-dev
  libcurl4-openssl-dev libzip-dev libqpdf-dev
  # pictures in the metafile formats: EMF to SVG, WMF to SVG, SVG drawn as vectors
  qt6-svg-dev libemf2svg-dev libwmf-dev
  # the system's proxy configuration and its configuration scripts (PAC)
  libproxy-dev libproxy1-plugin-webkit
  # the reading directions of a line (the Unicode bidi algorithm)
  libicu-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libxlsxwriter-dev
  xvfb xauth xclip openssl libxml2-utils python3 python3-openpyxl python3-xlsxwriter python3-numpy tinyproxy apache2 apache2-utils
  libreoffice-calc-nogui gnumeric qpdf poppler-utils python3-uno
  xdotool imagemagick
  # the French locale some end-to-end flows run the program under
  locales
  # fonts
  fonts-liberation2 fonts-crosextra-carlito fonts-dejavu-core
  # the desktop's "open" of exported documents and questionnaires: the
  # launcher, the MIME database, the desktop entries' cache, and the type of
  # a file by its name where no desktop environment runs (xdg-mime's generic mode)
  xdg-utils shared-mime-info desktop-file-utils libfile-mimeinfo-perl
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    # The tests start their own private web server and proxy; keep the
    # packages' system services from starting while they install.
    local policy=/usr/sbin/policy-rc.d added=
    if [ ! -e "$policy" ]; then
      printf '#!/bin/sh\nexit 101\n' | as_root tee "$policy" >/dev/null && as_root chmod +x "$policy" && added=1
    fi
    local rc=0
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" || rc=$?
    if [ -n "$added" ]; then as_root rm -f "$policy"; fi
    return $rc
  fi
}

# The locales the end-to-end flows run the program under, beside C.UTF-8.
install_locales() {
  local l
  for l in fr_FR; do
    locale -a 2>/dev/null | grep -qix "$l.utf-\?8" || as_root localedef -i "$l" -f UTF-8 "$l.UTF-8"
  done
}

jobs() { nproc 2>/dev/null || echo 2; }

# Wall and CPU time of each stage of a command, printed as the stage ends, so
# that a slow run tells where its time went. The CPU is that of the processes
# the shell waited for (`times`, read in this shell, not in a subshell).
stage_cpu() { # sets STAGE_USER and STAGE_SYS (seconds) of the waited children
  local f="${TMPDIR:-/tmp}/hx-stage-times.$$"
  times >"$f"
  read -r STAGE_USER STAGE_SYS < <(awk 'NR == 2 {
      split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.0f %.0f\n", u[1] * 60 + u[2], s[1] * 60 + s[2] }' "$f")
  rm -f "$f"
}
stage_start() { STAGE_T0=$SECONDS; stage_cpu; STAGE_U0=$STAGE_USER; STAGE_S0=$STAGE_SYS; }
stage_done() { # stage_done <name>
  stage_cpu
  printf '== %s: %d s, CPU %d s user + %d s system\n' "$1" $((SECONDS - STAGE_T0)) \
    $((STAGE_USER - STAGE_U0)) $((STAGE_SYS - STAGE_S0))
  stage_start
}

# The end-to-end flows run side by side, each with its own X server, demo
# server and program under the sanitizers, and at times LibreOffice: about
# 1 GiB at its peak, a third of a core on average. Two per core (on two
# cores, four side by side took half the time of two, the cores still half
# idle), at most 4 (more gains little: three walks of several minutes make
# most of the time), and no more than one per 1.5 GiB of available memory.
e2e_jobs() {
  local n mem
  n=$(( $(jobs) * 2 ))
  [ "$n" -le 4 ] || n=4
  mem=$(awk '/^MemAvailable:/ {print int($2 / 1536 / 1024)}' /proc/meminfo 2>/dev/null || echo 1)
  [ "$n" -le "${mem:-1}" ] || n=${mem:-1}
  [ "$n" -ge 1 ] || n=1
  echo "$n"
}

# build [--target <t>] <dir> <cmake args...>: the whole tree, or only <t>.
build() {
  local target=()
  if [ "$1" = --target ]; then target=(--target "$2"); shift 2; fi
  local dir=$1; shift
  # Let ccache share objects between clones of the tree in other folders.
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)" "${target[@]}"
}

# The sanitized test build is a clang one so that the fuzz targets link
# against the very libraries the tests use, instead of a second instrumented
# build of them; lld links its many test executables several times faster.
build_clang() { # build_clang [--target <t>] <dir> <cmake args...>
  local target=()
  if [ "$1" = --target ]; then target=(--target "$2"); shift 2; fi
  local dir=$1; shift
  # A dir configured earlier with another compiler starts over.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  build "${target[@]}" "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld "$@"
}

case "${1:-}" in
  run)
    install_packages
    build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHX_BUILD_TESTS=OFF
    exe="$ROOT/build/release/src/program/hxclient"
    # The local demo: a fake HXServer with the demo data on 127.0.0.1, and the
    # profile "Démo locale / Local demo (127.0.0.1)" pointing at it; the
    # server stops when the program exits.
    source "$ROOT/tools/fakeserver/demo/demo-server.sh"
    demo_server_start "$ROOT/build/release"
    trap demo_server_stop EXIT
    demo_profile_write "$ROOT/build/release"
    # Questionnaires handed to the desktop open in the program's viewer.
    source "$ROOT/tools/desktop/desktop-entry.sh"
    desktop_entry_register "$exe" || echo "The desktop entry of the program could not be written." >&2
    echo "Demo server on 127.0.0.1:$DEMO_SERVER_PORT, profile \"$HX_DEMO_PROFILE\" (logins: ${HX_DEMO_LOGINS[*]})"
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then xvfb-run -a "$exe"; else "$exe"; fi
    ;;
  test)
    install_packages
    install_locales
    stage_start
    build_clang "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DHX_SANITIZE=ON -DHX_BUILD_TESTS=ON -DHX_BUILD_FUZZ=ON \
      -DHX_PCH=ON -DHX_UNITY_TESTS=ON -DHX_UNITY_LIBS=ON
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export QT_QPA_PLATFORM=offscreen
    # The tests labelled "slow" take minutes under the sanitizers: they run
    # below in an optimised build instead. Those labelled "xserver" need a
    # real X display: they run next, on a virtual one they share, one at a
    # time; then the end-to-end flows (also "xserver"), side by side, each on
    # a virtual display it starts itself.
    # A test executable runs all its cases in one process, and many wait on
    # their fake servers and timers for a third of their time or more: half
    # as many again as cores keep the cores busy, no more than one per GiB of
    # available memory (a test under the sanitizers takes a few hundred MiB).
    test_jobs=$(( $(jobs) * 3 / 2 ))
    mem=$(awk '/^MemAvailable:/ {print int($2 / 1024 / 1024)}' /proc/meminfo 2>/dev/null || echo 1)
    [ "$test_jobs" -le "${mem:-1}" ] || test_jobs=${mem:-1}
    [ "$test_jobs" -ge 1 ] || test_jobs=1
    stage_done "build (sanitizers)"
    # A test that has not ended after 30 minutes is hung (a test's own
    # TIMEOUT, where it has one, is of the same kind): on a busy machine, every
    # core taken by other work, a test runs three to four times slower than
    # alone, and that must not fail it.
    (cd "$ROOT/build/asan" && ctest --output-on-failure -j "$test_jobs" --timeout 1800 -LE 'slow|xserver')
    stage_done "unit tests"
    # A case that skips (a tool it compares with is missing) passes its
    # executable's run: name them.
    if grep -q '^\[  SKIPPED \] [A-Za-z]' "$ROOT/build/asan/Testing/Temporary/LastTest.log"; then
      echo "Cases skipped:"
      grep -h '^\[  SKIPPED \] [A-Za-z]' "$ROOT/build/asan/Testing/Temporary/LastTest.log" | sed 's/ ([0-9]* ms)$//' | sort -u
    fi
    # The X keyboard library hands the string checker an unterminated buffer
    # through strndup, which only the strict string checks object to. The
    # shared display never resets: X starts a new generation each time its
    # last client leaves, as each test does, and on a loaded machine the next
    # test may connect during that reset and be refused.
    (cd "$ROOT/build/asan" && export QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS/strict_string_checks=1/strict_string_checks=0}" &&
       rc=0 && stage_start &&
       { xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
           ctest --output-on-failure --timeout 1800 -L xserver -LE 'slow|e2e' --no-tests=error || rc=$?; } &&
       stage_done "X display tests" &&
       { ctest --output-on-failure --timeout 1800 -j "$(e2e_jobs)" -L e2e -LE slow --no-tests=error || rc=$?; } &&
       stage_done "end-to-end flows" &&
       exit $rc) |
      tee "$ROOT/build/asan/xserver-tests.log"
    # The display tests and the flows told their own figures: the slow tests'
    # stage starts here.
    stage_start
    # They are here to run on the display: one that skipped fails the run.
    if grep -q '(Skipped)' "$ROOT/build/asan/xserver-tests.log"; then
      echo "A test that needs an X display skipped on the virtual one" >&2
      exit 1
    fi
    # Only the slow tests' executables and what they link are built in the
    # Release dir, with the same compiler, linker and cache as above; with no
    # test labelled "slow" there is nothing to build.
    if (cd "$ROOT/build/asan" && ctest -N -L slow | grep -q '^Total Tests: [1-9]'); then
      build_clang --target slow_tests "$ROOT/build/release-tests" -DCMAKE_BUILD_TYPE=Release -DHX_BUILD_TESTS=ON \
        -DHX_PCH=ON -DHX_UNITY_TESTS=ON -DHX_UNITY_LIBS=ON
      cd "$ROOT/build/release-tests"
      ctest --output-on-failure -j "$(jobs)" --timeout 1800 -L slow --no-tests=error
      stage_done "slow tests (optimised build, with its build)"
    fi
    ;;
  bench)
    install_packages
    build "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DHX_BUILD_TESTS=OFF -DHX_BUILD_BENCH=ON
    /usr/bin/python3 "$ROOT/bench/spreadsheet_compare/compare.py" --bench "$ROOT/build/bench/bench/spreadsheet_compare/bench_spreadsheet_compare"
    ;;
  *)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
