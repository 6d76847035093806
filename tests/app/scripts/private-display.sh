# Sourced by the scripts that need an X display of their own: start_private_display WORK [SCREEN [OPTION...]]
# starts Xvfb (SCREEN: its size and depth, 1024x768x24 by default; OPTIONs: more of the server's own) on a
# display number the server picks itself (two tests started at once never share one, and ending one's
# server never ends the other's), and sets n (the number) and xvfb (the server's process).
start_private_display() {
    display_work=$1 display_screen=${2:-1024x768x24}
    shift $(($# < 2 ? $# : 2))
    rm -f "$display_work/display"
    Xvfb -displayfd 3 -screen 0 "$display_screen" -nolisten tcp "$@" \
        3>"$display_work/display" >"$display_work/xvfb.log" 2>&1 &
    xvfb=$!
    tries=0
    # The number is written once the server takes connections.
    until [ -s "$display_work/display" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 600 ] || ! kill -0 $xvfb 2>/dev/null; then
            echo "FAIL Xvfb did not start"
            cat "$display_work/xvfb.log"
            kill $xvfb 2>/dev/null
            return 1
        fi
        sleep 0.1
    done
    n=$(head -n 1 "$display_work/display")
}

# start_window_manager WORK: starts openbox on display :n and waits until it manages windows; sets wm (its
# process).
start_window_manager() {
    rm -f "$1/wm-ready"
    DISPLAY=:$n openbox --startup "touch $1/wm-ready" >"$1/openbox.log" 2>&1 &
    wm=$!
    tries=0
    until [ -e "$1/wm-ready" ] || [ $tries -gt 600 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    [ -e "$1/wm-ready" ] || { echo "FAIL openbox did not start"; cat "$1/openbox.log"; return 1; }
}

# close_by_title_bar WINDOW: the player's click on the close button of the window's title bar (openbox's
# own layout, the button at the right end), which closes the window even under a dialog of its own.
close_by_title_bar() {
    geometry=$(DISPLAY=:$n timeout 30 xwininfo -id "$1")
    bar_left=$(printf '%s\n' "$geometry" | sed -n 's/^ *Absolute upper-left X: *//p')
    bar_top=$(printf '%s\n' "$geometry" | sed -n 's/^ *Absolute upper-left Y: *//p')
    bar_width=$(printf '%s\n' "$geometry" | sed -n 's/^ *Width: *//p')
    DISPLAY=:$n timeout 30 xdotool mousemove $((bar_left + bar_width - 10)) $((bar_top - 11)) click 1
}
