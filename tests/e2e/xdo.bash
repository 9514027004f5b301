# Window moves, clicks and keyboard focus through xdotool, shared by the end-to-end libraries.

place() { xdotool windowmove "$1" "$2" "$3"; sleep 0.3; }

click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.05
    xdotool click 1
    sleep 0.3
}

# The pointer over a window and the keyboard focus on it, so its keys go there.
point_at() {
    xdotool mousemove --window "$1" 500 300
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.2
}
