#!/usr/bin/env bash
# HEIF (HEIC) photos as phones take them: "kvpx normalise" against vipsthumbnail on the same
# 12 photos of 12 megapixels (made here with heif-enc, about the size a phone writes), both over
# two cores. Where this machine's libvips cannot read HEIF, the peer is heif-convert to JPEG
# followed by our JPEG path.
# Not a test; run it on a quiet machine.
#   bench/heif.sh [FILES] [ROUNDS]      (defaults: 12 files, 3 rounds)
# Prints the median wall time of each and the ratio. Target: ours / peer <= 0.6.
set -euo pipefail
cd "$(dirname "$0")/.."
files=${1:-12}
rounds=${2:-3}
distinct=3
build=${KV_BUILD_DIR:-build}
cmake --build "$build" --target kvpx >/dev/null
kvpx=$build/src/kvpx
work=$(mktemp -d /tmp/kvbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/made" "$work/in"

echo "uptime before: $(uptime)"
echo "making $distinct HEIC photos of 4000 x 3000 ..."
for i in $(seq 1 "$distinct"); do
  # A fractal landscape with fine noise: detail at every scale, as in a real photo. 8 bits a
  # sample, as phones write HEIC (from a 16-bit PNG heif-enc would make a 10-bit file).
  convert -seed "$i" -size 1000x750 plasma:fractal -resize 4000x3000! \
    -attenuate 0.4 +noise Gaussian -depth 8 "$work/made/photo$i.png"
  heif-enc -q 50 "$work/made/photo$i.png" -o "$work/made/photo$i.heic" >/dev/null
done
# The batch names them over and over (hard links: the same bytes to read).
for i in $(seq 1 "$files"); do
  ln "$work/made/photo$(( (i - 1) % distinct + 1 )).heic" "$work/in/$(printf 'photo%02d.heic' "$i")"
done
inputs=("$work"/in/*.heic)

if vips -l 2>/dev/null | grep heifload >/dev/null; then
  peer="vipsthumbnail"
  run_peer() { rm -rf "$work/v"; mkdir -p "$work/v"
               printf '%s\n' "${inputs[@]}" | xargs -n $(( (files + 1) / 2 )) -P 2 \
                 vipsthumbnail --size 1024x768 -o "$work/v/%s.jpg[Q=92]"; }
else
  peer="heif-convert + kvpx normalise of the JPEGs"
  run_peer() { rm -rf "$work/v" "$work/vj"; mkdir -p "$work/vj"
               printf '%s\n' "${inputs[@]}" | xargs -P 2 -I{} sh -c \
                 'heif-convert -q 95 "$1" "$2/$(basename "$1" .heic).jpg" >/dev/null' _ {} "$work/vj"
               "$kvpx" normalise --quality 92 -o "$work/v" "$work"/vj/*.jpg >/dev/null 2>&1; }
fi
run_ours() { rm -rf "$work/o"; "$kvpx" normalise --quality 92 -o "$work/o" "${inputs[@]}" >/dev/null 2>&1; }

now() { date +%s%N; }
declare -A times
for r in $(seq 1 "$rounds"); do
  for tool in ours peer; do
    t0=$(now); "run_$tool"; t1=$(now)
    times[$tool]+="$(( (t1 - t0) / 1000000 )) "
  done
done
median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
oursMs=$(median "${times[ours]}")
peerMs=$(median "${times[peer]}")
echo
echo "median wall time for $files HEIC photos of 12 MP, $rounds rounds (ms): ${times[ours]}/ ${times[peer]}"
echo "  kvpx normalise   $oursMs"
echo "  $peer   $peerMs"
awk -v o="$oursMs" -v p="$peerMs" 'BEGIN { printf "ratio: ours/peer %.3f (target <= 0.60)\n", o/p }'
echo "uptime after: $(uptime)"
