#!/usr/bin/env bash
# A user's journey through the built program, driven from outside with X input events on a
# private X server with a window manager: files handed over on the command line open
# Rename, a prefix is typed, Ctrl+Enter applies it, Ctrl+Z (outside the text field) undoes
# it. The disk is checked after each step: names, and bytes unchanged.
#
#   tests/journeys/rename_and_undo.sh PROGRAM
# Exits 77 (skipped) when xdotool, Xvfb or openbox is missing.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

for tool in xdotool Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${JOURNEY_ON_X:-}" ]; then
    JOURNEY_ON_X=1 exec "$here/../../scripts/with-x-server.sh" "$0" "$@"
fi

work=$(mktemp -d)
trap '[ -n "${app:-}" ] && kill "$app" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
for name in a b c; do printf 'contents of %s\n' "$name" >"$work/files/$name.txt"; done
original=$(cd "$work/files" && sha256sum a.txt b.txt c.txt)

fail() {
    echo "FAILED: $*" >&2
    echo "files now: $(ls -A "$work/files" | tr '\n' ' ')" >&2
    exit 1
}

# Polls for up to 20 seconds until the folder holds exactly the names given.
wait_for_names() {
    local expected=$1 shown
    for _ in $(seq 200); do
        shown=$(ls -A "$work/files" | tr '\n' ' ')
        [ "$shown" = "$expected" ] && return 0
        sleep 0.1
    done
    fail "expected the files to be: $expected"
}

"$program" "$work/files" >"$work/app.log" 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -n 1) || fail "no window appeared"
xdotool windowactivate --sync "$window"
sleep 1 # the window settles: the handed-over files are listed and the prefix field has the focus

echo "rename: type a prefix, Ctrl+Enter"
xdotool type --delay 30 "new_"
sleep 0.5 # the preview follows the text
xdotool key ctrl+Return
wait_for_names "new_a.txt new_b.txt new_c.txt "
renamed=$(cd "$work/files" && sha256sum new_a.txt new_b.txt new_c.txt | sed 's/new_//')
[ "$renamed" = "$original" ] || fail "renamed files changed their bytes"

echo "undo: leave the text field (Ctrl+Z there is the field's own undo), Ctrl+Z"
xdotool key Tab
xdotool key ctrl+z
# Where a confirmation asks first (a second window of the program), Enter accepts it.
for _ in $(seq 30); do
    [ "$(ls -A "$work/files" | tr '\n' ' ')" = "a.txt b.txt c.txt " ] && break
    if [ "$(xdotool search --onlyvisible --pid "$app" | wc -l)" -gt 1 ]; then
        xdotool key Return
        break
    fi
    sleep 0.1
done
wait_for_names "a.txt b.txt c.txt "
[ "$(cd "$work/files" && sha256sum a.txt b.txt c.txt)" = "$original" ] || fail "undone files changed their bytes"
kill -0 "$app" 2>/dev/null || fail "the program ended on its own: $(cat "$work/app.log")"
echo "journey passed"
