#!/bin/sh
# The window's first picture on a private X display (Xvfb, no window manager), at --scale 1 and 2, as the
# program puts it into the window's background before the map (a preloaded look, SHIM, that also holds the
# program just after its map until another program has looked): through memory shared with the server
# where it offers that, through the connection where it offers none (the extension off, or said to be
# absent) or refuses the segment (as it refuses a client on another machine). Each time the window first
# comes on the screen showing, pixel for pixel, the picture the program drew (WINDOW_WATCH looks).
# Usage: first-picture-shared.sh QUILL BUNDLE SHIM WINDOW_WATCH WORK_DIR; needs Xvfb and cmp.
quill=$1 bundle=$2 shim=$3 watch=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb cmp

. "$(dirname "$0")/private-display.sh"
xvfb= watcher= pid=
trap 'kill $xvfb $watcher $pid 2>/dev/null' EXIT

for server in shared unshared; do
    # Tall enough for the 640 x 960 window.
    if [ $server = shared ]; then
        start_private_display "$work" 1024x1080x24 || exit 1
        ways="shared refused-attach absent"
    else
        start_private_display "$work" 1024x1080x24 -extension MIT-SHM || exit 1
        ways="extension-off"
    fi
    for way in $ways; do
        for scale in 1 2; do
            name=$way-$scale
            refuse=
            [ $way = refused-attach ] && refuse=attach
            [ $way = absent ] && refuse=query
            DISPLAY=:$n WINDOW_WATCH_SAVE="$work/$name.seen.ppm" "$watch" first-sight Quill 120 \
                >"$work/$name.watch" 2>&1 &
            watcher=$!
            watch_ready "$work/$name.watch"
            # The display's libraries keep what they allocate until the process ends: the leak check is
            # the headless runs'.
            env DISPLAY=:$n XDG_RUNTIME_DIR="$work" LD_PRELOAD="$shim" SHARED_PICTURES_LOG="$work/$name.log" \
                SHARED_PICTURES_SAVE="$work/$name.put.ppm" SHARED_PICTURES_HOLD="$work/$name.looked" \
                SHARED_PICTURES_REFUSE="$refuse" \
                ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
                "$quill" --scale "$scale" --bundle "$bundle" --data "$work/data-$name" \
                >"$work/$name.out" 2>"$work/$name.err" &
            pid=$!
            # The watch gives up by itself after two minutes: only a hang takes that long.
            tries=0
            until grep -q "^first-sight " "$work/$name.watch" || ! kill -0 $watcher 2>/dev/null ||
                ! kill -0 $pid 2>/dev/null || [ $tries -gt 1200 ]; do
                tries=$((tries + 1))
                sleep 0.1
            done
            touch "$work/$name.looked"
            kill $watcher 2>/dev/null
            wait $watcher 2>/dev/null
            watcher=
            first=$(sed -n 's/^first-sight //p' "$work/$name.watch")
            # What the program asked before its map, in order.
            before=$(sed '/^map$/q' "$work/$name.log" 2>/dev/null | tr '\n' ',')
            echo "$name: before the map ${before:-nothing}; first sight ${first:-none} (lit, all pixels)"
            size="$((320 * scale)) $((480 * scale))"
            case $way in
            shared) expected="shm-put $size,map," ;;
            refused-attach) expected="shm-put $size,put $size,map," ;;
            *) expected="put $size,map," ;;
            esac
            [ "$before" = "$expected" ] || fail "$name: before the map $before, not $expected"
            if [ -z "$first" ]; then
                fail "$name: the window was never seen"
                cat "$work/$name.watch" "$work/$name.err"
            elif [ "${first%% *}" -ne "${first#* }" ]; then
                fail "$name: the window came on the screen black (${first% *} of ${first#* } pixels lit)"
            elif ! cmp -s "$work/$name.put.ppm" "$work/$name.seen.ppm"; then
                fail "$name: the window first showed another picture than the one drawn"
            fi
            kill -TERM $pid
            (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
            guard=$!
            wait $pid
            status=$?
            kill $guard 2>/dev/null
            pid=
            [ $status -eq 0 ] || { fail "$name: ended with status $status"; cat "$work/$name.err"; }
        done
    done
    kill $xvfb 2>/dev/null
    wait $xvfb
    xvfb=
done
[ $failures -eq 0 ]
