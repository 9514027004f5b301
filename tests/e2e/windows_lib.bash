# What the Windows end-to-end scripts add to lib.bash: the packed game unpacked and run under
# Wine, and the message boxes a socket failure shows answered. Sourced by windows_*.sh after
# setting ZIP (the packed game) and RUN (a run folder beside which screenshots are kept).

source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"

WINE=${TALVRIN_WINE:-/usr/lib/wine/wine64}
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine || true)
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
# A Wine of the script's own: one wineserver per prefix, and the script ends its Wine (below),
# so it runs beside the other scripts and the unit cases. Its prefix is the shared one linked
# file by file (no room taken); the registry files, which Wine rewrites, and the users' folders,
# where the game keeps its own files, are copies.
# scripts/windows.sh hands them a copy that no unit case writes into.
SHARED_PREFIX=${TALVRIN_E2E_WINEPREFIX:-${WINEPREFIX:-$(dirname "$RUN")/wineprefix}}
export WINEPREFIX=$WORK/wineprefix
if [ -f "$SHARED_PREFIX/system.reg" ]; then
    cp -al "$SHARED_PREFIX" "$WINEPREFIX" || fail "cannot link the Wine prefix $SHARED_PREFIX"
    for reg in "$SHARED_PREFIX"/*.reg; do
        cp --remove-destination "$reg" "$WINEPREFIX/" || fail "cannot copy $reg"
    done
    rm -rf "$WINEPREFIX/drive_c/users"
    cp -a "$SHARED_PREFIX/drive_c/users" "$WINEPREFIX/drive_c/" || fail "cannot copy the users' folders"
fi

WINESERVER=$(dirname "$WINE")/wineserver
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo true)

# Wine's own processes (the desktop's among them) stay bound to this script's display: they end
# with it, before the display goes.
stop_wine() {
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
}
EXIT_HOOKS+=(stop_wine)

# need_wine: the tools of the Windows scripts and a Wine are installed.
need_wine() {
    need_tools unzip
    [ -n "$WINE" ] && [ -x "$WINE" ] || fail "no wine64"
}

# watch_message_boxes: a message box (a socket failure's report) would hold a program until
# someone presses OK: every one that shows is noted in boxes.txt and closed through its close
# button, which needs no focus (tests/support/answer_boxes.py).
watch_message_boxes() {
    python3 "$E2E_DIR/../support/answer_boxes.py" "$WORK/boxes.txt" &
    GAME_PIDS+=($!)
}

# no_message_box: fails when any message box has shown.
no_message_box() { [ ! -s "$WORK/boxes.txt" ] || fail "a message box showed: $(cat "$WORK/boxes.txt")"; }

# ensure_prefix: no Wine left from an earlier run, and a Wine prefix (made here when there was
# none to link).
ensure_prefix() {
    stop_wine
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        WINEDLLOVERRIDES="mscoree,mshtml=" "$WINE" wineboot -i >"$WORK/wineboot.log" 2>&1 ||
            fail "wineboot failed"
    fi
}

# unpack DIR: the zip unpacked into DIR as a user unpacks it; GAME_DIR is its talvrin folder.
unpack() {
    mkdir -p "$1"
    unzip -q "$ZIP" -d "$1" || fail "cannot unpack $ZIP"
    GAME_DIR=$1/talvrin
    [ -f "$GAME_DIR/talvrin.exe" ] || fail "no talvrin/talvrin.exe in $ZIP"
}

# launch_windows NAME DIR: talvrin.exe of DIR under Wine, as a double click starts it (its
# folder as the working directory); sets NAME_PID and NAME_WIN.
launch_windows() { launch "$1" "$2" "$WINE" talvrin.exe; }
