#!/usr/bin/env bash
# Start-up time of Brisolt Files: from the moment the process is started to the first
# paint of the main window, over several runs; prints every run and the median.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]      (defaults: build, 9)
#
# The program reports the time itself when BRISOLT_STARTUP_PROBE holds the start time in
# nanoseconds, then quits. Without a display the runs happen under xvfb-run. Settings and
# data go to a temporary folder, never to the user's own. Target: median <= 400 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${2:-9}
program="$build_dir/brisolt-files"
[[ -x $program ]] || { echo "no $program: build the target brisolt-files first" >&2; exit 1; }

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    exec xvfb-run -a "$0" "$build_dir" "$runs"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"

# One unmeasured run fills the page cache and the font cache.
BRISOLT_STARTUP_PROBE=$(date +%s%N) "$program" >/dev/null 2>&1 || true

times=()
for ((run = 1; run <= runs; ++run)); do
    line=$(BRISOLT_STARTUP_PROBE=$(date +%s%N) timeout 30 "$program" 2>/dev/null | grep '^startup_ms ' || true)
    [[ -n $line ]] || { echo "run $run: no first paint reported" >&2; exit 1; }
    times+=("${line#startup_ms }")
    echo "run $run: ${line#startup_ms } ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "median: $median ms over $runs runs (target: at most 400 ms)"
