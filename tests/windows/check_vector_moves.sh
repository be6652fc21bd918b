#!/usr/bin/env bash
# The 64-bit Windows stack is only 16-byte aligned and mingw-w64 GCC does not
# realign it, so an aligned 32- or 64-byte move (vmovdqa, vmovdqa32/64,
# vmovaps, vmovapd on a ymm or zmm register) to or from a stack slot faults
# whenever the slot happens to sit 16 bytes off. The cross toolchain has the
# assembler encode such moves unaligned (cmake/mingw-w64-x86_64.cmake); this
# check fails when one is left in FILE, and when one of the named functions
# (the vector kernels the build must carry) holds no ymm or zmm instruction.
#   check_vector_moves.sh OBJDUMP FILE [FUNCTION:REGISTER...]
# FUNCTION is a symbol's name or a part of it, REGISTER ymm or zmm.
set -euo pipefail
objdump="$1"
file="$2"
shift 2

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$objdump" -d --no-show-raw-insn "$file" >"$listing"

status=0
# Lines of the form "  addr:  mnemonic operands", under "addr <symbol>:" headers.
stack_moves=$(awk '
  /^[0-9a-f]+ <.*>:$/ { symbol = $2; next }
  $2 ~ /^vmov(aps|apd|dqa|dqa32|dqa64)$/ && $3 ~ /%[yz]mm/ && $3 ~ /\(%(rsp|rbp)/ { print symbol, $0 }
' "$listing")
if [ -n "$stack_moves" ]; then
  echo "aligned 32- or 64-byte moves on the stack, which faults on Windows:"
  echo "$stack_moves"
  status=1
fi

for wanted in "$@"; do
  function="${wanted%%:*}" register="${wanted##*:}"
  count=$(awk -v f="$function" -v r="%$register" '
    /^[0-9a-f]+ <.*>:$/ { inside = index($2, f) > 0; next }
    inside && index($0, r) > 0 { n++ }
    END { print n + 0 }' "$listing")
  if [ "$count" -eq 0 ]; then
    echo "$function holds no $register instruction: the build left that vector path out"
    status=1
  else
    echo "$function: $count $register instructions"
  fi
done

[ $status -eq 0 ] && echo "no aligned 32- or 64-byte stack moves in $(basename "$file")"
exit $status
