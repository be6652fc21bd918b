#!/usr/bin/env bash
# The filter prints a raster's pixels exactly as `inkband print` prints the
# same pixels from PPM files: colour and grey, 300 and 600 dpi, both dithers,
# the mode from the options or the page header, several pages, rasters made
# by the PPD's own code, and resolutions resampled to the printer's.
#   filter_matches_cli.sh FILTER INKBAND WRITER PPD
source "$(dirname "$0")/filter_test_lib.sh"

# same NAME OPTIONS "CLI ARGS" -- WRITER ARGS...: the filter with OPTIONS
# (from the file; with input=- from standard input) against inkband print.
same() {
  name="$1"
  local options="$2" cli="$3"
  shift 4
  write_raster "$@" || return
  run_filter 0 "$options" "${input:-$work/in.ras}" || return
  local pages
  pages=$(ls "$work"/ref-*.ppm | wc -l)
  [ "$(grep -c '^PAGE: [0-9]* 1$' "$work/err")" -eq "$pages" ] || { fail "$name" "not one PAGE: line a page" "$work/err"; return; }
  # shellcheck disable=SC2086
  same_as_cli $cli && passed=$((passed + 1))
}

same "sRGB at 600 dpi, the defaults" "" "--mode normal --resolution 600 --dither diffusion" -- "space=19"
same "RGB at 300 dpi, fine, ordered" "InkbandMode=fine InkbandDither=Ordered" \
  "--mode fine --resolution 300 --dither ordered" -- "space=1,dpi=300"
same "sGray at 600 dpi, mono" "InkbandMode=mono" "--mode mono" -- "space=18,size=120x48"
same "W at 300 dpi, draft, ordered" "InkbandMode=draft InkbandDither=ordered" \
  "--mode draft --resolution 300 --dither ordered" -- "space=0,dpi=300,size=200x40"
same "ten planes, ordered" "InkbandMode=levels-10 InkbandDither=Ordered" "--mode levels-10 --dither ordered" -- \
  "size=80x40"
same "the mode and dither from the page header" "" "--mode fine-k --dither ordered" -- "mode=fine-k,dither=2"
same "the options over the page header" "InkbandMode=normal-kk" "--mode normal-kk --dither ordered" -- \
  "mode=fine,dither=2"
input=- same "three pages of three widths, colour and grey, on standard input" "InkbandMode=fine-h" \
  "--mode fine-h" -- "space=19,size=96x64" "space=18,size=150x40" "space=1,size=64x80"

# Pixels at other resolutions are resampled to square ones; a flat grey
# stays exactly flat, so each page is the tool's of the same grey at the
# printed size.
# resampled NAME RESOLUTION -- PAGE WIDTHxHEIGHT [PAGE WIDTHxHEIGHT ...]
resampled() {
  name="$1"
  local resolution="$2" pages=() sizes=()
  shift 3
  while [ $# -gt 0 ]; do pages+=("space=0,fill=90,$1"); sizes+=("$2"); shift 2; done
  write_raster "${pages[@]}" || return
  rm -f "$work"/ref-*.ppm
  local i width height
  for i in "${!sizes[@]}"; do
    width=${sizes[$i]%x*}
    height=${sizes[$i]#*x}
    { printf 'P5\n%d %d\n255\n' "$width" "$height"; head -c $((width * height)) /dev/zero | tr '\0' '\132'; } \
      >"$work/ref-$((i + 1)).ppm"
  done
  run_filter 0 "" "$work/in.ras" || return
  same_as_cli --resolution "$resolution" && passed=$((passed + 1))
}
resampled "600 x 300 dpi: rows doubled" 600 -- "size=64x20,dpi=600x300" 64x40
resampled "300 x 600 dpi: columns doubled" 600 -- "size=32x40,dpi=300x600" 64x40
resampled "1200 dpi: halved to 600" 600 -- "size=128x80,dpi=1200" 64x40
resampled "150 dpi: doubled to 300" 300 -- "size=32x20,dpi=150" 64x40
resampled "pages resampled and not, one after another" 600 -- "size=50x31,dpi=1200x300" 25x62 \
  "size=40x40,dpi=600" 40x40 "size=7x9,dpi=400" 11x14

# Headers made by the PPD's code for the chosen options, as a rasterizer
# makes them: the filter reads the choices from the header alone.
if [ -f "$ppd" ]; then
  same "PPD: A6, 300 dpi, grey, ordered" "" "--resolution 300 --dither ordered" -- \
    --ppd "$ppd" "ColorModel=Gray Resolution=300dpi PageSize=A6 InkbandDither=Ordered" "seed=3"
  same "PPD: 4x6, 300 dpi, fine-h, two pages" "" "--resolution 300 --mode fine-h" -- \
    --ppd "$ppd" "InkbandMode=fine-h PageSize=4x6 Resolution=300dpi" "seed=1" "seed=2"
else
  echo "no PPD at $ppd: the cases of PPD-made headers are skipped"
fi

finish
