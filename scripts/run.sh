#!/bin/sh
# Builds Vellumark and runs it against the sample content server on loopback.
# The server stops when the app ends.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/build.sh"
"$here/tools/sample_server.sh" start "$build"
trap '"$here/tools/sample_server.sh" stop "$build" >/dev/null 2>&1 || true' EXIT INT TERM
VMK_CONTENT_HOST=${VMK_CONTENT_HOST:-127.0.0.1:8443} \
VMK_CONTENT_CA_FILE=${VMK_CONTENT_CA_FILE:-$build/sample-content/certs/ca.crt} \
    "$build/bundle/vmk" "$@"
