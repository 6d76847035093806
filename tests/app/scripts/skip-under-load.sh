#!/bin/sh
# A Skip, then at once an answer, beside busy loops at both scales: wait-state after the Skip must
# wait until the quiz has taken it, or the answer's tap lands on a screen that has not moved yet and
# one of the two is lost. A lost tap fails an expect at once; the waits' limit is long only so that a
# loaded machine never fails them.
# Usage: skip-under-load.sh QUILL BUNDLE WORK_DIR [RUNS [BUSY_LOOPS]] (runs per scale; busy loops: one
# per core by default)
quill=$1 bundle=$2 work=$3 runs=${4:-4} busy=${5:-$(nproc)}
rm -rf "$work" && mkdir -p "$work" || exit 1

# The script at scale $1: every coordinate of the 320 x 480 layout times the scale.
script() {
    s=$1
    printf 'wait-state MAIN_MENU\ntap %d %d\nwait-state GAME_RUNNING\n' $((159 * s)) $((200 * s))
    printf 'tap %d %d\nwait-state GAME_RUNNING\n' $((120 * s)) $((435 * s))
    printf 'answer right\nexpect skips 0\nexpect test-right 1\nwait-state GAME_RUNNING\nquit\n'
}

. "$(dirname "$0")/busy-loops.sh"
start_busy_loops "$busy"

failures=0
total=0
for scale in 1 2; do
    script $scale >"$work/script-$scale.txt"
    run=1
    while [ $run -le "$runs" ]; do
        "$quill" --headless --scale $scale --bundle "$bundle" --data "$work/data-$scale-$run" \
            --timeout-ms ${TIMEOUT_MS:-60000} --script "$work/script-$scale.txt" >"$work/out-$scale-$run" \
            2>"$work/err-$scale-$run"
        status=$?
        if [ $status -ne 0 ]; then
            echo "FAIL scale $scale run $run: exit $status"
            cat "$work/err-$scale-$run"
            failures=$((failures + 1))
        fi
        total=$((total + 1))
        run=$((run + 1))
    done
done
echo "$failures of $total runs failed beside $busy busy loops"
[ $failures -eq 0 ]
