#!/usr/bin/env bash
# Deck conversion speed: kvpx convert against the pipeline a Linux user would script
# (soffice --convert-to pdf with a fresh default profile, then pdftoppm to 1024 x 768 JPEGs), and
# against the office's own PDF step with our prepared profile. Makes a 50-slide deck at run time,
# runs the three alternately ROUNDS times and prints the medians and the ratios.
# Not a test: run it by hand on a quiet machine.  Usage: bench/convert.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-5}
build=${2:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
kvpx=$here/$build/src/kvpx
[ -x "$kvpx" ] || { echo "no $kvpx: build first"; exit 1; }
soffice=$(command -v soffice || echo /usr/lib/libreoffice/program/soffice)

work=$(mktemp -d "${TMPDIR:-/tmp}/kvpx-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home   # our prepared profile lands in $HOME/.cache/kvpx/office-profile
mkdir -p "$HOME"

# The deck: 50 slides of 4:3, each with a title, three lines of text and a picture.
make_deck() {
  local png_b64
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
  for i in $(seq 1 50); do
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
make_deck > "$work/deck/talk50.fodp"
make_profile=$work/make-profile
"$soffice" --headless --norestore --nologo "-env:UserInstallation=file://$make_profile" \
  --convert-to ppt --outdir "$work/deck" "$work/deck/talk50.fodp" >/dev/null 2>&1
deck=$work/deck/talk50.ppt
[ -s "$deck" ] || { echo "the office did not make the deck"; exit 1; }

# One conversion first: it prepares our profile (the office fills it at its first start).
"$kvpx" convert -o "$work/warm" "$deck" >/dev/null 2>&1
profile=$HOME/.cache/kvpx/office-profile
[ -d "$profile/user" ] || { echo "no prepared profile at $profile"; exit 1; }
filter='pdf:impress_pdf_Export:{"ExportHiddenSlides":{"type":"boolean","value":"true"}}'

now() { date +%s.%N; }
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
ours=(); scripted=(); pdfstep=()
for r in $(seq 1 "$rounds"); do
  out=$work/ours-$r
  t0=$(now); "$kvpx" convert -o "$out" "$deck" >/dev/null 2>&1; t1=$(now)
  ours+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')")
  [ "$(ls "$out"/PPTConvD-*.jpg | wc -l)" = 50 ] || { echo "kvpx made $(ls "$out" | wc -l) files"; exit 1; }

  s=$work/scripted-$r; mkdir -p "$s"
  t0=$(now)
  "$soffice" --headless "-env:UserInstallation=file://$work/fresh-$r" --convert-to pdf --outdir "$s" "$deck" >/dev/null 2>&1
  pdftoppm -jpeg -scale-to-x 1024 -scale-to-y 768 "$s/talk50.pdf" "$s/p"
  t1=$(now)
  scripted+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')")

  p=$work/pdf-$r; mkdir -p "$p"
  t0=$(now)
  "$soffice" --headless --norestore --nologo "-env:UserInstallation=file://$profile" --convert-to "$filter" \
    --outdir "$p" "$deck" >/dev/null 2>&1
  t1=$(now)
  pdfstep+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')")
  rm -rf "$out" "$s" "$p" "$work/fresh-$r"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
m_ours=$(median "${ours[@]}"); m_scripted=$(median "${scripted[@]}"); m_pdf=$(median "${pdfstep[@]}")
echo "deck: 50 slides, $(stat -c %s "$deck") bytes; $rounds rounds, alternating; load before: $load_before"
printf 'kvpx convert (median)                          %6.2f s\n' "$m_ours"
printf 'soffice fresh profile + pdftoppm (median)      %6.2f s\n' "$m_scripted"
printf 'office PDF step alone, prepared profile (med.) %6.2f s\n' "$m_pdf"
printf 'ratio kvpx / scripted pipeline   %5.2f  (target <= 0.40)\n' "$(awk -v a="$m_ours" -v b="$m_scripted" 'BEGIN {print a / b}')"
printf 'ratio kvpx / office PDF step     %5.2f  (target <= 2.00)\n' "$(awk -v a="$m_ours" -v b="$m_pdf" 'BEGIN {print a / b}')"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
