#!/usr/bin/env bash
# Speed of storing a presentation of 500 images (a save: flushed and read back from the medium)
# against "cp -r" of the same files: alone, with a "sync" after it, and with a sync and a read-back
# of every copy from the medium compared with its source (what a save does to be sure of the
# stick). Not a test; run it on a quiet machine.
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
  $(pkg-config --cflags --libs Qt6Gui poppler-qt6 lcms2 zlib) -ljpeg -o "$work/store"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s%N; }
# Reads every copy back from the medium (its cached pages dropped first) and compares it with
# its source: diff -rq, after one process has dropped the pages.
read_back() {   # source folder, copy folder
  python3 -c '
import os, sys
for name in os.listdir(sys.argv[1]):
    fd = os.open(os.path.join(sys.argv[1], name), os.O_RDONLY)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
' "$2"
  diff -rq "$1" "$2" >/dev/null
}
cp_times() {   # destination, then: 0 cp -r alone, 1 with sync, 2 with sync and read-back
  for r in $(seq 1 "$rounds"); do
    t0=$(now); cp -r "$work/in" "$1/cp"
    [ "$2" -ge 1 ] && sync
    [ "$2" = 2 ] && read_back "$work/in" "$1/cp"
    t1=$(now)
    echo $(( (t1 - t0) / 1000000 )); rm -rf "$1/cp"
  done | median
}
report() {   # label, destination
  local ours cp cps cpr
  ours=$("$work/store" "$work/in" "$work/working" "$2" "$rounds" | median)
  cp=$(cp_times "$2" 0)
  cps=$(cp_times "$2" 1)
  cpr=$(cp_times "$2" 2)
  echo "$1: save $ours ms, cp -r $cp ms, cp -r + sync $cps ms, cp -r + sync + read-back $cpr ms"
  awk -v o="$ours" -v c="$cp" -v s="$cps" -v r="$cpr" 'BEGIN {
    printf "  ratios: save / cp -r %.2f (target <= 1.50), / (cp -r + sync) %.2f, / (cp -r + sync + read-back) %.2f\n",
      o / (c ? c : 1), o / (s ? s : 1), o / (r ? r : 1) }'
}

if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=1g tmpfs "$medium"; then
  report "tmpfs" "$medium"
else
  echo "tmpfs: skipped (needs root)"
fi
report "disk ($(df --output=fstype /var/tmp | tail -1))" "$work/disk"
echo "uptime after: $(uptime)"
