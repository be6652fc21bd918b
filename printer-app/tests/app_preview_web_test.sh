#!/usr/bin/env bash
# A job's previews in headless chromium (web/preview_page.mjs): the printer's
# Previews page shows a thumbnail of the page, a PNG of the page's aspect
# whose pixels are `inkband inspect --png` of the job's stream shrunk as the
# app shrinks it, the larger view on click, and ink bars with the figures
# the host's coverage gives for that stream. The PNG and the figures have
# plain URLs for scripts.
#   app_preview_web_test.sh APP INKBAND WRITE_RASTER PAGE_INK_FIGURES NODE_MODULES_DIR PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$5" preview-web
write_raster="$3"; modules="$4"
if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ] || ! command -v node >/dev/null || [ ! -d "$modules/playwright-core" ]; then
  echo "SKIP: needs chromium, node and playwright-core in $modules (./run installs them)"
  exit 77
fi

app_start
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
# Wider than a preview (1000 pixels), so that it is shrunk: by 2, to 750 x 500.
width=1500 height=1000
"$write_raster" "$work/page.pwg" "$work/page.pnm" "$width" "$height" 300 300 srgb >/dev/null
id=$(submit p1 "$work/page.pwg" photo -o inkband-mode=normal)
state=$(wait_job p1 "$id")
if [ "$state" = completed ] && valid_stream "$out/photo.prn" 1; then pass; else fail "the job: $state"; fi

"$inkband" inspect "$out/photo.prn" --png "$work/inspect.png" --width "$width" --height "$height" --mode normal -q
"$inkband" inspect "$out/photo.prn" --json --width "$width" --height "$height" --mode normal >"$work/figures.json"
# The print preview in the printer's defaults, set to draft: A4 at 300 dpi
# in the draft preset, 3 mm margins, error diffusion (content of no stated kind).
"$app" modify -d p1 -o print-quality-default=draft >/dev/null
write_pdf "$work/proof.pdf" 2
"$inkband" print "$work/proof.pdf" -o "$work/proof.prn" --paper a4 --margins 3mm --resolution 300 --mode draft \
  --dither diffusion -q
"$inkband" inspect "$work/proof.prn" --png "$work/proof.png" --paper a4 --mode draft -q
"$inkband" inspect "$work/proof.prn" --json --paper a4 --mode draft >"$work/proof.json"

mkdir -p "$work/shots"
if NODE_PATH="$modules" node "$(dirname "$0")/web/preview_page.mjs" "http://127.0.0.1:$port" /p1 "$id" \
     "$work/inspect.png" "$work/figures.json" "$width" "$height" "$work/shots" \
     "$work/proof.pdf" "$work/proof.png" "$work/proof.json"; then pass; else
  fail "the browser's checks"; fi
# The print preview sent nothing: no job, no stream.
if [ "$("$app" jobs -d p1 | wc -l)" -eq 1 ] && [ "$(ls "$out" | wc -l)" -eq 1 ]; then pass; else
  fail "the print preview printed: $("$app" jobs -d p1) / $(ls "$out")"; fi

finish
