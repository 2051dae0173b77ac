#!/bin/sh
# Installs the Debian packages that building, running and testing Vellumark need,
# when any is missing. Safe to run again; does nothing when all are there.
set -eu

packages="build-essential cmake ninja-build pkg-config python3 \
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qcoro-qt6-dev \
  libicu-dev libsqlite3-dev libsqlite3-0 zlib1g-dev libpcre2-dev \
  libcpp-httplib-dev libssl-dev openssl nlohmann-json3-dev \
  fonts-noto-core fonts-noto-cjk \
  desktop-file-utils xdg-utils appstream"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends $missing
fi
