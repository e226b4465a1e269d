#!/bin/sh
# A duplicate scan of one tree run from the window and headless by brisolt-scan, side by
# side, three runs each after one warm-up of each (page cache warm), with the ratio of the
# medians. Also prints the longest stall of the window's event loop during its scans.
#   bench/window_vs_cli.sh BUILD_DIR TREE
# The window runs on the platform QT_QPA_PLATFORM names (offscreen when unset; under
# scripts/with-x-server.sh give xcb for a real X server). Both sides use the digest cache
# of XDG_CACHE_HOME alike: point it at an empty folder made read-only for scans that can
# neither use nor keep one.
set -eu
build=$1
tree=$2
cli="$build/tools/brisolt-scan/brisolt-scan"
gui="$build/bench/ui_scan_views_bench"
ms() { date +%s%3N; }

"$cli" duplicates "$tree" > /dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$gui" --window-duplicates "$tree" > /dev/null 2>&1
cli_times=""
gui_times=""
for run in 1 2 3; do
    start=$(ms); "$cli" duplicates "$tree" > /dev/null; end=$(ms)
    cli_times="$cli_times $((end - start))"
    line=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$gui" --window-duplicates "$tree" 2>/dev/null | grep window_ms)
    echo "window run $run: $line"
    gui_times="$gui_times $(echo "$line" | sed 's/.*window_ms=\([0-9]*\).*/\1/')"
done
median() { echo "$@" | tr ' ' '\n' | grep . | sort -n | sed -n 2p; }
c=$(median $cli_times)
g=$(median $gui_times)
echo "cli_ms:$cli_times (median $c)"
echo "window_ms:$gui_times (median $g)"
awk -v g="$g" -v c="$c" 'BEGIN { printf "window / cli = %.2f\n", g / c }'
