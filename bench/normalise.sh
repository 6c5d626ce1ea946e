#!/usr/bin/env bash
# Speed and sharpness of "kvpx normalise" against its peers on the same batch of 12-megapixel
# camera JPEGs (made here, some with Exif orientation 6). Not a test; run it on a quiet machine.
#   bench/normalise.sh [FILES] [ROUNDS]      (defaults: 8 files, 5 rounds)
# Prints the median wall and CPU time (user + system) of each tool (all spread over two cores),
# the ratios, our peak memory, and the SSIM of ours and vipsthumbnail's pixels against a
# full-resolution Lanczos resize. BASELINE=path also times another build of kvpx, in the same
# rounds (a load from elsewhere then weighs on both alike). The bare decode (decode-only-bench:
# a process of its own that reads the same files and decodes them at the same scale on as many
# threads, and does nothing else) is timed in the same rounds too, the same way, so that the
# work after the decode shows as the ratio of the two.
set -euo pipefail
cd "$(dirname "$0")/.."
files=${1:-8}
rounds=${2:-5}
build=${KV_BUILD_DIR:-build}
cmake --build "$build" --target kvpx kvimaging decode-only-bench >/dev/null
kvpx=$build/src/kvpx
decode_bench=$build/decode-only-bench
baseline=${BASELINE:-}
work=$(mktemp -d /tmp/kvbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

echo "uptime before: $(uptime)"
source bench/photos.sh
make_photos "$work/in" "$files"
inputs=("$work"/in/*.jpg)

g++ -O2 -std=c++20 -fPIC -Isrc bench/sharpness.cpp "$build/src/libkvimaging.a" "$build/src/libkvbase.a" \
  $(pkg-config --cflags --libs Qt6Gui lcms2 libheif libtiff-4 libpng16 libwebp libwebpdemux) -ljpeg -ldl \
  -o "$work/sharpness"

now() { date +%s%N; }
run_ours()  { rm -rf "$work/o"; "$kvpx" normalise --quality 92 -o "$work/o" "${inputs[@]}" >/dev/null 2>&1; }
run_decode(){ "$decode_bench" "${inputs[@]}" >/dev/null 2>&1; }
run_base()  { rm -rf "$work/b"; "$baseline" normalise --quality 92 -o "$work/b" "${inputs[@]}" >/dev/null 2>&1; }
run_vips()  { rm -rf "$work/v"; mkdir -p "$work/v"
              printf '%s\n' "${inputs[@]}" | xargs -n $(( (files + 1) / 2 )) -P 2 \
                vipsthumbnail --size 1024x768 -o "$work/v/%s.jpg[Q=92]"; }
run_magick(){ rm -rf "$work/m"; mkdir -p "$work/m"
              printf '%s\n' "${inputs[@]}" | xargs -P 2 -I{} sh -c \
                'convert "$1" -auto-orient -resize 1024x768 -quality 92 "$2/$(basename "$1")"' _ {} "$work/m"; }
run_floor() { rm -rf "$work/f"; mkdir -p "$work/f"
              printf '%s\n' "${inputs[@]}" | xargs -P 2 -I{} sh -c \
                'djpeg -scale 1/4 "$1" | cjpeg -quality 92 > "$2/$(basename "$1")"' _ {} "$work/f"; }

# CPU time (user + system) of every process this shell has waited for: noted in a file, as a
# command substitution would run "times" in a child of its own.
note_cpu() { times >"$work/cpu$1"; }
cpu_ms() { tail -1 "$work/cpu$1" | tr 'ms' '  ' | awk '{ printf "%d", ($1 * 60 + $2 + $3 * 60 + $4) * 1000 }'; }
tools=(ours decode vips magick floor)
[ -n "$baseline" ] && tools+=(base)
declare -A times cpus
for r in $(seq 1 "$rounds"); do
  for tool in "${tools[@]}"; do
    note_cpu 0; t0=$(now); "run_$tool"; t1=$(now); note_cpu 1
    times[$tool]+="$(( (t1 - t0) / 1000000 )) "
    cpus[$tool]+="$(( $(cpu_ms 1) - $(cpu_ms 0) )) "
  done
done
median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours=$(median "${times[ours]}"); vips=$(median "${times[vips]}")
magick=$(median "${times[magick]}"); floor=$(median "${times[floor]}")
ours_cpu=$(median "${cpus[ours]}"); vips_cpu=$(median "${cpus[vips]}")
decode=$(median "${times[decode]}"); decode_cpu=$(median "${cpus[decode]}")
/usr/bin/time -o "$work/peak" -f '%M' "$kvpx" normalise --quality 92 -o "$work/p" "${inputs[@]}" >/dev/null 2>&1
peak=$(tail -1 "$work/peak")

echo
echo "median wall time for $files photos, $rounds rounds (ms):"
echo "  kvpx normalise      $ours   ($(( ours / files )) ms a photo)"
echo "  bare decode (decode-only-bench) $decode"
echo "  vipsthumbnail       $vips"
echo "  ImageMagick convert $magick"
echo "  floor (djpeg 1/4 + cjpeg) $floor"
awk -v o="$ours" -v v="$vips" -v m="$magick" -v f="$floor" 'BEGIN {
  printf "ratios: ours/vips %.2f (target <= 0.50), ours/magick %.3f (target <= 0.10), ours/floor %.2f (target <= 1.50)\n", o/v, o/m, o/f }'
awk -v o="$ours" -v d="$decode" -v c="$ours_cpu" -v e="$decode_cpu" 'BEGIN {
  printf "the whole against the bare decode: wall %.2f, CPU %.2f (target <= 1.20)\n", o/d, c/e }'
echo "median CPU time (user + system, ms): kvpx normalise $ours_cpu, bare decode $decode_cpu, vipsthumbnail $vips_cpu"
awk -v o="$ours_cpu" -v v="$vips_cpu" 'BEGIN { printf "CPU ratio: ours/vips %.2f (target <= 0.70)\n", o/v }'
if [ -n "$baseline" ]; then
  base=$(median "${times[base]}"); base_cpu=$(median "${cpus[base]}")
  /usr/bin/time -o "$work/peak" -f '%M' "$baseline" normalise --quality 92 -o "$work/q" "${inputs[@]}" >/dev/null 2>&1
  echo "baseline $baseline: wall $base ms, CPU $base_cpu ms, peak $(( $(tail -1 "$work/peak") / 1024 )) MB"
  awk -v v="$vips" -v c="$base_cpu" -v b="$base" -v w="$vips_cpu" 'BEGIN {
    printf "baseline ratios to vipsthumbnail: wall %.2f, CPU %.2f\n", b/v, c/w }'
fi
echo "peak memory of kvpx normalise: $(( peak / 1024 )) MB (target < 100)"

echo "sharpness (SSIM against a full-resolution Lanczos resize, before encoding): ours, vipsthumbnail"
# Landscape photos only: for the turned ones vipsthumbnail fits 1024 x 768 (576 x 768), not ours.
for f in "${inputs[@]}"; do
  b=$(basename "$f" .jpg)
  [ "$(exiftool -s3 -n -Orientation "$f")" = 6 ] && continue
  convert "$f" -auto-orient -filter Lanczos -resize 1024x768 "$work/$b.ref.png"
  vipsthumbnail --size 1024x768 -o "$work/$b.vips.png" "$f"
  echo "  $b $("$work/sharpness" "$f" "$work/$b.ref.png" "$work/$b.vips.png")"
done
echo "uptime after: $(uptime)"
