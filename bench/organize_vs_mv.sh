#!/usr/bin/env bash
# Organize of 10,000 small files into category subfolders on one volume, side by side
# with a shell batch of `mv -n` into the same folders (grouped per extension through
# xargs, the fastest shell form). Each run starts from a freshly written tree, with
# the page cache warm; prints the median wall times and the ratio organize / mv.
#
# Usage: bench/organize_vs_mv.sh [path/to/file_engine_bench] (RUNS=5 by default)
set -euo pipefail

bench=${1:-build-release/bench/file_engine_bench}
runs=${RUNS:-5}
[[ -x $bench ]] || { echo "no benchmark executable at $bench (build target file_engine_bench)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brisolt-organize-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The extensions that file_engine_bench --make-organize-tree writes, and their categories.
declare -A category=([txt]=documents [jpg]=images [mp3]=audio [mp4]=video [zip]=archives
                     [py]=code [exe]=executables [ttf]=fonts [xyz]=other)

fresh_tree() {
    rm -rf "$work/src" "$work/dest"
    "$bench" --make-organize-tree "$work/src"
    sync
}

mv_batch() {
    local ext folder
    for ext in "${!category[@]}"; do
        folder="$work/dest/${category[$ext]}"
        mkdir -p "$folder"
        find "$work/src" -maxdepth 1 -type f -name "*.$ext" -print0 | xargs -0 -r mv -n -t "$folder"
    done
}

moved_count() { find "$work/dest" -type f | wc -l; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ours=() shell=()
for ((run = 1; run <= runs; ++run)); do
    fresh_tree
    start=$(date +%s%N)
    mv_batch
    end=$(date +%s%N)
    shell+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
    [[ $(moved_count) -eq 10000 ]] || { echo "mv batch moved $(moved_count) files" >&2; exit 1; }

    fresh_tree
    ours+=("$("$bench" --organize "$work/src" "$work/dest")")
    [[ $(moved_count) -eq 10000 ]] || { echo "organize moved $(moved_count) files" >&2; exit 1; }
    echo "run $run: organize ${ours[-1]} ms, mv batch ${shell[-1]} ms"
done

ours_median=$(printf '%s\n' "${ours[@]}" | median)
shell_median=$(printf '%s\n' "${shell[@]}" | median)
echo "organize of 10,000 files by category: median ${ours_median} ms"
echo "shell mv batch into the same folders: median ${shell_median} ms"
awk -v a="$ours_median" -v b="$shell_median" 'BEGIN { printf "ratio organize / mv: %.2f (target: at most 1.50)\n", a / b }'
