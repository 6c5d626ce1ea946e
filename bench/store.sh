#!/usr/bin/env bash
# Speed of storing a presentation of 500 images (a save: flushed and read back from the medium)
# against "cp -r" of the same files, with and without a "sync" after it. Not a test; run it on a
# quiet machine.
#   bench/store.sh [IMAGES] [ROUNDS]     (defaults: 500 images, 5 rounds)
# The working folder is on the disk under /var/tmp; the destinations: a tmpfs (as root; the
# medium the tests use) and a folder on that disk. Prints the median wall time of each and the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-500}
rounds=${2:-5}
build=${KV_BUILD_DIR:-build}
cmake --build "$build" --target kvcore >/dev/null
work=$(mktemp -d /var/tmp/kvbench-store-XXXXXX)
medium=$work/medium
cleanup() { mountpoint -q "$medium" && umount "$medium"; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/in" "$work/working" "$work/disk" "$medium"

echo "uptime before: $(uptime)"
echo "making $count images of 1024 x 768 ..."
# Twenty different pictures, repeated under numbered names: sizes as after normalisation.
for i in $(seq 1 20); do
  convert -seed "$i" -size 256x192 plasma:fractal -resize 1024x768! -attenuate 0.3 +noise Gaussian \
    -quality 92 "$work/seed$i.jpg"
done
for i in $(seq 1 "$count"); do
  cp "$work/seed$(( (i - 1) % 20 + 1 )).jpg" "$(printf '%s/in/PPTConvD-%03d.jpg' "$work" "$i")"
done
rm -f "$work"/seed*.jpg
echo "total size: $(du -sh "$work/in" | cut -f1)"

g++ -O2 -std=c++20 -fPIC -Isrc bench/store.cpp "$build/src/libkvcore.a" \
  $(pkg-config --cflags --libs Qt6Gui Qt6Concurrent poppler-qt6 lcms2 zlib) -ljpeg -o "$work/store"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s%N; }
cp_times() {   # destination, with sync (0/1)
  for r in $(seq 1 "$rounds"); do
    t0=$(now); cp -r "$work/in" "$1/cp"; [ "$2" = 1 ] && sync; t1=$(now)
    echo $(( (t1 - t0) / 1000000 )); rm -rf "$1/cp"
  done | median
}
report() {   # label, destination
  local ours cp cps
  ours=$("$work/store" "$work/in" "$work/working" "$2" "$rounds" | median)
  cp=$(cp_times "$2" 0)
  cps=$(cp_times "$2" 1)
  echo "$1: save $ours ms, cp -r $cp ms, cp -r + sync $cps ms"
  awk -v o="$ours" -v c="$cp" -v s="$cps" 'BEGIN {
    printf "  ratios: save / cp -r %.2f (target <= 1.50), save / (cp -r + sync) %.2f\n", o / (c ? c : 1), o / (s ? s : 1) }'
}

if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=1g tmpfs "$medium"; then
  report "tmpfs" "$medium"
else
  echo "tmpfs: skipped (needs root)"
fi
report "disk ($(df --output=fstype /var/tmp | tail -1))" "$work/disk"
echo "uptime after: $(uptime)"
