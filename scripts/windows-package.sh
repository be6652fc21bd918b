#!/usr/bin/env bash
# The Windows zip, from the cross build that scripts/windows-test.sh makes in
# build-windows/ (configured and built here when it is missing):
#   inkband-VERSION-win64.zip with bin/inkband.dll, lib/libinkband.dll.a,
#   lib/inkband.def, include/inkband/{output_api.h,version.h}, LICENSE.txt, README.txt
# and checks it: exactly those files, the DLL's version resource (read with
# objcopy) gives the project version, and the example host (linked against the
# import library) and the consumer of tests/consumers build against the
# unpacked zip and run under wine.
#   scripts/windows-package.sh   (also reached as ./run windows-package)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
# INKBAND_JOBS caps the parallel jobs (all cores by default) on a shared machine.
jobs=${INKBAND_JOBS:-$(nproc 2>/dev/null || echo 2)}
mingw=x86_64-w64-mingw32

log() { printf '== %s\n' "$*" >&2; }
fail() { printf 'windows-package: %s\n' "$*" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  log "no build-windows/: configure it as windows-test does"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$jobs" --target inkband
version=$(sed -n 's/^#define INKBAND_VERSION_STRING "\(.*\)"$/\1/p' "$build/include/inkband/version.h")
[ -n "$version" ] || fail "no version in $build/include/inkband/version.h"

name="inkband-$version-win64"
stage="$build/package/$name"
zip="$build/package/$name.zip"
log "stage $name"
rm -rf "$build/package"
mkdir -p "$stage/bin" "$stage/lib" "$stage/include/inkband"
cp "$build/inkband.dll" "$stage/bin/"
# The DLL ships without its debug sections; the build keeps them.
"$mingw-strip" --strip-debug "$stage/bin/inkband.dll"
cp "$build/libinkband.dll.a" "$root/src/interface/inkband.def" "$stage/lib/"
cp "$root/include/inkband/output_api.h" "$build/include/inkband/version.h" "$stage/include/inkband/"
cp "$root/LICENSE" "$stage/LICENSE.txt"
sed "s/@VERSION@/$version/" "$root/packaging/windows/README.txt" >"$stage/README.txt"
(cd "$build/package" && cmake -E tar cf "$zip" --format=zip "$name")
log "made $zip"

log "the zip holds exactly the shipped files"
listing=$(cd "$build/package" && cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' bin/inkband.dll include/inkband/output_api.h include/inkband/version.h \
  lib/inkband.def lib/libinkband.dll.a LICENSE.txt README.txt | sed "s|^|$name/|" | sort)
[ "$listing" = "$expected" ] || fail "zip contents differ: $(diff <(echo "$expected") <(echo "$listing"))"

unpacked="$build/package/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
pkg="$unpacked/$name"

log "the DLL's version resource"
"$mingw-objcopy" -O binary --only-section=.rsrc "$pkg/bin/inkband.dll" "$build/package/rsrc.bin"
# VS_FIXEDFILEINFO starts with the signature 0xFEEF04BD; the file version
# follows as (major << 16 | minor), (patch << 16 | build), little-endian.
offset=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$build/package/rsrc.bin" | head -1 | cut -d: -f1)
[ -n "$offset" ] || fail "inkband.dll has no VS_FIXEDFILEINFO"
read -r minor major build_number patch < <(od -An -tu2 -j $((offset + 8)) -N 8 "$build/package/rsrc.bin")
[ "$major.$minor.$patch" = "$version" ] && [ "$build_number" = 0 ] ||
  fail "the version resource says $major.$minor.$patch.$build_number, not $version"
# The strings Explorer shows are UTF-16.
utf16=$(printf '%s' "$version" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
[ "$(LC_ALL=C grep -caP "$utf16" "$build/package/rsrc.bin")" -ge 1 ] || fail "no FileVersion string $version"
log "version resource: $major.$minor.$patch.$build_number"

log "hosts built against the unpacked zip, run under wine"
hosts="$build/package/hosts"
mkdir -p "$hosts"
# The example host is built with the build line of the zip's README, run in
# the unpacked zip with the example for host.c: the line a user copies works.
readme_line=$(sed -n 's/^Build a host:[[:space:]]*//p' "$pkg/README.txt")
[ -n "$readme_line" ] || fail "README.txt has no build line"
read -r -a readme_command <<<"${readme_line//host.c/$root/examples/demo_host.c}"
(cd "$pkg" && "${readme_command[@]}" -Wall -Wextra -Werror -o "$hosts/demo_host.exe") ||
  fail "the README's build line does not build examples/demo_host.c: $readme_line"
log "README build line builds the example host: $readme_line"
"$mingw-gcc-posix" -Wall -Wextra -Werror -I"$pkg/include" -o "$hosts/print_page.exe" \
  "$root/tests/consumers/print_page.c" -L"$pkg/lib" -linkband
cp "$pkg/bin/inkband.dll" "$hosts/"
wine=$(sed -n 's/^INKBAND_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -x "$wine" ] || fail "the configure step found no wine64"
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
(cd "$hosts" && "$wine" demo_host.exe) >"$hosts/demo_host.txt" 2>/dev/null || fail "demo_host.exe failed"
grep -qE 'OutputFlush: [0-9]+ segment' "$hosts/demo_host.txt" || fail "demo_host.exe printed no page"
(cd "$hosts" && "$wine" print_page.exe page.prn) | tr -d '\r' | grep -qx "inkband $version ($version)" ||
  fail "print_page.exe failed"
[ -s "$hosts/page.prn" ] || fail "print_page.exe wrote no stream"
log "windows-package passed: $zip"
