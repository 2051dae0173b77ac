#!/bin/sh
# make_certs.sh OUTDIR
#
# Makes the certificates of the sample content server in OUTDIR: a small CA
# (ca.crt, ca.key) and a server certificate for 127.0.0.1 and localhost signed by
# it (server.crt, server.key). Clients trust ca.crt and verify the server as usual.
# Idempotent: a complete, valid set that lasts at least another 30 days is kept.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
out=$1
mkdir -p "$out"

valid() {
    for f in ca.crt ca.key server.crt server.key; do
        [ -s "$out/$f" ] || return 1
    done
    openssl verify -CAfile "$out/ca.crt" "$out/server.crt" >/dev/null 2>&1 || return 1
    openssl x509 -in "$out/server.crt" -noout -checkend 2592000 >/dev/null 2>&1 || return 1
    openssl x509 -in "$out/server.crt" -noout -ext subjectAltName 2>/dev/null | grep -q "IP Address:127.0.0.1" || return 1
}

if valid; then
    # Newer than this script, so that a build does not run it again.
    touch "$out/ca.crt" "$out/ca.key" "$out/server.crt" "$out/server.key"
    exit 0
fi

work=$(mktemp -d "$out/.make_certs.XXXXXX")
trap 'rm -rf "$work"' EXIT

openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$work/ca.key" -out "$work/ca.crt" -days 3650 \
    -subj "/O=Vellumark development/CN=Vellumark Sample Content CA" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$work/server.key" -out "$work/server.csr" \
    -subj "/O=Vellumark development/CN=127.0.0.1" 2>/dev/null

cat > "$work/server.ext" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT

openssl x509 -req -in "$work/server.csr" -CA "$work/ca.crt" -CAkey "$work/ca.key" \
    -CAcreateserial -out "$work/server.crt" -days 825 -extfile "$work/server.ext" 2>/dev/null

chmod 600 "$work/ca.key" "$work/server.key"
for f in ca.key ca.crt server.key server.crt; do
    mv -f "$work/$f" "$out/$f"
done
echo "certificates written to $out"
