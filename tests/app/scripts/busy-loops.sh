# Sourced by the scripts that run the program beside busy loops: start_busy_loops N starts N loops that
# spin until the script exits.
start_busy_loops() {
    busy_loops=""
    i=0
    while [ $i -lt "$1" ]; do
        # Bounded and off the output: a loop orphaned by a killed test ends by itself and holds no pipe.
        timeout 900 sh -c 'while :; do :; done' >/dev/null 2>&1 &
        busy_loops="$busy_loops $!"
        i=$((i + 1))
    done
    trap 'kill $busy_loops 2>/dev/null' EXIT
}
