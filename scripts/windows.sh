#!/usr/bin/env bash
# Cross-builds a static talvrin.exe for 64-bit Windows and packs it with the run folder into
# dist/talvrin-windows.zip.
#   scripts/windows.sh          install what is missing, build and pack
#   scripts/windows.sh test     the same with the tests, then run them under Wine and Xvfb
# The run folder (pictures, sounds, course maps, Config.ini) and the icon come from a native
# build, because the asset generator runs on the build machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
what=${1:-pack}
jobs=${JOBS:-$(nproc)}
native=${TALVRIN_NATIVE_BUILD:-$root/build-win-native}
cross=${TALVRIN_WINDOWS_BUILD:-$root/build-windows}
zip=$root/dist/talvrin-windows.zip
mingw=x86_64-w64-mingw32

started=$(date +%s)
say() { echo "windows: $*"; }

scripts/install-deps.sh windows
# Beside the common list: the GoogleTest sources the cross build compiles (Debian ships only
# Linux libraries of it) and unzip for the end-to-end tests, which unpack the zip.
extra=()
if [ "$what" = test ]; then
  [ -f /usr/src/googletest/CMakeLists.txt ] || extra+=(googletest)
  command -v unzip >/dev/null 2>&1 || extra+=(unzip)
fi
if [ ${#extra[@]} -gt 0 ]; then
  echo "Installing: ${extra[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${extra[@]}"
fi

say "native build for the run folder ($native)"
# A native build named by the caller (the test command's own) is used as it is configured.
if [ -z "${TALVRIN_NATIVE_BUILD:-}" ] || [ ! -f "$native/CMakeCache.txt" ]; then
  # Its tests only for the shell's test program, which records the Linux side's replays.
  native_tests=OFF
  [ "$what" = test ] && native_tests=ON
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVRIN_TESTS=$native_tests \
    -DTALVRIN_BENCH=OFF >/dev/null
fi
native_targets=(talvrin_assets)
# The Linux side of the cross-play and replay tests.
[ "$what" = test ] && native_targets+=(talvrin test_shell)
cmake --build "$native" -j "$jobs" --target "${native_targets[@]}"

tests=OFF
[ "$what" = test ] && tests=ON
say "cross build ($cross)"
# -O2, as the Linux build: -O3 would only make the tests slower to compile.
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DTALVRIN_HOST_RUN_DIR="$native/run" \
  -DTALVRIN_STB_DIR=/usr/include/stb -DTALVRIN_TESTS=$tests -DTALVRIN_BENCH=OFF \
  -DTALVRIN_WERROR="${TALVRIN_WERROR:-OFF}" \
  -DTALVRIN_WINDOWS_ZIP="$zip" >/dev/null
cmake --build "$cross" -j "$jobs"

exe=$cross/run/talvrin.exe
# Only the system's own DLLs may be imported: the runtime is linked in.
imports=$("$mingw-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
system_dlls=" kernel32.dll user32.dll gdi32.dll winmm.dll ws2_32.dll msvcrt.dll advapi32.dll \
shell32.dll ole32.dll msimg32.dll "
for dll in $imports; do
  if [[ "$system_dlls" != *" $dll "* ]]; then
    echo "windows: talvrin.exe imports $dll, which is not a system DLL" >&2
    exit 1
  fi
done
say "imports: $(echo $imports)"

say "packing $zip"
stage=$cross/package
rm -rf "$stage" && mkdir -p "$stage/talvrin" "$(dirname "$zip")"
cp "$exe" "$stage/talvrin/"
for item in image sound Sound TileMap Config.ini; do
  cp -r "$cross/run/$item" "$stage/talvrin/"
done
rm -f "$zip"
# Python's zipfile marks the UTF-8 names as UTF-8 (flag bit 11), which Windows' own unpacking
# reads; Info-ZIP's zip writes the same bytes unmarked, and Windows would read the Hangul names
# in the OEM code page.
python3 - "$stage" "$zip" <<'PY'
import os, sys, zipfile
stage, out = sys.argv[1], sys.argv[2]
count = 0
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(stage):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, stage))
            count += 1
with zipfile.ZipFile(out) as z:
    for entry in z.infolist():
        if not entry.filename.isascii() and not entry.flag_bits & 0x800:
            sys.exit(f"{entry.filename} is not marked as UTF-8")
print(f"windows: {count} files, {os.path.getsize(out) // 1024} KiB")
PY

packed=$(date +%s)
if [ "$what" = test ]; then
  export WINEPREFIX=$cross/wineprefix WINEDEBUG=-all
  if [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
  else
    wine=$(command -v wine64 || command -v wine) wineserver=$(command -v wineserver)
  fi

  # Wine's windows need an X display: a private Xvfb on the first free display number.
  display_file=$cross/xvfb.display
  : >"$display_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" \
    >"$cross/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$display_file")
  say "Xvfb on $DISPLAY"
  # A socket failure's message box waits for its OK, as a user would give it; the tests that end
  # the program through one get it from here, through the box's close button: a key pressed at
  # it would need Wine's focus, which the windows of the tests running beside it take.
  python3 "$root/tests/support/answer_boxes.py" &
  watcher_pid=$!
  trap 'kill $watcher_pid $xvfb_pid 2>/dev/null || true; "$wineserver" -k 2>/dev/null || true' EXIT

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating the Wine prefix $WINEPREFIX"
    # No Mono or Gecko: their installers would ask on screen.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i
  fi
  # Hangul through the default GUI font's system link, as Windows does with its Korean fonts.
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'NanumGothic.ttf,NanumGothic' /f >/dev/null

  # The end-to-end scripts make Wines of their own from a copy of the prefix taken before any
  # case runs (linked, no room taken): the unit cases make and remove files in the shared one
  # while a script copies it.
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$cross/wineprefix-e2e"
  cp -al "$WINEPREFIX" "$cross/wineprefix-e2e"
  # One Wine session for the listing and every unit case: the server kept up (-p, ended by the
  # trap) and its own processes (services, the desktop) started before the first case. Left
  # alone it ends a few seconds after its last process, and the first cases of a run then came
  # up beside a new session's own processes; now and then one of them passed and its process
  # did not end.
  "$wineserver" -p
  "$wine" wineboot >/dev/null 2>&1 || true
  # The two runs below would each list the cases of every test program when they start, writing
  # the same files at the same time: listed once here.
  (cd "$cross" && ctest -N >/dev/null)

  built=$(date +%s)
  say "build and pack took $((packed - started)) s, Wine's set-up $((built - packed)) s; running the tests"
  # The end-to-end scripts (each with a Wine of its own) beside the unit cases. Wine itself now
  # and then fails a process that passed (its PulseAudio driver asserts at the exit): a unit
  # case that fails under Wine runs once more.
  (cd "$cross" && TALVRIN_E2E_WINEPREFIX="$cross/wineprefix-e2e" ctest --output-on-failure -j 2 -L e2e) \
    >"$cross/e2e.log" 2>&1 &
  e2e_pid=$!
  unit_status=0
  (cd "$cross" && ctest --output-on-failure -j 4 -LE e2e --repeat until-pass:2) || unit_status=$?
  e2e_status=0
  wait "$e2e_pid" || e2e_status=$?
  cat "$cross/e2e.log"
  [ "$unit_status" = 0 ] && [ "$e2e_status" = 0 ] || { say "tests failed"; exit 1; }
  say "tests took $(($(date +%s) - built)) s"
fi
say "done in $(($(date +%s) - started)) s"
