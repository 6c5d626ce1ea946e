#!/usr/bin/env bash
# Slides of ours against the office's own export: every deck of a folder through kvpx convert
# and through soffice --convert-to pdf + pdftoppm (the office's own drawing of its slides), then
# the per-slide structural similarity (SSIM, 1.0 = the same) and both slide counts. Prints one
# line per deck and the lowest slides; the images stay in the work folder for a look.
# Not a test: run by hand. Usage: bench/compare-slides.sh DECK_FOLDER [BUILD_DIR] [WORK]
set -uo pipefail
decks=${1:?deck folder}
build=${2:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
kvpx=$here/$build/src/kvpx
similarity=$here/$build/slide-similarity
[ -x "$similarity" ] || cmake --build "$here/$build" --target slide-similarity >/dev/null
work=${3:-$(mktemp -d "${TMPDIR:-/tmp}/kvpx-compare-XXXXXX")}
mkdir -p "$work"
profile=$work/peer-profile
all=$work/all.txt
: > "$all"
for deck in "$decks"/*; do
  case $deck in *.txt) continue ;; esac
  name=$(basename "$deck")
  ours=$work/ours/$name peer=$work/peer/$name
  rm -rf "$ours" "$peer"; mkdir -p "$ours" "$peer"
  "$kvpx" convert -o "$ours" "$deck" > "$ours.log" 2>&1 || true
  timeout 300 soffice -env:UserInstallation=file://$profile --headless --norestore \
    --convert-to 'pdf:impress_pdf_Export:{"ExportHiddenSlides":{"type":"boolean","value":"true"}}' \
    --outdir "$peer" "$deck" > /dev/null 2>&1 || true
  pdf=$(ls "$peer"/*.pdf 2>/dev/null | head -1 || true)
  [ -n "$pdf" ] && pdftoppm -scale-to 1024 -png "$pdf" "$peer/p" 2>/dev/null || true
  ours_count=$(ls "$ours"/PPTConvD-*.jpg 2>/dev/null | wc -l)
  peer_count=$(ls "$peer"/p-*.png 2>/dev/null | wc -l)
  low=1 sum=0 n=0
  i=1
  for slide in $(ls "$ours"/PPTConvD-*.jpg 2>/dev/null); do
    page=$(ls "$peer"/p-*.png 2>/dev/null | sed -n "${i}p")
    i=$((i + 1))
    [ -n "$page" ] || continue
    s=$("$similarity" "$slide" "$page" || echo 0)
    echo "$s $name $(basename "$slide")" >> "$all"
    low=$(echo "$s $low" | awk '{print ($1 < $2) ? $1 : $2}')
    sum=$(echo "$s $sum" | awk '{print $1 + $2}'); n=$((n + 1))
  done
  mean=$(echo "$sum $n" | awk '{print ($2 > 0) ? $1 / $2 : 0}')
  printf '%-60s ours %3d peer %3d  mean %.3f  lowest %.3f  %s\n' "$name" "$ours_count" "$peer_count" "$mean" "$low" \
    "$(grep -v '^kvpx convert: [0-9]' "$ours.log" | tail -1 | cut -c1-60)"
done
echo "median: $(sort -n "$all" | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : 0)}')  slides: $(wc -l < "$all")"
echo "lowest:"; sort -n "$all" | head -10
echo "work folder: $work"
