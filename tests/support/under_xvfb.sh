#!/usr/bin/env bash
# A GoogleTest program with an Xvfb of its own as the display, through SDL's X11 driver, for the
# cases that only a real X server can show: it fails when none of them ran or any skipped.
RUN=${TALVRIN_RUN_DIR:?TALVRIN_RUN_DIR names the run folder}
source "$(dirname "$0")/../e2e/lib.bash"
command -v Xvfb >/dev/null 2>&1 || fail "missing tools: Xvfb (scripts/install-deps.sh test)"
start_xvfb 640x480
SDL_VIDEODRIVER=x11 "$@" 2>&1 | tee "$WORK/cases.txt"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
if ! grep -q '^\[  PASSED  \] [1-9]' "$WORK/cases.txt" || grep -q '^\[  SKIPPED \]' "$WORK/cases.txt"; then
    fail "the cases did not run on the X display"
fi
