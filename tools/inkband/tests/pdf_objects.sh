# Shared by the shell tests that need a small PDF: writes the numbered
# objects given, from 1, with the cross-reference table and the trailer a
# reader looks for (object 1 must be the catalog).
#   source pdf_objects.sh; write_pdf_objects FILE OBJECT...
write_pdf_objects() {
  local file="$1" position=9 offsets=() object offset i=0
  shift
  {
    printf '%%PDF-1.4\n'
    for object in "$@"; do
      i=$((i + 1))
      offsets+=("$position")
      object="$i 0 obj
$object
endobj
"
      printf '%s' "$object"
      position=$((position + ${#object}))
    done
    printf 'xref\n0 %d\n0000000000 65535 f \n' "$((i + 1))"
    for offset in "${offsets[@]}"; do printf '%010d 00000 n \n' "$offset"; done
    printf 'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' "$((i + 1))" "$position"
  } >"$file"
}
