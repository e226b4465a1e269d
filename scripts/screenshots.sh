#!/usr/bin/env bash
# Takes screenshots of every section of the real window (Home, Rename with files and a
# preview, Organize, Duplicates, Storage and Search after a run, the History panel after two
# renames, the question and outcome of replacing duplicates by links, About) in Spanish,
# English and Portuguese at 1040x680 and 1440x900, on a private X server, into OUTPUT_DIR.
# The sample files and the program's home folder are made in a temporary folder, so no
# file, setting or history of the user's is touched.
#
#   scripts/screenshots.sh OUTPUT_DIR [BUILD_DIR]     (BUILD_DIR defaults to build)
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: scripts/screenshots.sh OUTPUT_DIR [BUILD_DIR]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
output=$(mkdir -p "$1" && cd "$1" && pwd)
driver="$(cd "${2:-$here/../build}" && pwd)/brisolt-screenshots"
[ -x "$driver" ] || { echo "screenshots: $driver is missing (cmake --build <dir> --target brisolt-screenshots)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
samples="$work/Muestras"
mkdir -p "$samples/Fotos" "$samples/Descargas" "$samples/Documentos/Copias" "$work/home"

# Sample files: photos, downloads of several kinds, and documents with copies.
bytes() { head -c "$2" /dev/urandom >"$1"; }
for n in 01 02 03 04 05 06; do bytes "$samples/Fotos/IMG_2024$n.jpg" $((40000 + 9000 * 10#$n)); done
bytes "$samples/Fotos/Vacaciones en la playa con la familia y los amigos de siempre.jpg" 88000
for name in informe.pdf factura_marzo.pdf notas.txt cancion.mp3 video_cumple.mp4 fotos.zip \
    presupuesto.xlsx diseño.png instalador.deb; do
    bytes "$samples/Descargas/$name" $((20000 + RANDOM * 4))
done
bytes "$samples/Documentos/contrato.pdf" 120000
bytes "$samples/Documentos/presentación.pptx" 260000
cp "$samples/Documentos/contrato.pdf" "$samples/Documentos/Copias/contrato (copia).pdf"
cp "$samples/Fotos/IMG_202401.jpg" "$samples/Documentos/Copias/IMG_202401.jpg"
cp "$samples/Fotos/IMG_202401.jpg" "$samples/Descargas/IMG_202401 (1).jpg"
cp "$samples/Descargas/notas.txt" "$samples/Documentos/notas.txt"

status=0
for size in 1040x680 1440x900; do
    for language in es en pt; do
        # A fresh home for each run, so that the window starts as on a first launch, and
        # fresh sample files: each run renames the photos.
        rm -rf "$work/home" "$work/run" && mkdir -p "$work/home" && cp -a "$samples" "$work/run"
        HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
            SCREEN=1600x1000x24 "$here/with-x-server.sh" "$driver" "$output" "$language" "$size" "$work/run" ||
            status=1
    done
done
ls "$output"/*.png
exit $status
