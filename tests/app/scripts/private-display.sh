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
