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
mkdir -p "$work/shots"
if NODE_PATH="$modules" node "$(dirname "$0")/web/preview_page.mjs" "http://127.0.0.1:$port" /p1 "$id" \
     "$work/inspect.png" "$work/figures.json" "$width" "$height" "$work/shots"; then pass; else
  fail "the browser's checks"; fi

finish
