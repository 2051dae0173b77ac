#!/bin/sh
# install_test.sh BUILD_DIR: installs the build under a fresh prefix as a user
# would, checks the desktop files, and opens a vmk: link the way a browser does
# (xdg-open through the installed desktop entry) while an installed instance runs:
# the link must reach that instance and the second start must end with 0.
set -eu
build=$1
work=$(mktemp -d)
first=""
cleanup() {
    [ -z "$first" ] || kill "$first" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ ! -f "$work/first.err" ] || { echo "--- the running instance said:" >&2; cat "$work/first.err" >&2; }
    exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
app_id=com.vellumark.Vellumark
entry="$prefix/share/applications/$app_id.desktop"

[ -x "$prefix/bin/vmk" ] || fail "no vmk launcher in $prefix/bin"
[ -f "$prefix/share/metainfo/$app_id.metainfo.xml" ] || fail "no AppStream metadata"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no icon"
grep -qx "Name=Vellumark" "$entry" || fail "the entry is not named Vellumark"
grep -qx "MimeType=x-scheme-handler/vmk;x-scheme-handler/vellumark;" "$entry" || fail "the entry takes no vmk: links"
grep -qx "Exec=$prefix/bin/vmk %u" "$entry" || fail "the entry does not start the installed launcher"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >/dev/null || fail "the metadata is not valid"
fi

# A user of their own: runtime folder, home, documents; past the tour.
mkdir -m 0700 "$work/runtime"
mkdir "$work/home" "$work/documents" "$work/temp"
printf '{"isFirstLaunch": false}' >"$work/documents/appData.json"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" TMPDIR="$work/temp" VMK_DOCUMENTS_DIR="$work/documents"
export XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CONFIG_HOME="$work/home/.config"
export QT_QPA_PLATFORM=offscreen VMK_CONTENT_HOST=127.0.0.1:9
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vmk-test-bus
# The lines waited for below, which a release build leaves off.
export QT_LOGGING_RULES="vmk.home.debug=true;vmk.links.debug=true"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID || true

"$prefix/bin/vmk" >"$work/first.out" 2>"$work/first.err" &
first=$!
tries=0
until grep -q "Connectivity changed" "$work/first.err" 2>/dev/null; do
    kill -0 "$first" 2>/dev/null || fail "the installed program did not start"
    tries=$((tries + 1))
    [ $tries -lt 600 ] || fail "the installed program did not show its home screen"
    sleep 0.1
done

link="vmk://book/2-liturgy/"
if command -v xdg-mime >/dev/null && command -v xdg-open >/dev/null; then
    # The desktop's choice for the scheme is the installed entry (made the default
    # the way the README says).
    xdg-mime default "$app_id.desktop" x-scheme-handler/vmk
    [ "$(xdg-mime query default x-scheme-handler/vmk)" = "$app_id.desktop" ] || fail "vmk: links do not go to the entry"
    # xdg-open opens scheme links only where there is a display; the program itself runs offscreen.
    DISPLAY=${DISPLAY:-:0} xdg-open "$link" >"$work/second.out" 2>&1 || fail "xdg-open failed: $(cat "$work/second.out")"
else
    echo "xdg-utils missing: starting the launcher directly"
    "$prefix/bin/vmk" "$link" >"$work/second.out" 2>&1 || fail "the second start did not end with 0"
fi
grep -q "already running (process $first)" "$work/second.out" || fail "the second start did not go to the running window: $(cat "$work/second.out")"
tries=0
until grep -q "Received URI: $link" "$work/first.err"; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the running instance did not receive the link"
    sleep 0.1
done
kill -0 "$first" || fail "the running instance ended"
echo "installed, and a $link link opened in the running window"
