# Sourced by the scripts that need an X display of their own: start_private_display WORK [SCREEN] starts
# Xvfb (SCREEN: its size and depth, 1024x768x24 by default) on a display number the server picks itself
# (two tests started at once never share one, and ending one's server never ends the other's), and sets
# n (the number) and xvfb (the server's process).
start_private_display() {
    rm -f "$1/display"
    Xvfb -displayfd 3 -screen 0 "${2:-1024x768x24}" -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
    xvfb=$!
    tries=0
    # The number is written once the server takes connections.
    until [ -s "$1/display" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 600 ] || ! kill -0 $xvfb 2>/dev/null; then
            echo "FAIL Xvfb did not start"
            cat "$1/xvfb.log"
            kill $xvfb 2>/dev/null
            return 1
        fi
        sleep 0.1
    done
    n=$(head -n 1 "$1/display")
}
