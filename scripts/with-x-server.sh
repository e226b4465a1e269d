#!/usr/bin/env bash
# Runs a command on a private X server with a window manager, as a desktop would run the
# window: Xvfb on a free display, openbox managing it, QT_QPA_PLATFORM=xcb. Both are
# stopped when the command ends; its exit status is returned.
#
#   scripts/with-x-server.sh COMMAND [ARGUMENT...]
#   SCREEN=1440x900x24 scripts/with-x-server.sh ...
set -euo pipefail

for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "with-x-server: $tool is missing (scripts/install-deps.sh --test)" >&2; exit 2; }
done

runtime=$(mktemp -d)
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT

# -displayfd: the server picks a free display number and writes it once it accepts clients.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 "${SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
    >"$runtime/xvfb.log" 2>&1 &
x_pid=$!
number=""
read -r -t 30 -u "$display_fd" number || true
exec {display_fd}>&-
if [ -z "$number" ]; then
    echo "with-x-server: the X server did not start" >&2
    cat "$runtime/xvfb.log" >&2
    exit 2
fi
export DISPLAY=":$number"

openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is ready once it owns the screen's manager selection.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
