#!/usr/bin/env bash
# The web pages in headless chromium (web/web_interface.mjs): status, printing
# defaults, media, jobs, logs and adding a printer load; a default set in the
# form reaches the printer; the test page prints into the device's folder as
# a valid stream in the mode chosen. The pages read as text, not keywords,
# in browsers set to en-US, en-GB and de (web/localized_pages.mjs).
#   app_web_test.sh APP INKBAND NODE_MODULES_DIR PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" web
modules="$3"
if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ] || ! command -v node >/dev/null || [ ! -d "$modules/playwright-core" ]; then
  echo "SKIP: needs chromium, node and playwright-core in $modules (./run installs them)"
  exit 77
fi

app_start
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
mkdir -p "$work/shots"
if NODE_PATH="$modules" node "$(dirname "$0")/web/web_interface.mjs" "http://127.0.0.1:$port" /p1 \
     "$work/shots"; then pass; else fail "the browser's checks"; fi
# The test page above may still be printing (slowly, under the sanitizers):
# the pages below read the printer's state.
for i in $(seq 600); do "$app" status -d p1 | grep -q idle && break; sleep 0.1; done
for locale in en-US en-GB de; do
  if NODE_PATH="$modules" node "$(dirname "$0")/web/localized_pages.mjs" "http://127.0.0.1:$port" /p1 "$locale"; then
    pass; else fail "the pages in $locale"; fi
done

for i in $(seq 600); do
  [ "$(job_state p1 1)" = completed ] && break
  sleep 0.1
done
if [ "$(job_state p1 1)" = completed ] && valid_stream "$out/Test Page.prn" 1; then pass; else
  fail "the test page: $(job_state p1 1)"; ls -la "$out"; fi
if grep -q "Job 1\] inkband-mode fine:" "$work/log"; then pass; else fail "the test page was not printed in the mode set"; fi

finish
