#!/bin/sh
# sample_server_port_test.sh BUILD_DIR: with port 8443 held by another program,
# "sample_server.sh start --port auto" (what scripts/run.sh does) still starts the
# sample server, on a free port, and says where. Runs on a copy of the build's
# sample content, so a server someone runs from BUILD_DIR is left alone.
set -eu
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
holder=""
cleanup() {
    "$here/tools/sample_server.sh" stop "$work" >/dev/null 2>&1 || true
    [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$work/sample-content"
cp -r "$build/sample-content/certs" "$build/sample-content/content.db" "$work/sample-content/"
sed "s|^VMK_SAMPLE_CONTENT_DIR=.*|VMK_SAMPLE_CONTENT_DIR=$work/sample-content|" \
    "$build/sample-content/tools.env" >"$work/sample-content/tools.env"

# Another program on 8443 (unless one is there already).
python3 -c '
import socket, sys, time
s = socket.socket()
try:
    s.bind(("127.0.0.1", 8443))
except OSError:
    sys.exit(0)
s.listen(1)
print("held", flush=True)
time.sleep(120)
' >"$work/holder.out" &
holder=$!
tries=0
until [ -s "$work/holder.out" ] || ! kill -0 "$holder" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "could not take port 8443"
    sleep 0.1
done

"$here/tools/sample_server.sh" start "$work" --port auto >"$work/start.out" 2>&1 || fail "the server did not start: $(cat "$work/start.out")"
address=$(cat "$work/sample-content/server.address")
case "$address" in
127.0.0.1:8443 | "") fail "the server claims the taken port: '$address'" ;;
127.0.0.1:*) ;;
*) fail "unexpected address '$address'" ;;
esac
grep -q "VMK_CONTENT_HOST=$address " "$work/start.out" || fail "the start does not say where the server is"
# Something listens there, and it is our server.
port=${address#127.0.0.1:}
python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 5).close()" || fail "nothing listens on $address"
"$here/tools/sample_server.sh" status "$work" >/dev/null || fail "the server is not running"
echo "8443 taken: the sample server listens on $address"
