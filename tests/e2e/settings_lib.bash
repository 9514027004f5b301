# What the read-only settings scripts share (settings_readonly.sh, windows_settings.sh): the
# run folder's read-only Config.ini ($SHIPPED) and the user's own file ($OWN) that the game keeps
# its settings in instead, changed by the sound keys on the title. Sourced after lib.bash; the
# script sets SHIPPED, OWN, SETTINGS_WAIT (the seconds a change may take to show) and keys
# KEY... (the keys pressed in $GAME_WIN), and calls remember_shipped before the game starts.

remember_shipped() { SHIPPED_SUM=$(sha256sum <"$SHIPPED"); }

setting() { sed -n "s/^$1=//p" "$OWN" 2>/dev/null | tr -d '\r'; }
volume_is() { [ "$(setting Volume)" = "$1" ] && [ "$(setting Muted)" = 0 ]; }

shipped_untouched() {
    [ "$(stat -c %a "$SHIPPED")" = 444 ] || fail "the read-only Config.ini is $(stat -c %a "$SHIPPED") now"
    [ "$(sha256sum <"$SHIPPED")" = "$SHIPPED_SUM" ] || fail "the read-only Config.ini was changed"
    [ -z "$(find "$(dirname "$SHIPPED")" -maxdepth 1 -name '*.new-*')" ] ||
        fail "a half-written file is left beside the read-only one"
}

# kept_after_first_changes NAME SHOWN: M, then - twice: muted, then 90 %, then 80 %, all kept in
# $OWN, a copy of the read-only file with the sound's keys added, and the player told once that
# the settings are kept in SHOWN (the path as the program shows it).
kept_after_first_changes() {
    keys m minus minus
    wait_for "Volume=80 and Muted=0 in $OWN" "$SETTINGS_WAIT" volume_is 80
    wait_log "$1" "talvrin: the settings notice shows: Settings are kept in $2" "$SETTINGS_WAIT"
    shot "$GAME_WIN" "$1-notice" # to look at: the notice under the volume
    [ "$(log_count "$1" "the settings notice shows")" = 1 ] || fail "the notice was shown more than once"
    grep -q '^IP=127.0.0.1' "$OWN" || fail "the copy lost the read-only file's address"
    grep -q '^Climb=' "$OWN" || fail "the copy lost the read-only file's keys"
    [ "$(stat -c %a "$OWN")" != 444 ] || fail "the copy is read-only itself"
    shipped_untouched
}

# read_back_after_restart NAME SHOWN: started again, the sound level comes from $OWN (80 % - 10 =
# 70 %), which is not made anew from the read-only file, and the player is told again, once.
read_back_after_restart() {
    keys minus
    wait_for "Volume=70 in $OWN (80 read back from it)" "$SETTINGS_WAIT" volume_is 70
    wait_log "$1" "talvrin: the settings notice shows: Settings are kept in $2" "$SETTINGS_WAIT"
    shipped_untouched
}
