#!/usr/bin/env bash
# The ink levels: printed pages lower each ink by the ink the job's own
# stream lays down (`inkband inspect --json` of it, on the sheet, in full A4
# pages at 600 dpi, over the capacity the printer's defaults set), through
# printer-supply and marker-levels; copies count; an ink used up raises
# marker-supply-empty; the levels survive a restart (the second run with
# previews off, so the pages are measured without them); the web page's
# "Replaced" resets an ink, with PAPPL's form token and not without it.
#   app_ink_levels_test.sh APP INKBAND PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$3" ink-levels

# The inks in the order of printer-supply, by the letters of inkband inspect.
letters="C M Y K k H"

cat >"$work/supplies.test" <<'TEST'
{
	NAME "Supplies"
	OPERATION Get-Printer-Attributes
	GROUP operation-attributes-tag
	ATTR charset attributes-charset utf-8
	ATTR language attributes-natural-language en
	ATTR uri printer-uri $uri
	STATUS successful-ok
	EXPECT printer-supply OF-TYPE octetString COUNT 6 SAME-COUNT-AS printer-supply-description
	EXPECT printer-supply WITH-ALL-VALUES "/^index=[0-5];type=ink;maxcapacity=100;level=[0-9]+;colorantname=(cyan|magenta|yellow|black|gray|light-gray);$/"
	EXPECT marker-levels COUNT 6
	DISPLAY marker-levels
	DISPLAY printer-supply
	DISPLAY printer-state-reasons
}
TEST
# supplies: ipptool's report (it fails on PAPPL's own faults too, so its
# EXPECT lines are looked at alone); levels: marker-levels as "C M Y K k H";
# reasons: printer-state-reasons.
supplies() { ipptool -t -T 10 "$(printer_uri p1)" "$work/supplies.test" 2>&1 || true; }
levels() { supplies | sed -n 's/^ *marker-levels (1setOf integer) = //p' | tr , ' '; }
reasons() { supplies | sed -n 's/^ *printer-state-reasons ([^)]*) = //p'; }

# A dense A6 picture: bands of black, grey, cyan, magenta and yellow; and a black one.
python3 - "$work" <<'PY'
import sys
w, h = 620, 874
bands = [(0, 0, 0), (160, 160, 160), (0, 255, 255), (255, 0, 255), (255, 255, 0)]
rows = b"".join(bytes(bands[y * len(bands) // h]) * w for y in range(h))
open(sys.argv[1] + "/dense.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + rows)
open(sys.argv[1] + "/black.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(w * h * 3))
PY

# used STREAM MODE: the ink each ink takes for the stream's pages (copies
# are pages of the stream), in full pages, as "C M Y K k H".
used() {
  "$inkband" inspect "$1" --json --paper a6 --mode "$2" | python3 -c '
import json, sys
summary = json.load(sys.stdin)
used = dict.fromkeys(sys.argv[1].split(), 0.0)
for page in summary["pages"]:
    canvas = page["coverage"]
    for plane in canvas["planes"]:
        # 300 dpi: a pixel is four of a full page at 600 dpi.
        used[plane["plane"]] += plane["ink_percent"] / 100 * canvas["width"] * canvas["height"] * 4 / (4961 * 7016)
print(" ".join(repr(used[ink]) for ink in sys.argv[1].split()))' "$letters"
}

# add A B: the inks' sums.
add() { python3 -c 'import sys; print(" ".join(repr(float(a) + float(b)) for a, b in zip(sys.argv[1].split(), sys.argv[2].split())))' "$1" "$2"; }

# expect_levels WHAT USED: marker-levels become those of USED over a
# capacity of 1 full page (rounded up, within a hair of either side of a
# whole per cent) within 15 s.
expect_levels() {
  local what="$1" wanted="$2" got="" i
  for i in $(seq 150); do
    got=$(levels)
    if python3 -c '
import math, sys
used = [float(v) for v in sys.argv[1].split()]
got = [int(v) for v in sys.argv[2].split()]
ok = len(got) == len(used) and all(
    math.ceil(100 * max(0.0, 1 - u) - 1e-6) <= g <= math.ceil(100 * max(0.0, 1 - u) + 1e-6) for u, g in zip(used, got))
sys.exit(0 if ok else 1)' "$wanted" "$got"; then pass; return 0; fi
    sleep 0.1
  done
  fail "$what: marker-levels $got, for ink used $wanted"
}

# print_job FILE NAME MODE COPIES: a Print-Job of the PNM on A6 at 300 dpi,
# filling the sheet; waits for it. The stream goes to $out/NAME.prn.
print_job() {
  local id log
  cat >"$work/$2.test" <<TEST
{
	NAME "Print-Job"
	OPERATION Print-Job
	GROUP operation-attributes-tag
	ATTR charset attributes-charset utf-8
	ATTR language attributes-natural-language en
	ATTR uri printer-uri \$uri
	ATTR name requesting-user-name \$user
	ATTR mimeMediaType document-format application/octet-stream
	ATTR name job-name $2
	GROUP job-attributes-tag
	ATTR keyword media iso_a6_105x148mm
	ATTR enum print-quality 3
	ATTR keyword print-scaling fill
	ATTR keyword inkband-mode $3
	ATTR integer copies $4
	FILE $1
	STATUS successful-ok
	DISPLAY job-id
}
TEST
  log=$(ipptool -t -T 60 "$(printer_uri p1)" "$work/$2.test" 2>&1) || true
  id=$(sed -n 's/^ *job-id (integer) = \([0-9]*\)$/\1/p' <<<"$log")
  [ -n "$id" ] || { fail "$2 was not taken: $(tail -5 <<<"$log")"; return 1; }
  state=$(wait_job p1 "$id")
  if [ "$state" = completed ] && valid_stream "$out/$2.prn" "$4"; then pass; else fail "$2: $state"; fi
}

app_start
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
capacities=()
for ink in cyan magenta yellow black gray light-gray; do capacities+=(-o "inkband-ink-capacity-$ink-default=1"); done
"$app" modify -d p1 "${capacities[@]}" >/dev/null
expect_levels "a new printer" "0 0 0 0 0 0"
report=$(supplies)
if grep -q "printer-supply (1setOf octetString) = index=0;type=ink;" <<<"$report" && ! grep -q "EXPECTED:" <<<"$report"; then
  pass; else fail "printer-supply: $report"; fi

# Four inks in normal, five (C M Y k H) in fine-h.
print_job "$work/dense.ppm" dense-cmyk normal 1
total=$(used "$out/dense-cmyk.prn" normal)
expect_levels "after a dense page in normal" "$total"
print_job "$work/dense.ppm" dense-cmykh fine-h 1
total=$(add "$total" "$(used "$out/dense-cmykh.prn" fine-h)")
expect_levels "after a dense page in fine-h" "$total"
if [ "$(reasons)" = none ]; then pass; else fail "reasons with every ink above 10 %: $(reasons)"; fi

# Kept across a restart, which does not count anything twice; previews off from here on.
app_stop
if grep -q '^printer 1 cyan ' "$work/state.ink"; then pass; else fail "no levels beside the state: $(cat "$work/state.ink" 2>&1)"; fi
app_start -o preview-space=0
expect_levels "after a restart" "$total"

# Four copies of a black page leave a few per cent of black (low), a fifth
# page uses it up (empty).
print_job "$work/black.ppm" black normal 4
total=$(add "$total" "$(used "$out/black.prn" normal)")
expect_levels "after four copies of a black page" "$total"
case "$(reasons)" in *marker-supply-low*) pass ;; *) fail "black below 10 %, the reasons: $(reasons)" ;; esac
print_job "$work/black.ppm" black-again normal 1
total=$(add "$total" "$(used "$out/black-again.prn" normal)")
expect_levels "after a fifth black page" "$total"
case "$(reasons)" in *marker-supply-empty*) pass ;; *) fail "black used up, the reasons: $(reasons)" ;; esac

# "Replaced" on the web page, with PAPPL's form token.
page=$(curl -s -m 10 "http://127.0.0.1:$port/p1/ink")
session=$(sed -n 's/.*name="session" value="\([^"]*\)".*/\1/p' <<<"$page" | head -1)
if [ -n "$session" ] && grep -q 'data-ink="black" data-level="0"' <<<"$page"; then pass; else
  fail "the ink page: $(head -c 600 <<<"$page")"; fi
refused=$(curl -s -m 10 --data "session=wrong&replaced=black" "http://127.0.0.1:$port/p1/ink")
if grep -q "Invalid form submission" <<<"$refused" && grep -q 'data-ink="black" data-level="0"' <<<"$refused"; then pass; else
  fail "a replacement without the form's token was taken"; fi
replaced=$(curl -s -m 10 --data "session=$session&replaced=black" "http://127.0.0.1:$port/p1/ink")
if grep -q "Black ink replaced" <<<"$replaced" && grep -q 'data-ink="black" data-level="100"' <<<"$replaced"; then pass; else
  fail "the replacement: $(grep -o '<div class="banner">[^<]*' <<<"$replaced")"; fi
read -r c m y k lk h <<<"$total"
total="$c $m $y 0 $lk $h"
expect_levels "after black was replaced" "$total"
case "$(reasons)" in *marker-supply*) fail "reasons after the replacement: $(reasons)" ;; *) pass ;; esac

app_stop
app_start
expect_levels "after a replacement and a restart" "$total"

finish
