#!/bin/sh
# sample_server.sh start BUILD_DIR [--port N] [--detach] [-- SERVER_OPTIONS...]
# sample_server.sh stop BUILD_DIR
# sample_server.sh status BUILD_DIR
#
# Runs the sample content server for the app and the demo, from BUILD_DIR (a CMake
# build directory of this project). start builds what is missing (the server, the
# certificates, the sample database), starts the server in the background on
# 127.0.0.1 (port 8443 unless --port is given, which matches the default
# VMK_CONTENT_HOST; --port auto: 8443, or any free port when that one is taken)
# and waits until it listens. The server stops by itself when the process that ran
# "start" ends (a terminal, a test runner); --detach keeps it running until "stop".
# Files, all in BUILD_DIR/sample-content/:
#   content.db   the content it serves (vmk_content_admin changes it in place)
#   certs/       ca.crt (what VMK_CONTENT_CA_FILE names), server.crt, server.key
#   server.address (host:port it listens on), server.pid, server.log,
#   control.json (fault plan, see --control), requests.jsonl
set -eu

usage() {
    sed -n '2,4p' "$0" | sed 's/^# //' >&2
    exit 2
}

[ $# -ge 2 ] || usage
command=$1
build=$(cd "$2" && pwd)
shift 2

dir="$build/sample-content"
pidfile="$dir/server.pid"
addressfile="$dir/server.address"
log="$dir/server.log"
here=$(cd "$(dirname "$0")" && pwd)

running() {
    [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

case "$command" in
start)
    port=8443
    detach=no
    while [ $# -gt 0 ]; do
        case "$1" in
        --port) port=$2; shift 2 ;;
        --detach) detach=yes; shift ;;
        --) shift; break ;;
        *) usage ;;
        esac
    done
    if running; then
        echo "sample content server already running (pid $(cat "$pidfile"), on $(cat "$addressfile" 2>/dev/null))"
        exit 0
    fi
    if [ ! -f "$dir/tools.env" ]; then
        echo "no $dir/tools.env: configure $build with CMake first" >&2
        exit 1
    fi
    . "$dir/tools.env"
    if [ ! -x "$VMK_CONTENT_SERVER_BINARY" ] || [ ! -f "$dir/content.db" ] || [ ! -f "$dir/certs/ca.crt" ]; then
        cmake --build "$build" --target vmk_content_server vmk_content_admin vmk_sample_content
    fi
    "$here/make_certs.sh" "$dir/certs" >/dev/null
    touch "$dir/control.json"
    parent=""
    # $PPID is whoever ran this script: the server lives as long as it does.
    [ "$detach" = yes ] || parent="--parent-pid $PPID"

    # Starts the server on port $1; fails when it ends before it listens.
    launch() {
        listen_port=$1
        shift
        rm -f "$dir/server.out" "$addressfile"
        # shellcheck disable=SC2086
        nohup "$VMK_CONTENT_SERVER_BINARY" --db "$dir/content.db" \
            --cert "$dir/certs/server.crt" --key "$dir/certs/server.key" \
            --port "$listen_port" --control "$dir/control.json" --request-log "$dir/requests.jsonl" \
            $parent "$@" >"$dir/server.out" 2>"$log" </dev/null &
        echo $! >"$pidfile"
        tries=0
        until grep -q "^listening on" "$dir/server.out" 2>/dev/null; do
            if ! running; then
                rm -f "$pidfile"
                return 1
            fi
            tries=$((tries + 1))
            [ $tries -lt 100 ] || { echo "the server did not start listening" >&2; exit 1; }
            sleep 0.1
        done
    }

    if [ "$port" = auto ]; then
        # 8443 is what the app expects by default; another program may hold it.
        if ! launch 8443 "$@"; then
            grep -q "cannot bind" "$log" || { echo "the server did not start:" >&2; cat "$log" >&2; exit 1; }
            echo "port 8443 is taken; using a free port"
            launch 0 "$@" || { echo "the server did not start:" >&2; cat "$log" >&2; exit 1; }
        fi
    elif ! launch "$port" "$@"; then
        echo "the server did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    sed -n 's/^listening on //p' "$dir/server.out" | head -n 1 >"$addressfile"
    echo "$(cat "$dir/server.out") (pid $(cat "$pidfile"), log $log)"
    echo "VMK_CONTENT_HOST=$(cat "$addressfile") VMK_CONTENT_CA_FILE=$dir/certs/ca.crt"
    ;;
stop)
    if running; then
        pid=$(cat "$pidfile")
        kill "$pid"
        tries=0
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        echo "sample content server stopped (pid $pid)"
    else
        echo "sample content server not running"
    fi
    rm -f "$pidfile" "$addressfile"
    ;;
status)
    if running; then
        echo "running (pid $(cat "$pidfile")): $(cat "$dir/server.out")"
    else
        echo "not running"
        exit 1
    fi
    ;;
*)
    usage
    ;;
esac
