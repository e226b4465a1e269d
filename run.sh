#!/usr/bin/env bash
# Sets up, builds and starts Brisolt Files.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target brisolt-files
exec build/brisolt-files "$@"
