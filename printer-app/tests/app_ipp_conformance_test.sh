#!/usr/bin/env bash
# ipptool's standard suites (cups-ipp-utils: ipp-1.1, ipp-2.0, ipp-2.1,
# ipp-2.2 and ipp-everywhere), each against a fresh printer of the app, with
# sample documents of their names made here (Debian ships none): an A4 and a
# Letter PDF, a colour and a grey JPEG; the tests that need PostScript or
# the sample rasters are skipped. Every failure ipptool
# reports (each unmet expectation of a failed test) must be one listed below:
# inside PAPPL 1.3.1 or the suite itself, or one that another change mends
# ("fixed by ..."; drop those lines once it is in). A failure not listed fails
# the test; a listed one no longer seen is noted. docs/printer-app.md says
# what a client sees for each.
#   app_ipp_conformance_test.sh APP INKBAND WRITE_JPEG PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" conform
write_jpeg="$3"

# TEST NAME;EXPECTATION (extended regex on ipptool's line);CAUSE
expected_failures=$(cat <<'EOF'
RFC 8011 section 4.2.5: Get-Printer-Attributes Operation (default);printer-uri-supported \(1 values\) SAME-COUNT-AS uri-security-supported;PAPPL: a loopback client is given only the ipp:// URI, uri-security-supported still lists none and tls
RFC 8011 section 4.2.5: Get-Printer-Attributes Operation (default);uri-security-supported \(2 values\) SAME-COUNT-AS uri-authentication-supported;PAPPL: as above
Print-Job with job-hold-until;EXPECTED: job-state-reasons$;PAPPL: the answer for a job held on arrival has no job-state-reasons (PAPPL names none for the held state)
PWG 5100.12 section 6.3 - Required Printer Description Attributes;EXPECTED: job-settable-attributes-supported$;PAPPL: no Set-Job-Attributes
PWG 5100.12 section 6.3 - Required Printer Description Attributes;EXPECTED: printer-settable-attributes-supported$;PAPPL: does not list what Set-Printer-Attributes takes
PWG 5100.12 section 6.3 - Required Printer Description Attributes;EXPECTED: ippget-event-life$;PAPPL: does not state how long IPPGET events are kept
PWG 5100.12 section 6.3 - Required Printer Description Attributes;operations-supported WITH-VALUE "0x00(0E|12|14)";PAPPL: no Restart-Job, Purge-Jobs or Set-Job-Attributes
PWG 5100.12 section 6.4 - Required Printer Description Attributes;operations-supported WITH-VALUE "0x00(0E|12|14|29|2A|2B|2C|2E|2F|30|31|33|34|35|37|3A)";PAPPL: none of the IPP 2.2 job and document operations (Cancel-Document, Get-Documents, Resubmit-Job, ...)
PWG 5100.12 section 6.4 - Required Printer Description Attributes;multiple-document-jobs-supported WITH-VALUE "true";PAPPL: one document per job
PWG 5100.12 section 6.4 - Required Printer Description Attributes;which-jobs-supported WITH-VALUE "proof-print";PAPPL: no proof prints
PWG 5100.12 section 6.4 - Required Printer Description Attributes;EXPECTED: (overrides-supported|printer-alert|printer-alert-description|printer-message-from-operator)$;PAPPL: no page overrides, alerts or operator messages
PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes;EXPECTED: overrides-supported$;PAPPL: no page overrides
PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes;EXPECTED: pwg-raster-document-sheet-back$;the suite: asked of a one-sided printer too (PAPPL states it for duplex printers)
EOF
)

# printer_of SUITE:VERSION: the suite's own printer.
printer_of() { local name="${1%%:*}"; echo "${name//./-}"; }

# failures OUTPUT: "TEST NAME<TAB>LINE" for each unmet expectation of each
# failed test in ipptool's terse output (its other lines show what it got).
failures() {
  awk '
    /^    [^ ].*\[(PASS|FAIL|SKIP)\]$/ {
      failed = ($0 ~ /\[FAIL\]$/)
      name = $0; sub(/^    /, "", name); sub(/ *\[FAIL\]$/, "", name); next }
    /^    [^ ]/ { failed = 0; next }
    failed && /^        / {
      line = $0; sub(/^ +/, "", line)
      if (line ~ /^(RECEIVED:|GOT:|status-code = )/ || line ~ /^[a-z0-9-]+ \([^)]*\) = /) next
      print name "\t" line }' <<<"$1" | sort -u
}

# expected NAME LINE: prints the cause when a listed failure matches. ipptool
# cuts long test names, so a listed name need only begin with the printed one.
expected() {
  local name="$1" line="$2" test pattern cause
  while IFS=';' read -r test pattern cause; do
    [ "$test" = "*" ] || [ "${test#"$name"}" != "$test" ] || continue
    if grep -Eq -- "$pattern" <<<"$line"; then echo "$cause"; return 0; fi
  done <<<"$expected_failures"
  return 1
}

# ipptool reads a suite's documents from the suite's folder.
suites="$work/suites"
mkdir -p "$suites"
cp /usr/share/cups/ipptool/ipp-{1.1,2.0,2.1,2.2,everywhere}.test "$suites"/
write_pdf "$suites/document-a4.pdf" 1
content='0 0.6 1 rg 72 72 144 144 re f'
write_pdf_objects "$suites/document-letter.pdf" '<< /Type /Catalog /Pages 2 0 R >>' \
  '<< /Type /Pages /Kids [4 0 R] /Count 1 >>' "<< /Length ${#content} >>
stream
$content
endstream" '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>'
"$write_jpeg" "$suites/color.jpg" 400 300
"$write_jpeg" "$suites/gray.jpg" 400 300 grey
# The printer takes no PostScript, so these are never sent; ipptool reads
# every document a suite names before it runs it.
printf '%%!PS\nshowpage\n' | tee "$suites/document-a4.ps" >"$suites/document-letter.ps"

app_start
suite_list=(ipp-1.1:1.1 ipp-2.0:2.0 ipp-2.1:2.1 ipp-2.2:2.2 ipp-everywhere:2.0)
for suite in "${suite_list[@]}"; do
  mkdir -p "$out/$(printer_of "$suite")"
  "$app" add -d "$(printer_of "$suite")" -m inkband -v "file://$out/$(printer_of "$suite")" >/dev/null
done
# PAPPL counts printer-up-time in whole seconds from the printer's creation:
# 0 in its first second, which the suites refuse.
sleep 1
seen=""
for suite in "${suite_list[@]}"; do
  IFS=: read -r name version <<<"$suite"
  output=$(ipptool -I -t -T 30 -V "$version" -f "$suites/document-a4.pdf" "$(printer_uri "$(printer_of "$suite")")" \
             "$suites/$name.test" 2>&1 || true)
  if grep -qF "\"$suites/$name.test\":" <<<"$output"; then pass; else
    fail "$name did not run"; echo "$output" | tail -20; continue; fi
  echo "$name: $(grep -c '\[PASS\]$' <<<"$output") passed, $(grep -c '\[FAIL\]$' <<<"$output") failed, $(grep -c '\[SKIP\]$' <<<"$output") skipped"
  while IFS=$'\t' read -r test line; do
    [ -n "$test" ] || continue
    if cause=$(expected "$test" "$line"); then
      seen+="$cause"$'\n'
    else
      fail "$name: \"$test\": $line"
    fi
  done <<<"$(failures "$output")"
done
[ "$failures" -eq 0 ] && pass

# Listed failures that no suite showed: mended; their lines can go.
while IFS=';' read -r _ _ cause; do
  grep -qxF -- "$cause" <<<"$seen" || echo "note: not seen any more: $cause"
done <<<"$expected_failures" | sort -u
finish
