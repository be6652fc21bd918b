#!/usr/bin/env bash
# One job ticket, every front end: each row of the table below is a ticket
# (copies, page-ranges, print-scaling, orientation-requested, colour) run
# through `inkband print`, through the printer app as a document, as a PWG
# raster and as an Apple raster of the same pixels (ipptool's Print-Job with
# the job attributes), and through the CUPS filter where a CUPS raster can
# carry the ticket. Every stream of a row is byte for byte the tool's; the
# tool's has the row's page count, and where the row says so the inked box of
# its first page (`inkband inspect --png --paper`) is the one worked out by
# hand below.
#   app_job_table_test.sh APP INKBAND WRITE_RASTER INKED_BOX FILTER WRITE_JPEG PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$7" table
write_raster="$3"; inked_box="$4"; filter=$(realpath "$5"); write_jpeg="$6"

app_start
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null

# A6 at 300 dpi: 1240 x 1748 pixels; the 3 mm margins are 35 pixels each, so
# the printable area is 1170 x 1678 pixels at (35, 35).
a6=(1240 1748)
# Fixtures, each as a raster (.pwg, .urf, .ras) and the same pixels as an image:
# three pages of the paper's size; a photo larger than the paper and one
# smaller, both narrower than A6 (0.625 and 0.667 against 0.709); a portrait
# page smaller than the paper, and the same page turned a quarter as an image;
# grey and colour pixels of the paper's size.
for raster in pwg urf; do
  "$write_raster" --pages 3 "$work/doc.$raster" "$work/doc.tif" "${a6[@]}" 300 300 srgb >/dev/null
  "$write_raster" "$work/large.$raster" "$work/large.png" 1500 2400 300 300 srgb >/dev/null
  "$write_raster" "$work/small.$raster" "$work/small.png" 600 900 300 300 srgb >/dev/null
  "$write_raster" "$work/portrait.$raster" "$work/portrait.tif" 1000 1400 300 300 srgb >/dev/null
  "$write_raster" "$work/grey.$raster" "$work/grey.png" "${a6[@]}" 300 300 sgray >/dev/null
  "$write_raster" "$work/colour.$raster" "$work/colour.png" "${a6[@]}" 300 300 srgb >/dev/null
done
"$write_raster" --turn "$work/turned.pwg" "$work/turned.tif" 1000 1400 300 300 srgb >/dev/null
"$write_raster" "$work/grey.ras" "$work/grey-ras.png" "${a6[@]}" 300 300 sgray >/dev/null
"$write_raster" "$work/colour.ras" "$work/colour-ras.png" "${a6[@]}" 300 300 srgb >/dev/null
# A grey A6 PDF (grey fills only) and a colour JPEG photo.
grey_content='0.3 g 20 20 120 200 re f 0.7 g 150 250 120 150 re f'
write_pdf_objects "$work/greydoc.pdf" '<< /Type /Catalog /Pages 2 0 R >>' '<< /Type /Pages /Kids [4 0 R] /Count 1 >>' \
  "<< /Length ${#grey_content} >>
stream
$grey_content
endstream" '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 298 420] /Contents 3 0 R >>'
"$write_jpeg" "$work/photo.jpg" 400 300

# ipp_attributes KEY=VALUE...: ipptool's job attributes of the ticket.
# margins=N sets all four of media-col's margins (hundredths of a mm) on A6.
ipp_attributes() {
  local pair key value
  for pair in "$@"; do
    key=${pair%%=*}; value=${pair#*=}
    case "$key" in
      margins) printf 'ATTR collection media-col {\n  MEMBER collection media-size {\n    MEMBER integer x-dimension 10500\n    MEMBER integer y-dimension 14800\n  }\n  MEMBER integer media-top-margin %s\n  MEMBER integer media-bottom-margin %s\n  MEMBER integer media-left-margin %s\n  MEMBER integer media-right-margin %s\n}\n' \
                 "$value" "$value" "$value" "$value" ;;
      copies) echo "ATTR integer copies $value" ;;
      page-ranges) echo "ATTR rangeOfInteger page-ranges $value" ;;
      orientation-requested|print-quality) echo "ATTR enum $key $value" ;;
      printer-resolution) echo "ATTR resolution printer-resolution ${value}dpi" ;;
      *) echo "ATTR keyword $key $value" ;;
    esac
  done
}

# app_job FILE FORMAT NAME KEY=VALUE...: a Print-Job of FILE with the
# ticket's attributes, which must be taken as they are (no attribute
# ignored or substituted), and the job must complete; its stream goes to
# $out/NAME.prn.
app_job() {
  local file="$1" format="$2" name="$3" log id state i
  shift 3
  {
    printf '{\n NAME "Print-Job"\n OPERATION Print-Job\n GROUP operation-attributes-tag\n'
    printf ' ATTR charset attributes-charset utf-8\n ATTR language attributes-natural-language en\n'
    printf ' ATTR uri printer-uri $uri\n ATTR name requesting-user-name $user\n'
    printf ' ATTR mimeMediaType document-format %s\n ATTR name job-name %s\n GROUP job-attributes-tag\n' "$format" "$name"
    ipp_attributes "$@"
    printf ' FILE %s\n STATUS successful-ok\n EXPECT job-id\n DISPLAY job-id\n}\n' "$file"
  } >"$work/$name.test"
  # ipptool exits 0 on a test file it cannot parse: the job's id is the proof.
  log=$(ipptool -t -T 60 "$(printer_uri p1)" "$work/$name.test" 2>&1)
  id=$(sed -n 's/^ *job-id (integer) = \([0-9]*\)$/\1/p' <<<"$log")
  [ -n "$id" ] || { echo "$log" | tail -15; return 1; }
  state=$(wait_job p1 "$id")
  [ "$state" = completed ] || { echo "$name: job $id $state"; job_report p1 "$id"; return 1; }
  # The job is completed before the printer has closed its output (and it
  # refuses a streamed raster until then): idle again, the file is whole.
  for i in $(seq 100); do
    [ -f "$out/$name.prn" ] && "$app" status -d p1 | grep -q idle && return 0
    sleep 0.1
  done
  echo "$name: the printer did not end the job's output"
  return 1
}

# format_of FILE: its document-format.
format_of() {
  case "$1" in
    *.pdf) echo application/pdf ;; *.jpg) echo image/jpeg ;; *.png) echo image/png ;; *.tif) echo image/tiff ;;
    *.pwg) echo image/pwg-raster ;; *.urf) echo image/urf ;;
  esac
}

# page_preview STREAM PAGE PNG: the page on the whole A6 sheet, of a draft job.
page_preview() { "$inkband" inspect "$1" --png "$3" --page "$2" --paper a6 --resolution 300 --mode draft -q; }

# known_fault FRONT-END: whether $known (set for a row) names the front end:
# a fault of the pipeline that is reported and not yet mended. Its failure
# is shown and not counted; its passing is, and asks for the mark to go.
known_fault() { [[ " ${known:-} " == *" $1 "* ]]; }

# row NAME PAGES BOX FILTER-OPTIONS DOCUMENT RASTERS "TOOL FLAGS" KEY=VALUE...
# DOCUMENT is printed by the tool and sent to the app; RASTERS (a name, or
# -) as $work/RASTERS.pwg and .urf, and with FILTER-OPTIONS (or - for a
# ticket a CUPS raster cannot carry) as $work/RASTERS.ras through the
# filter. BOX: "X Y WIDTH HEIGHT" of page 1's ink on the sheet, or -.
# Each front end's result is recorded in $work/results.
row() {
  local name="$1" pages="$2" box="$3" filter_options="$4" document="$5" rasters="$6" flags="$7"
  shift 7
  local reference="$work/$name-tool.prn" results="" inked
  # shellcheck disable=SC2086
  if "$inkband" print "$work/$document" -o "$reference" -q $flags && valid_stream "$reference" "$pages"; then
    results+=" tool:pass"; pass
  else
    results+=" tool:FAIL"; fail "$name: the tool's stream is not $pages valid pages"
  fi
  if [ "$box" != - ]; then
    page_preview "$reference" 1 "$work/$name-1.png" && inked=$("$inked_box" "$work/$name-1.png")
    if [ "${inked:-}" = "$box" ]; then pass; results+=" box:pass"; else
      fail "$name: page 1 inked at ${inked:-?}, not $box"; results+=" box:FAIL"; fi
  fi
  local sent
  for sent in "$document" "${rasters}.pwg" "${rasters}.urf"; do
    [ "$sent" = "-.pwg" ] || [ "$sent" = "-.urf" ] && continue
    local front="app-${sent##*.}"
    [ "$sent" = "$document" ] && front=app-document
    if app_job "$work/$sent" "$(format_of "$sent")" "$name-$front" "$@" && cmp -s "$out/$name-$front.prn" "$reference"
    then
      pass; results+=" $front:pass"
      known_fault "$front" && echo "$name: $front passes now: remove its known-fault mark"
    elif known_fault "$front"; then
      echo "known fault: $name: $front's stream differs from the tool's"; results+=" $front:KNOWN-FAULT"
    else
      fail "$name: $front's stream differs from the tool's"; results+=" $front:FAIL"
      valid_stream "$out/$name-$front.prn" "$pages" || echo "  ($front: not $pages valid pages)"
    fi
  done
  if [ "$filter_options" != - ]; then
    [ "$filter_options" = none ] && filter_options=""
    if "$filter" 7 user "$name" 1 "$filter_options" "$work/$rasters.ras" >"$work/$name-filter.prn" 2>"$work/$name-filter.err" &&
       cmp -s "$work/$name-filter.prn" "$reference"; then pass; results+=" filter:pass"; else
      fail "$name: the filter's stream differs from the tool's"; results+=" filter:FAIL"; tail -3 "$work/$name-filter.err"; fi
  fi
  echo "$name:$results" >>"$work/results"
}

# same_pages NAME A B: page A of NAME's stream looks as page B of REFERENCE's.
same_pages() {
  page_preview "$work/$1-tool.prn" "$2" "$work/$1-p$2.png" && page_preview "$work/$4-tool.prn" "$3" "$work/$4-p$3.png" &&
    cmp -s "$work/$1-p$2.png" "$work/$4-p$3.png"
}

draft=(print-quality=3 printer-resolution=300)
doc_tool="--paper a6 --margins 0 --print-quality draft --content text-and-graphic"
doc_ipp=(margins=0 "${draft[@]}" print-content-optimize=text-and-graphic)
photo_tool="--paper a6 --print-quality draft --content photo"
photo_ipp=(margins=300 "${draft[@]}" print-content-optimize=photo)

# Copies and page ranges of a document of three pages of the paper's size,
# borderless: the raster is the page, the image fills it one to one.
row document 3 - - doc.tif doc "$doc_tool" "${doc_ipp[@]}"
row copies-2 6 - - doc.tif doc "$doc_tool --copies 2" "${doc_ipp[@]}" copies=2
row pages-2-3 2 - - doc.tif doc "$doc_tool --pages 2-3" "${doc_ipp[@]}" page-ranges=2-3
row copies-2-pages-2-3 4 - - doc.tif doc "$doc_tool --copies 2 --pages 2-3" "${doc_ipp[@]}" copies=2 page-ranges=2-3

# Rasters placed on the paper (another size than the paper's, or turned)
# print otherwise than the same pixels as an image: one row fewer inked at
# the bottom and rows differing within, also at scale 1 (none-small); PAPPL
# hands the lines over as they are, so the host's raster side is at fault.
# Marked as a known fault until it is mended.
#
# print-scaling on the printable area, by hand: the large photo fits at
# 1678/2400 of its size, 1049 x 1678 pixels, centred across ((1170 - 1049)
# / 2 = 60 in, the lower pixel); the small one fits at 1678/900, 1119 x 1678,
# 25 in; filling covers the area; at its own size the large one is cropped
# to the area and the small one is 600 x 900 pixels, (1170 - 600) / 2 = 285
# and (1678 - 900) / 2 = 389 in.
row fit-large 1 "95 35 1049 1678" - large.png large "$photo_tool --scaling fit" "${photo_ipp[@]}" print-scaling=fit
row fill-large 1 "35 35 1170 1678" - large.png large "$photo_tool --scaling fill" "${photo_ipp[@]}" print-scaling=fill
row none-large 1 "35 35 1170 1678" - large.png large "$photo_tool --scaling none" "${photo_ipp[@]}" print-scaling=none
row fit-small 1 "60 35 1119 1678" - small.png small "$photo_tool --scaling fit" "${photo_ipp[@]}" print-scaling=fit
row fill-small 1 "35 35 1170 1678" - small.png small "$photo_tool --scaling fill" "${photo_ipp[@]}" print-scaling=fill
row none-small 1 "320 424 600 900" - small.png small "$photo_tool --scaling none" "${photo_ipp[@]}" print-scaling=none

# orientation-requested of a portrait page of 1000 x 1400 pixels, fitted:
# portrait at 1170/1000, 1170 x 1638 pixels, (1678 - 1638) / 2 = 20 down;
# landscape turned to 1400 x 1000 at 1170/1400, 1170 x 836 pixels, (1678 -
# 836) / 2 = 421 down.
turn_tool="--paper a6 --print-quality draft --content text-and-graphic --scaling fit"
turn_ipp=(margins=300 "${draft[@]}" print-content-optimize=text-and-graphic print-scaling=fit)
row portrait 1 "35 55 1170 1638" - portrait.tif portrait "$turn_tool --orientation portrait" "${turn_ipp[@]}" \
  orientation-requested=3
row landscape 1 "35 456 1170 836" - portrait.tif portrait "$turn_tool --orientation landscape" "${turn_ipp[@]}" \
  orientation-requested=4

# print-color-mode auto: a grey PDF and a colour JPEG as documents; grey and
# colour pixels of the paper's size also as rasters and through the filter
# (whose defaults are this ticket's: auto colour, normal quality, the
# raster's 300 dpi, error diffusion for content of no stated kind).
row grey-pdf 1 - - greydoc.pdf - "--paper a6 --print-quality normal --resolution 300" margins=300 print-quality=4 \
  printer-resolution=300 print-color-mode=auto
row colour-jpeg 1 - - photo.jpg - "--paper a6 --print-quality normal --resolution 300" margins=300 print-quality=4 \
  printer-resolution=300 print-color-mode=auto
colour_tool="--paper a6 --margins 0 --print-quality normal --resolution 300"
colour_ipp=(margins=0 print-quality=4 printer-resolution=300 print-color-mode=auto)
row grey-pixels 1 - none grey.png grey "$colour_tool" "${colour_ipp[@]}"
row colour-pixels 1 - none colour.png colour "$colour_tool" "${colour_ipp[@]}"

# What the rows' streams hold beyond their sizes. The pages in order:
# collated copies repeat the job, page-ranges pick pages 2 and 3.
for check in "copies-2 4 document 1" "copies-2 6 document 3" "pages-2-3 1 document 2" "pages-2-3 2 document 3" \
             "copies-2-pages-2-3 3 document 2" "copies-2-pages-2-3 4 document 3"; do
  read -r name page reference reference_page <<<"$check"
  if same_pages "$name" "$page" "$reference_page" "$reference"; then pass; else
    fail "$name: page $page is not page $reference_page of the document"; fi
done
# Landscape turns the page's top to the sheet's left edge: as the page turned
# beforehand, printed upright, but for the rounding of a few rows (turning
# within the resampler filters the two axes in the other order); turned the
# other way, nearly every row would differ.
# shellcheck disable=SC2086
"$inkband" print "$work/turned.tif" -o "$work/turned-tool.prn" -q $turn_tool --orientation portrait
page_preview "$work/turned-tool.prn" 1 "$work/turned-1.png"
differing=$("$inked_box" "$work/turned-1.png" "$work/landscape-1.png" || echo 9999)
if [ "$differing" -le 17 ]; then pass; else
  fail "landscape: not the page turned a quarter counter-clockwise ($differing of its 836 rows differ)"; fi
# Auto colour: black ink alone for the grey jobs, the colour layout for the others.
for check in grey-pdf:yes grey-pixels:yes colour-jpeg:no colour-pixels:no; do
  name=${check%:*}
  mono=no
  "$inkband" inspect "$work/$name-tool.prn" | grep -q '^mode: mono ' && mono=yes
  if [ "$mono" = "${check#*:}" ]; then pass; else fail "$name: black ink only: $mono"; fi
done

echo "rows and front ends:"
cat "$work/results"
finish
