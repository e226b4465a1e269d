#!/usr/bin/env bash
# Times brisolt-scan against the tools people pick instead, side by side on generated trees,
# page cache warm, one warm-up run, and prints the median ratios (brisolt-scan ÷ peer; below
# 1.00 means brisolt-scan is faster). Also measures peak memory of storage and duplicate
# scans of 200,000 files.
#
#   bench/compare.sh [BUILD_DIR]          (default: build)
#   RUNS=5 SCALE=1 bench/compare.sh       (timed runs per command; tree scale)
#   BEFORE=old/brisolt-scan bench/compare.sh
#                                         (adds a row per task timing an older build of
#                                          brisolt-scan beside this one, alternated, so a
#                                          change is measured before and after in one run)
#
# Trees (fixed seed, under bench/data/, git-ignored; built once and kept):
#   mixed     about 10,000 files of mixed sizes, some copies
#   small     about 200,000 small files in nested folders, some copies
#   large     about 200 files, about 4 GB, several large copies
#   samesize  2,000 files of one size that differ only after their first 64 KiB
# SCALE multiplies the trees (file counts, or bytes for "large"); use it when disk or time
# is short, and say so with the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
scale=${SCALE:-1}
data=bench/data
scratch=$(mktemp -d) # output files of peers that cannot write to standard output
trap 'rm -rf "$scratch"' EXIT
peers_packages="jdupes fdupes rmlint duff gdu ncdu fd-find hyperfine"

install_peers() {
    local missing=()
    for tool in jdupes fdupes rmlint duff gdu ncdu fdfind hyperfine; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "installing the peers: $peers_packages" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get install -y $peers_packages >/dev/null 2>&1 || echo "could not install every peer" >&2
}

build_tool() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j2 --target brisolt-scan >/dev/null
    scan=$PWD/$build/tools/brisolt-scan/brisolt-scan
}

make_trees() {
    for kind in mixed small large samesize; do
        python3 bench/make_trees.py "$data" "$kind" --scale "$scale"
    done
}

warm() {
    find "$1" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true
}

# "median_seconds cpu_seconds" of one command alone (cpu: mean user + system time, which
# stays meaningful on a busy machine): one warm-up run, then $runs runs.
median_of() {
    local json
    json=$(mktemp)
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$json" -N "$1" >/dev/null 2>&1 ||
        hyperfine --style none --warmup 1 --runs "$runs" --export-json "$json" "$1" >/dev/null 2>&1 || {
        rm -f "$json"
        return 1
    }
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print(r["median"], r["user"] + r["system"])' "$json"
    rm -f "$json"
}

# "ours_median ours_cpu peer_median peer_cpu" of our command and a peer's, timed side by
# side with their runs alternating: one warm-up run each, then at least $runs runs each and
# about three seconds each (which steadies figures of a few milliseconds).
median_pair() {
    python3 bench/alternate.py "$runs" "$1" "$2"
}

ratio() { python3 -c "print('%.2f' % ($1 / $2) if $2 > 0 else '-')"; }

row() { # task tree peer "ours_wall ours_cpu" "peer_wall peer_cpu"|skipped [note]
    local ours_wall=${4% *} ours_cpu=${4#* }
    if [ "$5" = skipped ]; then
        printf '%-10s %-8s %-13s %8.3f %8s %6s %7.3f %7s %6s  %s\n' "$1" "$2" "$3" "$ours_wall" - skipped \
            "$ours_cpu" - - "${6:-}"
    else
        local peer_wall=${5% *} peer_cpu=${5#* }
        printf '%-10s %-8s %-13s %8.3f %8.3f %6s %7.3f %7.3f %6s  %s\n' "$1" "$2" "$3" "$ours_wall" "$peer_wall" \
            "$(ratio "$ours_wall" "$peer_wall")" "$ours_cpu" "$peer_cpu" "$(ratio "$ours_cpu" "$peer_cpu")" "${6:-}"
    fi
}

compare() { # task tree (unused) peer_name peer_command; ours_cmd is our side
    if ! command -v "${5%% *}" >/dev/null; then
        row "$1" "$2" "$4" "$(median_of "$ours_cmd")" skipped "not installed"
        return
    fi
    local times ours_wall ours_cpu peer_wall peer_cpu
    times=$(median_pair "$ours_cmd" "$5") || { row "$1" "$2" "$4" "$(median_of "$ours_cmd")" skipped "failed"; return; }
    read -r ours_wall ours_cpu peer_wall peer_cpu <<<"$times"
    row "$1" "$2" "$4" "$ours_wall $ours_cpu" "$peer_wall $peer_cpu"
}

before_row() { # task tree arguments: this build against the build in $BEFORE, same arguments
    [ -n "${BEFORE:-}" ] || return 0
    compare "$1" "$2" "" "before" "$BEFORE $3"
}

duplicates_rows() {
    local tree=$data/$1
    # Without the digest cache: every run reads what a first scan reads, as the peers do.
    ours_cmd="$scan duplicates --no-cache $tree"
    compare duplicates "$1" "" jdupes "jdupes -r -q $tree"
    compare duplicates "$1" "" fdupes "fdupes -r -q $tree"
    # Never "-o fdupes:/dev/null": rmlint renames an existing output file aside before it
    # writes, and run as root that moves the system's /dev/null away.
    compare duplicates "$1" "" rmlint "rmlint -o fdupes:$scratch/rmlint.txt $tree"
    compare duplicates "$1" "" duff "duff -r $tree"
    before_row duplicates "$1" "duplicates --no-cache $tree"
}

# The large tree: time against the SHA-256 limit of this machine, that is the bytes that
# must be hashed (whole files that share size and first chunk with another; the first chunk
# of other same-size files) over the two-core figure of `openssl speed`.
sha_limit_row() {
    local tree=$data/large bytes rate limit ours
    # Twice the runs: this row has no peer timed beside it, so a noisy moment weighs more.
    ours=$(runs=$((runs * 2)) median_of "$scan duplicates --no-cache $tree")
    bytes=$(python3 - "$tree" <<'PY'
import os, sys, collections
files = [os.path.join(d, f) for d, _, fs in os.walk(sys.argv[1]) for f in fs]
by_size = collections.defaultdict(list)
for path in files:
    by_size[os.path.getsize(path)].append(path)
total = 0
for size, paths in by_size.items():
    if len(paths) < 2:
        continue
    heads = collections.Counter()
    first = {}
    for path in paths:
        with open(path, "rb") as f:
            first[path] = f.read(65536)
        heads[first[path]] += 1
    for path in paths:
        total += size if heads[first[path]] > 1 or size <= 65536 else 65536
print(total)
PY
)
    rate=$(openssl speed -multi 2 -evp sha256 -bytes 65536 2>/dev/null | awk '/^sha256/ {v=$NF} END {sub(/k$/, "", v); print v * 1000}')
    limit=$(python3 -c "print($bytes / $rate)")
    row duplicates large "sha256 limit" "$ours" "$limit 0" \
        "$(python3 -c "print('%.2f GB to hash at %.2f GB/s on two cores' % ($bytes/1e9, $rate/1e9))")"
}

storage_rows() {
    local tree=$data/$1
    ours_cmd="$scan storage $tree"
    compare storage "$1" "" "du -sb" "du -sb $tree"
    compare storage "$1" "" gdu "gdu -n -p -s $tree"
    compare storage "$1" "" ncdu "ncdu -0 -o /dev/null $tree"
    before_row storage "$1" "storage $tree"
}

search_rows() {
    local tree=$data/$1
    ours_cmd="$scan search $tree --name f1* --ext txt --min-kb 1"
    compare search "$1" "" find "find $tree -type f -name f1* -iname *.txt -size +1023c"
    compare search "$1" "" fdfind "fdfind -u -t f -g f1* -e txt -S +1ki . $tree"
    before_row search "$1" "search $tree --name f1* --ext txt --min-kb 1"
}

peak_memory() { # label command...
    local label=$1 report kib
    shift
    report=$(mktemp)
    /usr/bin/time -v -o "$report" "$@" >/dev/null 2>&1 || true
    kib=$(awk -F': ' '/Maximum resident/ {print $2}' "$report")
    rm -f "$report"
    printf '%-34s %8.1f MiB\n' "$label" "$(python3 -c "print($kib/1024)")"
}

install_peers
build_tool
make_trees
for kind in mixed small large samesize; do warm "$data/$kind"; done

echo "median wall seconds (ratio = brisolt-scan / peer, below 1.00: brisolt-scan faster);"
echo "cpu = mean user+system seconds; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -n "${BEFORE:-}" ] && echo "peer \"before\" is $BEFORE: ratio = this build / that build"
printf '%-10s %-8s %-13s %8s %8s %6s %7s %7s %6s\n' task tree peer ours peer ratio "ours" "peer" "cpu"
printf '%-10s %-8s %-13s %8s %8s %6s %7s %7s %6s\n' "" "" "" wall wall "" cpu cpu ratio
for kind in mixed small samesize large; do duplicates_rows "$kind"; done
sha_limit_row
for kind in mixed small; do storage_rows "$kind"; done
for kind in mixed small; do search_rows "$kind"; done
echo
echo "peak memory (/usr/bin/time -v), 200,000 files:"
files=$(find "$data/small" -type f | wc -l)
peak_memory "storage   ($files files)" "$scan" storage "$data/small"
peak_memory "duplicates ($files files)" "$scan" duplicates --no-cache "$data/small"
if [ -n "${BEFORE:-}" ]; then
    peak_memory "storage   (before)" "$BEFORE" storage "$data/small"
    peak_memory "duplicates (before)" "$BEFORE" duplicates "$data/small"
fi
