#!/usr/bin/env bash
# The Windows DLL must export the ten functions by name with ordinals 1 to 10
# in the alphabetical order of the names, nothing else, and import only DLLs
# that Windows itself ships: the C and C++ runtimes are linked in.
#   check_dll_exports.sh OBJDUMP DLL
set -euo pipefail
objdump="$1"
dll="$2"

headers=$("$objdump" -p "$dll")

expected="1 OutputClose
2 OutputComplete
3 OutputFlush
4 OutputFormFeed
5 OutputInit
6 OutputInitPart
7 OutputInitTwo
8 OutputOpen
9 OutputProduce
10 OutputProduceTwo"

# objdump lists each name with its ordinal less the ordinal base.
base=$(awk '/^Ordinal Base/ {print $3; exit}' <<<"$headers")
actual=$(awk -v base="${base:-0}" '
  /^\[Ordinal\/Name Pointer\] Table/ {inTable = 1; next}
  inTable && /^[[:space:]]*$/ {exit}
  inTable {
    line = $0
    sub(/^[[:space:]]*\[[[:space:]]*/, "", line)
    split(line, parts, /\][[:space:]]*/)
    print parts[1] + base, parts[2]
  }' <<<"$headers" | sort -n)
# Ordinal-only exports would have an address and no name.
addresses=$(awk '/^[[:space:]]*Export Address Table[[:space:]]+[0-9a-fA-F]+$/ {print $4; exit}' <<<"$headers")

status=0
if [ "$actual" != "$expected" ]; then
  echo "exports differ"
  echo "expected:"; echo "$expected"
  echo "actual:"; echo "${actual:-(none found)}"
  status=1
fi
if [ -z "$addresses" ] || [ $((16#$addresses)) -ne 10 ]; then
  echo "the export address table has ${addresses:-no} entries (hexadecimal), not 10"
  status=1
fi

imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers")
echo "imports: $(echo $imports)"
for name in $imports; do
  case "${name,,}" in
    kernel32.dll | ntdll.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | advapi32.dll | user32.dll) ;;
    *) echo "imports $name, which Windows does not ship"; status=1 ;;
  esac
done
[ -n "$imports" ] || { echo "no import table found"; status=1; }

[ $status -eq 0 ] && echo "exports: $(echo $actual)"
exit $status
