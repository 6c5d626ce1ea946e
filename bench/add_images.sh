#!/usr/bin/env bash
# Adding photos to a presentation, run headless as the progress dialog runs the job (no window),
# against "kvpx normalise" on the same 12-megapixel camera JPEGs (made here, some with Exif
# orientation 6), and the job's peak memory on a larger batch. Not a test; run it on a quiet
# machine.
#   bench/add_images.sh [PHOTOS] [ROUNDS] [MANY]     (defaults: 100 photos, 3 rounds, 500)
# Prints the median wall time of each (both on every core), their ratio, and the job's peak
# memory for MANY photos. Targets: job / kvpx normalise <= 1.1; peak memory < 300 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
photos=${1:-100}
rounds=${2:-3}
many=${3:-500}
distinct=8
build=${KV_BUILD_DIR:-build}
cmake --build "$build" --target kvpx add-images-bench >/dev/null
kvpx=$build/src/kvpx
job=$build/add-images-bench
work=$(mktemp -d /tmp/kvbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/made" "$work/in" "$work/many"

echo "uptime before: $(uptime)"
source bench/photos.sh
make_photos "$work/made" "$distinct"
# The batches name them over and over (hard links: no more disk, the same bytes to read).
for i in $(seq 1 "$many"); do
  src=$work/made/photo$(( (i - 1) % distinct + 1 )).jpg
  name=$(printf 'photo%03d.jpg' "$i")
  ln "$src" "$work/many/$name"
  (( i <= photos )) && ln "$src" "$work/in/$name"
done
inputs=("$work"/in/*.jpg)
manyInputs=("$work"/many/*.jpg)

now() { date +%s%N; }
run_job()  { "$job" "${inputs[@]}" >/dev/null; }
run_kvpx() { rm -rf "$work/o"; "$kvpx" normalise --quality 92 -o "$work/o" "${inputs[@]}" >/dev/null 2>&1; }

declare -A times
for r in $(seq 1 "$rounds"); do
  for tool in job kvpx; do
    t0=$(now); "run_$tool"; t1=$(now)
    times[$tool]+="$(( (t1 - t0) / 1000000 )) "
  done
done
median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
jobMs=$(median "${times[job]}")
kvpxMs=$(median "${times[kvpx]}")
/usr/bin/time -o "$work/peak" -f '%M' "$job" "${manyInputs[@]}" > "$work/many.out"
peak=$(tail -1 "$work/peak")

echo
echo "median wall time for $photos photos, $rounds rounds (ms), each round: ${times[job]}/ ${times[kvpx]}"
echo "  add-images job      $jobMs   ($(( jobMs / photos )) ms a photo)"
echo "  kvpx normalise      $kvpxMs   ($(( kvpxMs / photos )) ms a photo)"
awk -v j="$jobMs" -v k="$kvpxMs" 'BEGIN { printf "ratio: job/kvpx normalise %.3f (target <= 1.10)\n", j/k }'
echo "add-images job on $many photos: $(cat "$work/many.out")"
echo "  peak memory $(( peak / 1024 )) MB (target < 300)"
echo "uptime after: $(uptime)"
