# Sourced by the window test scripts: the tools check, failures, the seed's draws, a run's processes, the window shown.
# needs TOOL...: the test is skipped (exit 77) where a tool is missing.
needs() {
    for tool in "$@"; do
        command -v $tool >/dev/null || { echo "needs $tool"; exit 77; }
    done
}
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
# until_there FILE PID: waits (two minutes at most) for the file to have something in it, while the
# program PID runs.
until_there() {
    tries=0
    while [ ! -s "$1" ] && kill -0 $2 2>/dev/null && [ $tries -lt 1200 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    [ -s "$1" ]
}
# seeded: sets seed (QUILL_TEST_SEED, or a random one) and prints it, so that a run's moments can be repeated.
seeded() {
    seed=${QUILL_TEST_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
    echo "seed $seed"
}
# drawn I LONGEST: the I-th number drawn from the seed, 0 to LONGEST.
drawn() {
    awk -v seed="$seed" -v i="$1" -v longest="$2" \
        'BEGIN { srand(seed % 1000003); for (k = 0; k < i; k++) r = rand(); printf "%.3f\n", r * longest }'
}
# drawn_whole I LOWEST HIGHEST: the I-th number drawn from the seed, a whole one from LOWEST to HIGHEST.
drawn_whole() {
    awk -v seed="$seed" -v i="$1" -v lowest="$2" -v highest="$3" \
        'BEGIN { srand(seed % 1000003); for (k = 0; k < i; k++) r = rand(); print lowest + int(r * (highest - lowest + 1)) }'
}
# left NAME: the processes of run NAME still there (the program and its boxes carry the mark).
left() {
    grep -l -a -z -x -F -- "QUILL_BOX_RUN=$1-$$" /proc/[0-9]*/environ 2>/dev/null |
        sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p'
}
# gone_within SECONDS NAME: nothing of run NAME in two scans a second apart (a process in the middle of its
# exit has no environment to match), at most SECONDS of the clock.
gone_within() {
    limit=$(($(date +%s) + $1))
    while [ "$(date +%s)" -lt $limit ]; do
        if [ -z "$(left "$2")" ]; then
            sleep 1
            [ -z "$(left "$2")" ] && return 0
        fi
        sleep 0.1
    done
    return 1
}
# shown WINDOW: waits (a minute at most) until the window is on the screen of display :n, where the player
# can close it.
shown() {
    tries=0
    until DISPLAY=:$n timeout 30 xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable" ||
        [ $tries -gt 600 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
}
# watch_ready FILE: waits (a minute at most) until the watch writing FILE says it is ready.
watch_ready() {
    tries=0
    until grep -q '^ready' "$1" 2>/dev/null || [ $tries -gt 600 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
}
