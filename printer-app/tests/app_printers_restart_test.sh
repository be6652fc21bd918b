#!/usr/bin/env bash
# Two printers print at once, each its own correct stream; a restart of the
# server keeps both printers and the defaults set on them.
#   app_printers_restart_test.sh APP INKBAND WRITE_RASTER PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" two
write_raster="$3"

app_start
mkdir -p "$out/a" "$out/b"
"$app" add -d pa -m inkband -v "file://$out/a" >/dev/null
"$app" add -d pb -m inkband -v "file://$out/b" >/dev/null
"$app" modify -d pb -o inkband-mode-default=fine-h >/dev/null

# Each printer gets a page of its own, sent at once; pa prints in its
# automatic mode (plain paper, normal quality, error diffusion), pb in the
# defaults set on it.
"$write_raster" "$work/a.pwg" "$work/a.pnm" 1200 900 600 600 srgb >/dev/null
"$write_raster" "$work/b.pwg" "$work/b.pnm" 900 1200 600 600 sgray >/dev/null
"$inkband" print "$work/a.pnm" -o "$work/a-tool.prn" --resolution 600 --mode normal --dither diffusion -q
"$inkband" print "$work/b.pnm" -o "$work/b-tool.prn" --resolution 600 --mode fine-h --dither diffusion -q
check_both() {
  submit pa "$work/a.pwg" "a-$1" >/dev/null &
  local sending=$!
  submit pb "$work/b.pwg" "b-$1" >/dev/null
  wait "$sending"
  for printer in pa:a pb:b; do
    IFS=: read -r name letter <<<"$printer"
    local id state
    id=$("$app" jobs -d "$name" | awk -v n="$letter-$1" '$NF == n { print $1 }' | head -1)
    state=$(wait_job "$name" "$id")
    if [ "$state" = completed ] && cmp -s "$out/$letter/$letter-$1.prn" "$work/$letter-tool.prn"; then pass; else
      fail "$name $1: $state, stream differs"; fi
  done
}
check_both before

app_stop
app_start
for printer in pa pb; do
  if "$app" jobs -d "$printer" >/dev/null 2>&1; then pass; else fail "$printer is gone after the restart"; fi
done
cat >"$work/defaults.test" <<'IPP'
{
	OPERATION Get-Printer-Attributes
	GROUP operation-attributes-tag
	ATTR charset attributes-charset utf-8
	ATTR language attributes-natural-language en
	ATTR uri printer-uri $uri
	STATUS successful-ok
	DISPLAY inkband-mode-default
}
IPP
defaults=$(ipptool -T 10 "$(printer_uri pb)" "$work/defaults.test" 2>&1 || true)
if grep -q "fine-h" <<<"$defaults"; then pass; else fail "pb's default mode after the restart: $defaults"; fi
check_both after

finish
