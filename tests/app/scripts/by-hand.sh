#!/bin/sh
# The window as a player runs it by hand, with openbox, in a plain environment (none of the sanitizer's
# options from the tests: a sanitizer build checks its leaks as it would for a developer):
# - minimised, then restored, the window takes a click made at once: New Test opens a test, whose first
#   answer the quiz saves (the progress store changes);
# - closed by its title bar it ends with status 0, nothing on stderr but the sound line (no leak report).
# openbox's restore is not animated here: while it grows the frame from the task bar, a click aimed at the
# window lands on what lies under it, as it would for a player, and never reaches the program (no
# ButtonPress comes to the window).
# Usage: by-hand.sh QUILL BUNDLE WORK_DIR [ROUNDS]; needs Xvfb, openbox, xdotool, xwininfo, perl.
quill=$1 bundle=$2 work=$3 rounds=${4:-4}
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox xdotool xwininfo perl
. "$(dirname "$0")/private-display.sh"
wm= xvfb= pid=
trap 'kill $wm $xvfb 2>/dev/null; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null' EXIT
start_private_display "$work" 1024x768x24 || exit 1
config=/etc/xdg/openbox/rc.xml
[ -r "$config" ] || { echo "needs $config"; exit 77; }
sed 's|<animateIconify>yes</animateIconify>|<animateIconify>no</animateIconify>|' "$config" >"$work/rc.xml"
start_window_manager "$work" --config-file "$work/rc.xml" || exit 1

# The window's inside as the screen shows it, as a checksum.
picture() {
    window_geometry "$1"
    [ -n "$wx" ] || return
    perl -MDigest::MD5=md5_hex -e '
        open(my $file, "<:raw", shift) or die "no screen file";
        local $/;
        my $data = <$file>;
        my @header = unpack("N25", $data);
        my ($size, $line, $colours) = @header[0, 12, 19];
        my $start = $size + 12 * $colours;
        my ($x, $y, $w, $h) = @ARGV;
        my $rows = "";
        $rows .= substr($data, $start + $_ * $line + 4 * $x, 4 * $w) for $y .. $y + $h - 1;
        print md5_hex($rows), "\n";' "$display_work/Xvfb_screen0" "$wx" "$wy" "$ww" "$wh"
}
# settled WINDOW: waits (two minutes at most: only a hang takes that long) until the window's picture has
# stayed the same for two seconds.
settled() {
    last= same=0 tries=0
    while [ $same -lt 8 ] && [ $tries -lt 480 ]; do
        now=$(picture "$1")
        if [ -n "$now" ] && [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last=$now tries=$((tries + 1))
        sleep 0.25
    done
    [ $same -ge 8 ]
}
saved() { cat "$work/data-$1"/rs_* 2>/dev/null | cksum; }

for round in $(seq "$rounds"); do
    name=round-$round
    mkdir -p "$work/data-$name"
    env -u LSAN_OPTIONS -u ASAN_OPTIONS -u UBSAN_OPTIONS QUILL_BOX_RUN=$name-$$ DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        "$quill" --scale 1 --bundle "$bundle" --data "$work/data-$name" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    wait_window $pid
    if [ -z "$window" ] || ! settled "$window"; then
        fail "$name: the window ('$window') did not come up and settle on the menu"
        kill -KILL $pid
        wait $pid
        pid=
        continue
    fi
    before=$(saved $name)
    DISPLAY=:$n timeout 30 xdotool windowminimize --sync "$window"
    sleep 0.5
    DISPLAY=:$n timeout 30 xdotool windowactivate --sync "$window"
    # Clicked once openbox has handed the window the focus: a click in the same instant as the activation
    # can be taken by openbox, which then moves the focus away again, and never reaches the program.
    tries=0
    until [ "$(DISPLAY=:$n timeout 30 xdotool getwindowfocus 2>/dev/null)" = "$((window))" ] || [ $tries -gt 600 ]; do
        tries=$((tries + 1))
        sleep 0.01
    done
    DISPLAY=:$n timeout 30 xdotool mousemove --window "$window" 159 200 click 1
    # The test's first answer, tried again while the test is still loading; on the menu it does nothing.
    tries=0
    while [ "$(saved $name)" = "$before" ] && [ $tries -lt 30 ]; do
        sleep 1
        DISPLAY=:$n timeout 30 xdotool mousemove --window "$window" 200 163 click 1
        tries=$((tries + 1))
    done
    [ "$(saved $name)" = "$before" ] &&
        fail "$name: the click at once after the restore was lost: no test opened, $tries answers taken by nothing"
    close_by_title_bar "$window"
    (sleep 90 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    status=$?
    kill $guard 2>/dev/null
    pid=
    grep -v -e "no audio device" "$work/$name.err" >"$work/$name.lines"
    if [ $status -ne 0 ] || [ -s "$work/$name.lines" ]; then
        fail "$name: closed by its title bar: exit $status (want 0), stderr (want nothing but the sound line):"
        head -30 "$work/$name.err"
    fi
    gone_within 30 "$name" || fail "$name: processes left after the program ended: $(left "$name" | tr '\n' ' ')"
done
echo "$rounds rounds, $failures failures"
[ $failures -eq 0 ]
