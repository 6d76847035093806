# Sourced by the scripts that need an X display of their own: start_private_display WORK [SCREEN [OPTION...]]
# starts Xvfb (SCREEN: its size and depth, 1024x768x24 by default; OPTIONs: more of the server's own) and
# sets n (the display's number) and xvfb (the server's process). The number is drawn at random from a wide
# range, not the lowest free one: a server another test is ending may still answer on its number after it
# has given up its lock, and a client of a new server that took that number would reach the old one. The
# screen's pixels are kept in WORK/Xvfb_screen0, where screen_pixels reads them.
start_private_display() {
    display_work=$1 display_screen=${2:-1024x768x24}
    shift $(($# < 2 ? $# : 2))
    attempts=0
    while [ $attempts -lt 20 ]; do
        attempts=$((attempts + 1))
        n=$(($(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 20000 + 1000))
        # A number another server holds or left behind is passed over.
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        # A bare server resets when its last client leaves, and a reset cuts every connection not yet set
        # up: a look that comes and goes (a window search, say) while the program is still connecting
        # would leave the program without a display. Only a server asked to end with its last client
        # keeps the reset.
        reset=-noreset
        for option in "$@"; do [ "$option" = -terminate ] && reset=; done
        Xvfb ":$n" -screen 0 "$display_screen" -nolisten tcp -fbdir "$display_work" $reset "$@" \
            >"$display_work/xvfb.log" 2>&1 &
        xvfb=$!
        tries=0
        # Ready once it listens, which is looked at without connecting: a client that came and went would
        # end a server started with -terminate. The lock names the server that holds the
        # number: this one, not another that took it first.
        until [ "$(cat "/tmp/.X$n-lock" 2>/dev/null | tr -d ' ')" = "$xvfb" ] &&
            awk -v path="/tmp/.X11-unix/X$n" '$4 == "00010000" && $8 == path { found = 1 } END { exit !found }' \
                /proc/net/unix; do
            tries=$((tries + 1))
            if [ $tries -gt 600 ] || ! kill -0 $xvfb 2>/dev/null; then
                kill $xvfb 2>/dev/null
                wait $xvfb 2>/dev/null
                xvfb=
                break
            fi
            sleep 0.1
        done
        [ -n "$xvfb" ] && return 0
    done
    echo "FAIL Xvfb did not start"
    cat "$display_work/xvfb.log"
    return 1
}

# wait_window PID: waits (two minutes at most) for the window of the program PID to come up on display :n
# and sets window, empty when it did not come or the program ended. Asked again when it fails: a search
# dies of a window that goes while it looks.
wait_window() {
    window= tries=0
    while [ -z "$window" ] && kill -0 "$1" 2>/dev/null && [ $tries -lt 1200 ]; do
        window=$(DISPLAY=:$n timeout 30 xdotool search --name '^Quill$' 2>/dev/null | head -1)
        tries=$((tries + 1))
        [ -z "$window" ] && sleep 0.1
    done
}

# wait_game PID: waits (two minutes at most) for the shown window of the program PID itself on display :n
# and sets game (0x-prefixed, as xwininfo and xprop print it), empty when it did not come or the program
# ended. Asked again when it fails: a search dies of a window that goes while it looks.
wait_game() {
    game= tries=0
    while [ -z "$game" ] && kill -0 "$1" 2>/dev/null && [ $tries -lt 1200 ]; do
        game=$(DISPLAY=:$n timeout 30 xdotool search --onlyvisible --pid "$1" --name '^Quill$' 2>/dev/null | head -1)
        tries=$((tries + 1))
        [ -z "$game" ] && sleep 0.1
    done
    [ -n "$game" ] && game=$(printf '0x%x' "$game")
}

# new_test_and_answer WINDOW: a click on New Test, then on the first answer, in the window at 320 x 480
# on display :n, with the time each takes to be taken.
new_test_and_answer() {
    DISPLAY=:$n timeout 30 xdotool mousemove --window "$1" 159 200 click 1
    sleep 1
    DISPLAY=:$n timeout 30 xdotool mousemove --window "$1" 200 163 click 1
    sleep 2
}

# answer_until_saved WINDOW DATA: New Test, then the first answer, which the quiz saves at once; tried again
# until the progress store in DATA changes (a slow start-up loses the first clicks), a minute of tries at
# most. True when it changed.
answer_until_saved() {
    answer_before=$(cat "$2"/rs_* 2>/dev/null | cksum)
    tries=0
    while [ "$(cat "$2"/rs_* 2>/dev/null | cksum)" = "$answer_before" ] && [ $tries -lt 60 ]; do
        new_test_and_answer "$1"
        tries=$((tries + 1))
    done
    [ "$(cat "$2"/rs_* 2>/dev/null | cksum)" != "$answer_before" ]
}

# start_window_manager WORK [OPTION...]: starts openbox (OPTIONs: more of its own) on display :n and waits
# until it manages windows; sets wm (its process).
start_window_manager() {
    wm_work=$1
    shift
    rm -f "$wm_work/wm-ready"
    DISPLAY=:$n openbox "$@" --startup "touch $wm_work/wm-ready" >"$wm_work/openbox.log" 2>&1 &
    wm=$!
    tries=0
    until [ -e "$wm_work/wm-ready" ] || [ $tries -gt 600 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    [ -e "$wm_work/wm-ready" ] || { echo "FAIL openbox did not start"; cat "$wm_work/openbox.log"; return 1; }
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

# window_geometry WINDOW: sets wx, wy (its inside's place on the screen), ww and wh (its size); all empty
# when the window cannot be looked at.
window_geometry() {
    geometry=$(DISPLAY=:$n timeout 30 xwininfo -id "$1" 2>/dev/null)
    wx=$(printf '%s\n' "$geometry" | sed -n 's/^ *Absolute upper-left X: *//p')
    wy=$(printf '%s\n' "$geometry" | sed -n 's/^ *Absolute upper-left Y: *//p')
    ww=$(printf '%s\n' "$geometry" | sed -n 's/^ *Width: *//p')
    wh=$(printf '%s\n' "$geometry" | sed -n 's/^ *Height: *//p')
}

# screen_pixels X Y W H [X Y W H]: of the screen's rectangle (less the second one, when given), says how
# many pixels are not black and how many there are: "LIT ALL".
screen_pixels() {
    perl -e '
        open(my $file, "<:raw", shift) or die "no screen file";
        local $/;
        my $data = <$file>;
        my @header = unpack("N25", $data);
        my ($size, $width, $height, $bits, $line, $colours) = @header[0, 4, 5, 11, 12, 19];
        die "not a 32-bit screen" unless $bits == 32;
        my $start = $size + 12 * $colours;
        my ($x, $y, $w, $h, $ox, $oy, $ow, $oh) = (@ARGV, 0, 0, 0, 0);
        my ($lit, $all) = (0, 0);
        for my $row ($y .. $y + $h - 1) {
            next if $row < 0 || $row >= $height;
            for my $column ($x .. $x + $w - 1) {
                next if $column < 0 || $column >= $width;
                next if $column >= $ox && $column < $ox + $ow && $row >= $oy && $row < $oy + $oh;
                $all++;
                $lit++ if unpack("V", substr($data, $start + $row * $line + 4 * $column, 4)) & 0xFFFFFF;
            }
        }
        print "$lit $all\n";' "$display_work/Xvfb_screen0" "$@"
}

# wait_centred BOX WINDOW: waits (a minute at most: only a hang takes that long) until the box's middle is
# within two pixels of the window's; sets bx, by, bw, bh (the box's inside), wx, wy, ww, wh (the
# window's) and off_x, off_y (how far the middles lie apart); false when it never came there.
wait_centred() {
    centred_limit=$(($(date +%s) + 60))
    while :; do
        window_geometry "$1"
        bx=$wx by=$wy bw=$ww bh=$wh
        window_geometry "$2"
        off_x= off_y=
        if [ -n "$bx" ] && [ -n "$wx" ]; then
            off_x=$(((bx + bw / 2) - (wx + ww / 2))) off_y=$(((by + bh / 2) - (wy + wh / 2)))
            [ ${off_x#-} -le 2 ] && [ ${off_y#-} -le 2 ] && return 0
        fi
        [ "$(date +%s)" -ge $centred_limit ] && return 1
        sleep 0.2
    done
}
