#!/bin/sh
# The window as a player first sees it, on a private X display (Xvfb), without a window manager, with
# openbox, and with a window manager whose frame is mapped a moment after the window in it (the watch
# itself), at --scale 1 and 2, every second round beside busy loops on every core: at the moment the window
# first comes on the screen it already shows its first picture, never black; and once it shows a later
# picture, the window uncovered shows that one, nothing older. Another program looks (WINDOW_WATCH, at the
# window's first visibility). Usage: first-picture.sh QUILL BUNDLE WINDOW_WATCH WORK_DIR [ROUNDS]; ROUNDS
# per scale and display (2 by default); needs Xvfb, openbox and perl.
quill=$1 bundle=$2 watch=$3 work=$4 rounds=${5:-2}
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox perl

. "$(dirname "$0")/private-display.sh"
. "$(dirname "$0")/busy-loops.sh"
wm= xvfb= busy_loops= watcher= pid=
trap 'kill $wm $xvfb $busy_loops $watcher $pid 2>/dev/null' EXIT

black=0 looked=0
for manager in none late openbox; do
    # Tall enough for the 640 x 960 window and openbox's title bar: the window is seen whole.
    start_private_display "$work" 1024x1080x24 || exit 1
    wm=
    if [ $manager = openbox ]; then start_window_manager "$work" || exit 1; fi
    for scale in 1 2; do
        round=1
        while [ $round -le "$rounds" ]; do
            name=$manager-$scale-$round
            if [ $((round % 2)) -eq 0 ]; then
                start_busy_loops "$(nproc)"
                trap 'kill $wm $xvfb $busy_loops $watcher $pid 2>/dev/null' EXIT
                name=$name-busy
            fi
            mode=first-sight
            [ $manager = late ] && mode=first-sight-late-frame
            DISPLAY=:$n WINDOW_WATCH_SAVE="$work/$name.ppm" "$watch" $mode Quill 120 >"$work/$name.watch" 2>&1 &
            watcher=$!
            watch_ready "$work/$name.watch"
            # The display's libraries keep what they allocate until the process ends: the leak check is
            # the headless runs'.
            env DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
                ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
                "$quill" --scale "$scale" --bundle "$bundle" --data "$work/data-$name" \
                >"$work/$name.out" 2>"$work/$name.err" &
            pid=$!
            # The watch gives up by itself after two minutes: only a hang takes that long.
            wait $watcher
            watched=$?
            watcher=
            first=$(sed -n 's/^first-sight //p' "$work/$name.watch")
            after=$(sed -n 's/^lit-after-ms //p' "$work/$name.watch")
            uncovered=$(sed -n 's/^uncovered //p' "$work/$name.watch")
            echo "$name: first sight ${first:-none} (lit, all pixels), lit after ${after:-?} ms, uncovered ${uncovered:-?}"
            if [ -z "$first" ]; then
                fail "$name: the window was never seen (watch status $watched)"
                cat "$work/$name.watch" "$work/$name.err"
            else
                looked=$((looked + 1))
                # The test bundle's launch picture has no black pixel: the whole window shows it.
                if [ "${first%% *}" -eq 0 ]; then
                    black=$((black + 1))
                    fail "$name: the window came on the screen black"
                elif [ "${first%% *}" -ne "${first#* }" ]; then
                    fail "$name: the window came on the screen partly black (${first% *} of ${first#* } pixels lit)"
                fi
                [ "$uncovered" = same ] ||
                    fail "$name: uncovered, the window showed an older picture (${uncovered:-not looked at})"
            fi
            kill -TERM $pid
            (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
            guard=$!
            wait $pid
            status=$?
            kill $guard 2>/dev/null
            pid=
            [ $status -eq 0 ] || { fail "$name: ended with status $status"; cat "$work/$name.err"; }
            # The busy loops' own bound passes the signal on to the loop: never KILL it.
            [ -n "$busy_loops" ] && kill $busy_loops 2>/dev/null
            busy_loops=
            round=$((round + 1))
        done
    done
    kill $wm $xvfb 2>/dev/null
    wait $xvfb
    wm= xvfb=
done
echo "black at first sight: $black of $looked"
[ $failures -eq 0 ]
