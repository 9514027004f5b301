#!/usr/bin/env bash
# The game as a player gets it: started from another working directory with its run folder
# beside the program, installed with cmake --install into a prefix, and packed as a Debian
# package. Each one shows the title; the installed desktop entry and AppStream data validate,
# the icons are there at every size, and an installed game keeps its settings in the user's own
# folder, made from the shipped file.
BIN=$(realpath "$1")
RUN=$(realpath "$2")
BUILD=$(dirname "$RUN")
source "$(dirname "$0")/lib.bash"

need_tools
for tool in desktop-file-validate appstreamcli dpkg-deb cpack cmake; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "no $tool (apt-get install desktop-file-utils appstream dpkg cmake)"
done
start_xvfb

IMAGE=$RUN/image
ICON_SIZES="16 24 32 48 64 128 256"
export HOME=$WORK/home
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"

is_title() {
    local shot=$1 frame
    same_region "$shot" "$IMAGE/menu.bmp" 0 0 181 600 || return 1
    same_region "$shot" "$IMAGE/menu.bmp" 0 390 1000 210 || return 1
    for frame in 1 2 3; do
        same_region "$shot" "$IMAGE/w$frame.bmp" 181 90 638 300 0 0 && return 0
    done
    return 1
}

# title_from PROGRAM NAME: the program started from / reaches its title; then it is closed.
title_from() {
    launch GAME / "$1"
    place "$GAME_WIN" 0 0
    move_to "$GAME_WIN" 20 20
    wait_screen "$2: the title when started from /" 10 "$GAME_WIN" "$2" is_title
    close_window "$GAME_WIN"
    expect_exit GAME 0 10
}

# 1. The build's run folder, the program started from elsewhere.
title_from "$RUN/talvrin" from-root
[ ! -e "$HOME/.config/talvrin" ] || fail "a writable run folder still made the user's settings"
echo "started from /: the title shows"

# 2. cmake --install into a prefix of our own.
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || fail "cmake --install failed"
for file in bin/talvrin share/talvrin/Config.ini share/talvrin/image/menu.bmp \
    share/talvrin/TileMap/TileMap2.txt share/talvrin/Sound/GameSound/01_Effect.wav \
    share/applications/org.talvrin.Talvrin.desktop share/metainfo/org.talvrin.Talvrin.metainfo.xml; do
    [ -f "$PREFIX/$file" ] || fail "cmake --install put no $file"
done
for n in $ICON_SIZES; do
    icon=$PREFIX/share/icons/hicolor/${n}x$n/apps/talvrin.png
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${n}x$n" ] ||
        fail "the ${n}x$n icon is not a PNG of that size"
done
desktop-file-validate "$PREFIX/share/applications/org.talvrin.Talvrin.desktop" ||
    fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net "$PREFIX/share/metainfo/org.talvrin.Talvrin.metainfo.xml" \
    >"$WORK/appstream.log" 2>&1 || fail "appstreamcli refuses the metainfo: $(cat "$WORK/appstream.log")"

title_from "$PREFIX/bin/talvrin" installed
cmp -s "$HOME/.config/talvrin/Config.ini" "$PREFIX/share/talvrin/Config.ini" ||
    fail "the installed game did not make the user's Config.ini from the shipped one"
echo "installed into a prefix: the title shows, the user's settings are made"

# 3. The Debian package: its files and dependencies, then unpacked into a scratch root.
(cd "$BUILD" && cpack -B "$WORK/pkg") >"$WORK/cpack.log" 2>&1 || fail "cpack failed"
DEB=$(ls "$WORK"/pkg/talvrin_*.deb 2>/dev/null | head -n 1)
[ -n "$DEB" ] || fail "cpack made no talvrin_*.deb"
dpkg-deb -c "$DEB" >"$WORK/contents.txt"
for file in ./usr/bin/talvrin ./usr/share/talvrin/Config.ini ./usr/share/talvrin/image/menu.bmp \
    ./usr/share/applications/org.talvrin.Talvrin.desktop \
    ./usr/share/metainfo/org.talvrin.Talvrin.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/talvrin.png; do
    grep -q " $file\$" "$WORK/contents.txt" || fail "the package holds no $file"
done
depends=$(dpkg-deb -f "$DEB" Depends)
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 fonts-nanum; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package ($depends)"
done
echo "package $(basename "$DEB"): $(wc -l <"$WORK/contents.txt") entries; depends: $depends"
ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
rm -rf "$HOME/.config"
title_from "$ROOT/usr/bin/talvrin" packaged
[ -f "$HOME/.config/talvrin/Config.ini" ] || fail "the packaged game made no user settings"
echo "unpacked package: the title shows"
