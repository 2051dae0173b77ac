#!/bin/sh
# Builds what running Vellumark needs (the app, the runner, the plug-ins, the
# sample content server and its content; not the tests and benchmarks) and runs
# it against the sample content server on loopback: port 8443, or a free port
# when 8443 is taken. A server this script starts stops when the app ends. A
# start while Vellumark is already open for this user goes to that window, and
# the program says so on one line.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/build.sh" vmk_runnable
server="$here/tools/sample_server.sh"
dir="$build/sample-content"
# A server that is running already (another run's) is used, and left running.
if ! "$server" status "$build" >/dev/null 2>&1; then
    "$server" start "$build" --port auto
    trap '"$server" stop "$build" >/dev/null 2>&1 || true' EXIT INT TERM
fi
address=$(cat "$dir/server.address" 2>/dev/null || echo 127.0.0.1:8443)
VMK_CONTENT_HOST=${VMK_CONTENT_HOST:-$address} \
VMK_CONTENT_CA_FILE=${VMK_CONTENT_CA_FILE:-$dir/certs/ca.crt} \
    "$build/bundle/vmk" "$@"
