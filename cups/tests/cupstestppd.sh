#!/usr/bin/env bash
# cupstestppd on the compiled PPD, with the filter where CUPS looks for it
# (under a scratch root): the PPD must PASS; its warnings are shown.
#   cupstestppd.sh CUPSTESTPPD PPD FILTER
set -uo pipefail
cupstestppd="$1"
ppd="$2"
filter="$3"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
serverbin=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)
mkdir -p "$root$serverbin/filter"
ln -s "$filter" "$root$serverbin/filter/rastertoinkband"

status=0
"$cupstestppd" -R "$root" "$ppd" >"$root/report" 2>&1 || status=$?
cat "$root/report"
if [ "$status" -ne 0 ] || ! head -1 "$root/report" | grep -q ': PASS$'; then
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed ($(grep -c 'WARN' "$root/report") warnings)"
