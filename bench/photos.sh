# Sourced by the benchmarks: camera-like JPEGs of 4000 x 3000 (12 megapixels).
#   make_photos DIR COUNT    makes DIR/photo1.jpg ... DIR/photoCOUNT.jpg; the even ones carry
#                            Exif orientation 6, as a camera held upright writes it.
make_photos() {
  local dir=$1 count=$2 i f
  echo "making $count photos of 4000 x 3000 ..."
  for i in $(seq 1 "$count"); do
    f=$dir/photo$i.jpg
    # A fractal landscape with fine noise: detail at every scale, as in a real photo.
    convert -seed "$i" -size 1000x750 plasma:fractal -resize 4000x3000! \
      -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$f"
    if (( i % 2 == 0 )); then exiftool -q -overwrite_original -Orientation#=6 -Make=Bench "$f"; fi
  done
}
