#!/usr/bin/env bash
# The printer app end to end: a printer on a file:// device prints a PNG, a
# JPEG, a PDF and a PWG raster sent by the app's own `submit` and by
# ipptool's print-job-and-wait test, and a PNM, a PDF and a JPEG sent as
# application/octet-stream; every stream is valid, and a PWG raster
# prints byte for byte as `inkband print` prints the same pixels, in four
# modes chosen by inkband-mode or by the standard attributes.
#   app_print_test.sh APP INKBAND WRITE_RASTER WRITE_JPEG SAMPLE.png PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$6" print
write_raster="$3"; write_jpeg="$4"; sample="$5"

app_start
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null

# Fixtures: the sample PNG, a JPEG photo, a two-page PDF and a PWG raster page.
cp "$sample" "$work/photo.png"
"$write_jpeg" "$work/photo.jpg" 400 300
"$write_raster" "$work/page.pwg" "$work/page.pnm" 600 400 300 300 srgb >/dev/null
write_pdf "$work/doc.pdf" 2

# Every format through both clients.
for kind in png:photo.png:1 jpeg:photo.jpg:1 pdf:doc.pdf:2 pwg:page.pwg:1; do
  IFS=: read -r name file pages <<<"$kind"
  id=$(submit p1 "$work/$file" "submit-$name")
  state=$(wait_job p1 "$id")
  if [ "$state" = completed ] && valid_stream "$out/submit-$name.prn" "$pages"; then pass; else
    fail "submit $file: $state"; job_report p1 "$id"; fi
  if ipp_print p1 "$work/$file" "ipptool-$name" && valid_stream "$out/ipptool-$name.prn" "$pages"; then pass; else
    fail "ipptool $file"; fi
done

# Photos and documents are placed on the paper as `inkband print --paper`
# places them: A4 with the printer's 3 mm margins. A document whose client
# sends it as application/octet-stream prints as what it is: PAPPL types a
# PDF itself, the app's sniffer a PNM (a format the printer does not list)
# and a JPEG whose first marker is no APP marker (PAPPL knows JPEG only by one).
# The jobs name no orientation: turned when that shows them larger, as the
# tool's default.
app0_length=$(od -An -tu1 -j4 -N2 "$work/photo.jpg" | awk '{ print $1 * 256 + $2 }')
{ head -c 2 "$work/photo.jpg"; tail -c +$((5 + app0_length)) "$work/photo.jpg"; } >"$work/bare.jpg"
for case in photo.png:declared doc.pdf:declared page.pnm:application/octet-stream doc.pdf:application/octet-stream \
            bare.jpg:application/octet-stream; do
  IFS=: read -r file format <<<"$case"
  name="paper-${format##*/}-$file"
  options=(-o inkband-mode=normal)
  [ "$format" = declared ] || options+=(-o "document-format=$format")
  id=$(submit p1 "$work/$file" "$name" "${options[@]}")
  state=$(wait_job p1 "$id")
  "$inkband" print "$work/$file" -o "$work/$name.prn" --paper a4 --margins 3mm --resolution 600 --mode normal \
    --dither diffusion -q
  if [ "$state" = completed ] && cmp -s "$out/$name.prn" "$work/$name.prn"; then pass; else
    fail "$file on A4 ($format): $state, streams differ"; job_report p1 "$id"; fi
done

# A photo whose colour profile is damaged prints as sRGB, as the tool prints
# it, with the job's print-rendering-intent; the job's log says why.
"$write_jpeg" "$work/damaged-profile.jpg" 120 80 damaged-profile
id=$(submit p1 "$work/damaged-profile.jpg" damaged-profile -o inkband-mode=normal -o print-rendering-intent=saturation)
state=$(wait_job p1 "$id")
"$inkband" print "$work/damaged-profile.jpg" -o "$work/damaged-profile.prn" --paper a4 --margins 3mm --resolution 600 \
  --mode normal --dither diffusion --intent saturation -q
if [ "$state" = completed ] && cmp -s "$out/damaged-profile.prn" "$work/damaged-profile.prn" &&
   grep -q "embedded colour profile ignored, the page prints as sRGB: it is damaged" "$work/log"; then pass; else
  fail "damaged profile: $state, streams differ or no warning in the log"; job_report p1 "$id"; fi

# Byte for byte as `inkband print`, in four modes: raster colour space,
# resolution, the job's options and the tool's options that must match.
while IFS='|' read -r label space dpi job_options tool_options; do
  "$write_raster" "$work/$label.pwg" "$work/$label.pnm" 500 300 "$dpi" "$dpi" "$space" >/dev/null
  # shellcheck disable=SC2086
  id=$(submit p1 "$work/$label.pwg" "mode-$label" $job_options)
  state=$(wait_job p1 "$id")
  # shellcheck disable=SC2086
  "$inkband" print "$work/$label.pnm" -o "$work/$label-tool.prn" --resolution "$dpi" $tool_options -q
  if [ "$state" = completed ] && cmp -s "$out/mode-$label.prn" "$work/$label-tool.prn"; then pass; else
    fail "mode $label: $state, streams differ"; job_report p1 "$id"; fi
done <<'MODES'
fine|srgb|600|-o inkband-mode=fine -o print-content-optimize=photo|--mode fine --dither diffusion
levels5|srgb|300|-o inkband-mode=levels-5 -o print-content-optimize=text|--mode levels-5 --dither ordered
mono|sgray|300|-o print-color-mode=monochrome -o print-quality=normal|--mode mono --dither diffusion
glossy|black|600|-o print-color-mode=color -o media-type=photographic-glossy -o print-quality=high -o print-content-optimize=photo|--quality 5 --media 15 --dither diffusion
MODES

# A raster at 300 x 150 dpi is resampled, not refused.
"$write_raster" "$work/wide.pwg" "$work/wide.pnm" 300 100 300 150 srgb >/dev/null
if ipp_print p1 "$work/wide.pwg" nonsquare && valid_stream "$out/nonsquare.prn" 1; then pass; else
  fail "300x150 dpi raster"; fi

finish
