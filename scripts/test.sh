#!/bin/sh
# Builds Vellumark with warnings as errors and runs the whole test suite.
# BUILD_TYPE (Debug, RelWithDebInfo, Release; default Debug) picks the build type;
# a type other than Debug builds into a tree of its own (build-tests-release,
# build-tests-relwithdebinfo). VMK_SANITIZE=address,undefined builds the suite with
# those sanitizers into a tree of its own (build-tests-address-undefined) and runs
# only that suite.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build_type=${BUILD_TYPE:-Debug}
sanitize=${VMK_SANITIZE:-}
tree=build-tests
[ "$build_type" = Debug ] || tree="$tree-$(echo "$build_type" | tr 'A-Z' 'a-z')"
[ -z "$sanitize" ] || tree="$tree-$(echo "$sanitize" | tr ',' '-')"
build=${BUILD_DIR:-$here/$tree}
BUILD_DIR=$build BUILD_TYPE=$build_type CMAKE_ARGS="-DVMK_WERROR=ON -DVMK_SANITIZE=$sanitize" "$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
if [ -n "$sanitize" ]; then
    # The suppressions name faults of the libraries underneath, never of this code.
    supp="$here/tests/sanitizers"
    export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    exec ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300
fi
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300

# The native Windows runner: cross-compiled with mingw-w64 into its own build
# tree and tested under wine on a virtual X display (runner/windows/). Without
# wine or a display those tests report as skipped; the cross build always runs.
win_build=${WIN32_BUILD_DIR:-$build-win32}
win_packages="g++-mingw-w64-x86-64 wine64 wine xvfb xauth"
win_missing=""
for p in $win_packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || win_missing="$win_missing $p"
done
if [ -n "$win_missing" ]; then
    echo "Installing:$win_missing"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    { $sudo_cmd apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends $win_missing; } ||
        echo "Could not install:$win_missing"
fi
command -v x86_64-w64-mingw32-g++ >/dev/null || { echo "The mingw-w64 cross compiler is missing"; exit 1; }
if [ ! -f "$win_build/build.ninja" ]; then
    cmake -S "$here/runner/windows" -B "$win_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVMK_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake"
fi
cmake --build "$win_build" --parallel "$(nproc)"
win_status=0
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 2560x1600x24" ctest --test-dir "$win_build" --output-on-failure --timeout 300 || win_status=$?
else
    ctest --test-dir "$win_build" --output-on-failure --timeout 300 || win_status=$?
fi
# A wine server left by an interrupted test would hold the prefix.
if command -v wineserver >/dev/null; then
    WINEPREFIX="$win_build/wine-prefix" timeout -k 5 30 wineserver -k 2>/dev/null || true
fi
exit "$win_status"
