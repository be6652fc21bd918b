#!/usr/bin/env bash
# Bad jobs end cleanly and the server keeps printing: a corrupt PNG, a PWG
# raster that ends in the middle of its page, a "PDF" that is not one and a
# job cancelled mid-page each end aborted or cancelled with a reason, leave
# no page unterminated in the stream, and the next job prints correctly; text
# is refused on arrival, leaving no job and no file.
#   app_bad_jobs_test.sh APP INKBAND WRITE_RASTER SAMPLE.png PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$5" bad
write_raster="$3"; sample="$4"

app_start
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
good_job_setup "$write_raster"

# expect_end ID STATE REASON NAME: the job ended so, with a message when aborted.
expect_end() {
  local state report
  state=$(wait_job p1 "$1")
  report=$(job_report p1 "$1")
  if [ "$state" = "$2" ] && grep -q "^ *$2 *$3" <<<"$report"; then pass; else
    fail "$4: $state, expected $2 with $3"; echo "$report" | sed 's/^/  /'; fi
}

# A PNG cut in the middle of its image data.
head -c 6000 "$sample" >"$work/corrupt.png"
id=$(submit p1 "$work/corrupt.png" corrupt-png)
expect_end "$id" aborted document-format-error "corrupt PNG"
# The rows before the damage print; the page is ended with white.
if valid_stream "$out/corrupt-png.prn" 1; then pass; else fail "the corrupt PNG left a page unterminated"; fi
good_job_prints corrupt-png

# A raster that ends after 120 of its 200 rows: the page is ended with white
# rows, so the stream is inkband print's of the rows that came, then white.
rows=$("$write_raster" "$work/cut.pwg" "$work/cut.pnm" 400 200 300 300 srgb 120)
"$inkband" print "$work/cut.pnm" -o "$work/cut-tool.prn" --resolution 300 --mode normal --dither diffusion -q
id=$(submit p1 "$work/cut.pwg" truncated-raster -o inkband-mode=normal)
expect_end "$id" aborted document-format-error "truncated raster"
if cmp -s "$out/truncated-raster.prn" "$work/cut-tool.prn"; then pass; else
  fail "the truncated raster's stream is not the page of its $rows rows ended with white"; fi
if job_report p1 "$id" | grep -q "ended after $rows of its 200 lines"; then pass; else
  fail "no message on the truncated raster"; job_report p1 "$id"; fi
good_job_prints truncated-raster

# A "PDF" that is text.
printf 'This is not a PDF but a note about one.\n' >"$work/fake.pdf"
id=$(submit p1 "$work/fake.pdf" fake-pdf -o document-format=application/pdf)
expect_end "$id" aborted document-format-error "text sent as a PDF"
if [ ! -s "$out/fake-pdf.prn" ]; then pass; else fail "the text sent as a PDF wrote a stream"; fi
good_job_prints fake-pdf

# Text, sent as application/octet-stream (none of the formats the app reads)
# or declared as text/plain (a format the printer does not list), is refused
# on arrival with client-error-document-format-not-supported by Print-Job,
# Validate-Job and Send-Document: no job takes it, nothing is written.
printf 'Dear printer, this is plain text.\n' >"$work/note.txt"
files_before=$(ls -A "$out")
for format in application/octet-stream text/plain; do
  if report=$(ipptool -T 10 -t -d format="$format" -f "$work/note.txt" "$(printer_uri p1)" \
                "$(dirname "$0")/refused_format.test" 2>&1); then pass; else
    fail "text as $format was not refused on arrival"; echo "$report" | sed 's/^/  /'; fi
done
# The app's own client says why.
if ! message=$(submit p1 "$work/note.txt" octet-text -o document-format=application/octet-stream 2>&1) &&
   grep -q "not a PDF, JPEG, PNG, TIFF, PNM, PWG or Apple raster file" <<<"$message"; then pass; else
  fail "submit of text as application/octet-stream: $message"; fi
if [ "$(ls -A "$out")" = "$files_before" ]; then pass; else fail "the refused text left files"; ls -la "$out"; fi
if ! "$app" jobs -d p1 | grep -qv -e completed -e canceled -e aborted; then pass; else
  fail "a refused document left a job waiting"; "$app" jobs -d p1; fi
good_job_prints octet-text

# A long PDF at 600 dpi, cancelled once its stream has begun: the page being
# printed is ended, the job is cancelled.
write_pdf "$work/long.pdf" 12
id=$(submit p1 "$work/long.pdf" cancelled -o print-quality=high)
# The stream is written under a temporary name until it ends.
for i in $(seq 600); do
  compgen -G "$out/.cancelled.prn-*.inkband-partial" >/dev/null && [ -s "$(compgen -G "$out/.cancelled.prn-*.inkband-partial")" ] && break
  sleep 0.05
done
"$app" cancel -d p1 -j "$id" >/dev/null
expect_end "$id" canceled job-canceled-by-user "cancelled job"
summary=$("$inkband" inspect "$out/cancelled.prn" 2>&1 || true)
pages=$(sed -n 's/^[^ ]*: [0-9]* bytes, \([0-9]*\) pages\{0,1\}, valid$/\1/p' <<<"$summary" | head -1)
if [ -n "$pages" ] && [ "$pages" -lt 12 ]; then pass; else
  fail "the cancelled job's stream: $(head -1 <<<"$summary")"; fi
good_job_prints cancelled

finish
