#!/usr/bin/env bash
# Checks that the engines write byte for byte the files a reference revision writes:
# builds the reference's convert_bench (an export of the revision in its own build
# folder), converts the first pages of a few corpus documents in all twelve formats
# with both builds, and compares every file. Then the same through
# tools/output_sample.cpp, built against both revisions' libraries: every format again
# with a watermark, rotation, colour depth, resize and codings set, and the text of a
# few documents in the three text modes.
#   tools/compare_outputs.sh [revision] [pages]      defaults: main, 3
# Prints one line per document and format; exits 1 when any file differs or is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

revision=${1:-main}
pages=${2:-3}
hash=$(git rev-parse --short "$revision")
reference=build/reference-$hash
corpus=$(cd .. && pwd)/shared/corpus
[ -d "$corpus" ] || corpus=$(cd ../.. && pwd)/shared/corpus

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target convert_bench fenwolde_engine fenwolde_textengine >/dev/null
if [ ! -x "$reference/build/bench/convert_bench" ]; then
  mkdir -p "$reference/source"
  git archive "$revision" | tar -x -C "$reference/source"
  cmake -S "$reference/source" -B "$reference/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENWOLDE_BUILD_APP=OFF -DFENWOLDE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$reference/build" --target convert_bench fenwolde_engine fenwolde_textengine >/dev/null
fi

# output_sample of one side: sample_binary <source folder> <build folder> <binary>
sample_binary() {
  local b=$2
  g++ -std=c++20 -O1 -I"$1" tools/output_sample.cpp -o "$3" \
    "$b/textengine/libfenwolde_textengine.a" "$b/engine/libfenwolde_engine.a" \
    "$b/engine/pdfkit/libfenwolde_pdfkit.a" "$b/imagekit/libfenwolde_imagekit.a" \
    "$b/platform/libfenwolde_platform.a" \
    $(pkg-config --libs poppler freetype2 fontconfig libtiff-4 libopenjp2 libpng libsodium) -ljpeg -lgif -lz
}

# Text in three scripts, a scan, images, turned pages.
documents=(deb-debian-reference.ja.pdf deb-R-intro.pdf pypdf-habibi-rotated.pdf ocrmypdf-multipage.pdf
           pdfjs-tracemonkey.pdf qpdf-to-rotate.pdf)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# compare_pages <label> <command...>: runs the command with "before" and "after" in place
# of SIDE (each writes into $work/SIDE/), then compares the two folders.
compare_pages() {
  local label=$1
  shift
  for side in before after; do
    mkdir -p "$work/$side"
    "${@//SIDE/$side}" >/dev/null 2>&1 || true
  done
  local files
  files=$(ls "$work/before" | wc -l)
  if [ "$files" -gt 0 ] && diff -r "$work/before" "$work/after" >/dev/null; then
    echo "same       $label ($files files)"
  else
    echo "DIFFERENT  $label"
    status=1
  fi
  rm -rf "$work/before" "$work/after"
}

mkdir -p "$work/bench"
ln -s "$PWD/$reference/build/bench/convert_bench" "$work/bench/before"
ln -s "$PWD/build/bench/convert_bench" "$work/bench/after"
for document in "${documents[@]}"; do
  for format in $(seq 1 12); do
    compare_pages "$document format $format" \
      "$work/bench/SIDE" --engine "$corpus/$document" "$format" 150 "$pages" "$work/SIDE/"
  done
done

sample_binary . build "$work/sample-after"
sample_binary "$reference/source" "$reference/build" "$work/sample-before"
for document in deb-R-intro.pdf pypdf-habibi-rotated.pdf ocrmypdf-multipage.pdf; do
  for variant in stamp palette; do
    for format in $(seq 1 12); do
      compare_pages "$document $variant format $format" \
        "$work/sample-SIDE" image "$corpus/$document" "$format" 2 "$work/SIDE/" "$variant"
    done
  done
done
for document in deb-R-intro.pdf deb-debian-reference.ja.pdf pdfjs-tracemonkey.pdf; do
  for mode in 1 2 3; do
    for side in before after; do
      "$work/sample-$side" text "$corpus/$document" "$work/$side.txt" "$mode" >/dev/null 2>&1 || true
    done
    if [ -s "$work/before.txt" ] && cmp -s "$work/before.txt" "$work/after.txt"; then
      echo "same       $document text mode $mode ($(wc -c <"$work/before.txt") bytes)"
    else
      echo "DIFFERENT  $document text mode $mode"
      status=1
    fi
    rm -f "$work/before.txt" "$work/after.txt"
  done
done
exit $status
