#!/bin/sh
# Runs one step of the runner's tests under wine, bounded in time.
#   wine_run.sh prefix                  create the wine prefix the tests share
#   wine_run.sh stop                    end the prefix's wine server
#   wine_run.sh console SECONDS PROGRAM [ARGUMENTS]
#   wine_run.sh window SECONDS PROGRAM [ARGUMENTS]   (needs an X display of 2560 x 1600)
# Every wine call is bounded by a timeout. Exits 77 (the tests' skip code) when wine, or for windows a display, is missing,
# so that such a machine reports the tests as skipped rather than passed.
set -u
: "${WINEPREFIX:?WINEPREFIX must name the tests' wine prefix}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

skip() {
    echo "SKIPPED: $1"
    exit 77
}

if [ -n "${VMK_NO_WINE:-}" ] || ! command -v wine >/dev/null 2>&1; then
    skip "wine is not installed"
fi

mode=$1
shift
case $mode in
prefix)
    # A prefix made by an earlier run of the same build tree is used again.
    # The server stays up between the tests (each start of it costs seconds);
    # the fixture's last test ends it.
    # Its output goes nowhere: ctest would wait for the server to close it.
    if [ -f "$WINEPREFIX/.vmk-ready-2560x1600" ]; then
        echo "reusing $WINEPREFIX"
        wineserver -p </dev/null >/dev/null 2>&1
        exit 0
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1
    timeout -k 10 180 wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1
    code=$?
    if [ "$code" -ne 0 ] || [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
        echo "wineboot did not create the prefix (exit $code)"
        exit 1
    fi
    # Windows live on wine's own desktop rather than bare on the X display, where
    # without a window manager a maximised window falls back to normal when raised.
    # It is large enough for the frame at 150 % (the system caps a frame at the desktop).
    timeout -k 5 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 &&
        timeout -k 5 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 2560x1600 /f >/dev/null 2>&1 ||
        { echo "cannot set up wine's desktop"; exit 1; }
    # The desktop set up while booting is the bare one; the next server starts the new one.
    timeout -k 5 30 wineserver -k
    wineserver -p </dev/null >/dev/null 2>&1
    touch "$WINEPREFIX/.vmk-ready-2560x1600"
    exit 0
    ;;
stop)
    timeout -k 5 30 wineserver -k
    exit 0
    ;;
console | window)
    seconds=$1
    shift
    if [ "$mode" = window ] && [ -z "${DISPLAY:-}" ]; then
        skip "no X display (run under xvfb-run)"
    fi
    # The program's output goes through a file: wine's helper processes keep
    # what they inherit open long after the program has ended.
    output=$(mktemp)
    timeout -k 10 "$seconds" wine "$@" >"$output" 2>&1
    code=$?
    cat "$output"
    rm -f "$output"
    [ "$code" -eq 124 ] && echo "timed out after $seconds s"
    exit "$code"
    ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
