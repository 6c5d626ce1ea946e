#!/usr/bin/env bash
# Deck conversion speed: kvpx convert against the pipeline a Linux user would script, warm:
# soffice --convert-to pdf with a prepared profile (its first run not counted) and then
# pdftoppm -scale-to 1024x768 to JPEGs. Makes a 50-slide deck (pictures and text) and a 1-slide
# deck at run time, and takes a real heavy deck too when given (third argument or
# KV_BENCH_DECK). Runs ours and the peer alternately ROUNDS times per deck and prints the
# medians, the ratios, the office's share (its PDF step alone, whole deck, one office) and the
# window's time from Convert to the last thumbnail, first conversion of a session and second.
# Not a test: run it by hand; the load average before and after is printed with the figures.
# Usage: bench/convert.sh [ROUNDS] [BUILD_DIR] [HEAVY_DECK]
set -euo pipefail
rounds=${1:-5}
build=${2:-build}
heavy=${3:-${KV_BENCH_DECK:-}}
here=$(cd "$(dirname "$0")/.." && pwd)
kvpx=$here/$build/src/kvpx
window_bench=$here/$build/convert-window-bench
[ -x "$kvpx" ] || { echo "no $kvpx: build first"; exit 1; }
soffice=$(command -v soffice || echo /usr/lib/libreoffice/program/soffice)

work=$(mktemp -d "${TMPDIR:-/tmp}/kvpx-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home   # our profiles land in $HOME/.cache/kvpx/office-profile*
mkdir -p "$HOME"

# A 4:3 flat presentation of N slides, each with a title, three lines of text and a picture.
make_deck() {
  local slides=$1 png_b64
  png_b64=$(convert -size 320x240 gradient:steelblue-orange png:- | base64 -w0)
  cat <<HEAD
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles/>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="25.4cm" fo:page-height="19.05cm"/></style:page-layout>
  <style:style style:name="T" style:family="paragraph"><style:text-properties fo:font-size="40pt"/></style:style>
  <style:style style:name="B" style:family="paragraph"><style:text-properties fo:font-size="24pt"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
HEAD
  for i in $(seq 1 "$slides"); do
    cat <<PAGE
  <draw:page draw:name="s$i" draw:master-page-name="Default">
   <draw:frame svg:x="1.5cm" svg:y="1cm" svg:width="22cm" svg:height="3cm"><draw:text-box><text:p text:style-name="T">Quarterly review, part $i</text:p></draw:text-box></draw:frame>
   <draw:frame svg:x="1.5cm" svg:y="5cm" svg:width="11cm" svg:height="12cm"><draw:text-box><text:p text:style-name="B">Revenue grew in region $i</text:p><text:p text:style-name="B">Costs held steady</text:p><text:p text:style-name="B">Next steps: hire, ship, repeat</text:p></draw:text-box></draw:frame>
   <draw:frame svg:x="13.5cm" svg:y="5cm" svg:width="10cm" svg:height="7.5cm"><draw:image><office:binary-data>$png_b64</office:binary-data></draw:image></draw:frame>
  </draw:page>
PAGE
  done
  echo ' </office:presentation></office:body>'
  echo '</office:document>'
}

mkdir -p "$work/deck"
make_deck 50 > "$work/deck/talk50.fodp"
make_deck 1 > "$work/deck/talk1.fodp"
"$soffice" --headless --norestore --nologo "-env:UserInstallation=file://$work/make-profile" \
  --convert-to ppt --outdir "$work/deck" "$work/deck/talk50.fodp" "$work/deck/talk1.fodp" >/dev/null 2>&1
decks=("$work/deck/talk50.ppt" "$work/deck/talk1.ppt")
for d in "${decks[@]}"; do [ -s "$d" ] || { echo "the office did not make $d"; exit 1; }; done
if [ -n "$heavy" ]; then
  [ -s "$heavy" ] || { echo "no deck at $heavy"; exit 1; }
  cp "$heavy" "$work/deck/heavy.${heavy##*.}"
  decks+=("$work/deck/heavy.${heavy##*.}")
fi

# The peer's profile, prepared as ours is (no graphics self-test at start, no macros), then
# filled by a first run that is not counted.
peer_profile=$work/peer-profile
mkdir -p "$peer_profile/user"
cat > "$peer_profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
</oor:items>
XCU
peer_pdf() { # DECK OUTDIR
  "$soffice" --headless --norestore --nologo "-env:UserInstallation=file://$peer_profile" \
    --convert-to pdf --outdir "$2" "$1" >/dev/null 2>&1
}
peer() { # DECK OUTDIR
  local base
  base=$(basename "${1%.*}")
  peer_pdf "$1" "$2"
  pdftoppm -jpeg -scale-to-x 1024 -scale-to-y 768 "$2/$base.pdf" "$2/p"
}
peer_pdf "${decks[0]}" "$work/peer-first"
# Our first runs are not counted either: they fill the profiles of the pool.
"$kvpx" convert -o "$work/warm" "${decks[0]}" >/dev/null 2>&1

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN {print b - a}'; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $rounds rounds per deck, alternating"
for deck in "${decks[@]}"; do
  ours=(); peers=(); office=()
  for r in $(seq 1 "$rounds"); do
    out=$work/ours-$r
    t0=$(now); "$kvpx" convert -o "$out" "$deck" >/dev/null 2>&1; ours+=("$(since "$t0")")
    made=$(ls "$out"/PPTConvD-*.jpg | wc -l)
    p=$work/peer-$r; mkdir -p "$p"
    t0=$(now); peer "$deck" "$p"; peers+=("$(since "$t0")")
    # The peer's default export leaves hidden slides out; ours takes them.
    peer_made=$(ls "$p"/p-*.jpg | wc -l)
    o=$work/office-$r; mkdir -p "$o"
    t0=$(now); peer_pdf "$deck" "$o"; office+=("$(since "$t0")")
    rm -rf "$out" "$p" "$o"
  done
  m_ours=$(median "${ours[@]}"); m_peer=$(median "${peers[@]}"); m_office=$(median "${office[@]}")
  printf '%-12s %3d slides (peer %3d): kvpx %6.2f s, warm peer %6.2f s, ratio %s; office PDF step %6.2f s (%s of the peer, %s of kvpx)\n' \
    "$(basename "$deck")" "$made" "$peer_made" "$m_ours" "$m_peer" "$(ratio "$m_ours" "$m_peer")" "$m_office" \
    "$(ratio "$m_office" "$m_peer")" "$(ratio "$m_office" "$m_ours")"
done
echo "targets: 50-slide deck <= 0.55, 1-slide deck <= 0.70, poi__keyframes.pptx as the heavy deck <= 0.35"

if [ -x "$window_bench" ]; then
  echo "window, Convert to last thumbnail (50-slide deck; warm-up after the window is shown):"
  QT_QPA_PLATFORM=offscreen "$window_bench" "${decks[0]}" | sed 's/^/  /'
  echo "window, the same without the warm-up:"
  QT_QPA_PLATFORM=offscreen "$window_bench" --cold "${decks[0]}" | sed 's/^/  /'
  echo "target: first conversion within 1.20 of the second"
else
  echo "(no $window_bench: cmake --build $build --target convert-window-bench for the window's figures)"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
