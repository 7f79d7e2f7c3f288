#!/bin/sh
# The window's cost, from the kernel's own counters, under a virtual X server (Xvfb 1920x1080,
# no graphics hardware; no sound device named, so the program looks for one as it would):
#   start    the start to the first frame handed to the display, in ms
#   cpu      the processor time on PAGE (default 7.2, the flowing text) over SECONDS, in % of one
#            core
#   peak     the peak resident memory (VmHWM) and the threads at the end of that run
#   key      PgDn to the first frame after it, median of ten pages of section 1, in ms
# three runs each, after one start not counted. Usage: bench/window.sh [PROGRAM [SECONDS [PAGE]]]
# (default build/zebprimer, 20 seconds, page 7.2)
# Needs Xvfb, xdotool and a C compiler with SDL2's headers (for bench/frame_times.c, which
# notes the frames' and keys' times and changes nothing else).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/zebprimer}")
seconds=${2:-20}
page=${3:-7.2}
runs=3
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
cc -O2 -shared -fPIC $(pkg-config --cflags sdl2) -o "$work/frames.so" "$here/frame_times.c" -ldl

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state"
mkdir -p "$HOME"
unset SDL_AUDIODRIVER SDL_RENDER_DRIVER SDL_VIDEODRIVER

# Starts the program with ARGS, its frames noted in $work/frames; its pid in $pid.
start() {
    rm -f "$work/frames"
    date +%s.%N >"$work/started"
    ZEB_BENCH_FRAMES="$work/frames" LD_PRELOAD="$work/frames.so" "$program" --printer none "$@" \
        >/dev/null 2>&1 &
    pid=$!
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
await_frame() {
    i=0
    while ! grep -q frame "$work/frames" 2>/dev/null && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
}

# One start not counted: the server's first client pays for what it sets up once.
start
await_frame
stop

echo "program: $program"
echo "run  start_ms  cpu_${page}_%  peak_MB  threads  key_ms"
hz=$(getconf CLK_TCK)
for run in $(seq $runs); do
    start
    await_frame
    startup=$(awk -v s="$(cat "$work/started")" '/^frame/ { printf "%.0f", ($2 - s) * 1000; exit }' "$work/frames")
    stop

    start --start "$page"
    sleep 3
    t0=$(cpu_ticks)
    sleep "$seconds"
    t1=$(cpu_ticks)
    peak=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
    threads=$(awk '/Threads/ { print $2 }' "/proc/$pid/status")
    stop
    cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f", (b - a) * 100 / hz / s }')

    start --start 1.1
    await_frame
    sleep 2
    window=$(xdotool search --onlyvisible --name "ZEB Primer" | head -1)
    xdotool windowfocus --sync "$window"
    for turn in 1 2 3 4 5 6 7 8 9 10; do
        xdotool key Next
        sleep 1
    done
    stop
    key=$(awk '/^key/ { k = $2; next } /^frame/ && k { d[n++] = ($2 - k) * 1000; k = 0 }
        END { for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (d[j] < d[i]) { t = d[i]; d[i] = d[j]; d[j] = t }
              if (n) printf "%.1f", (n % 2) ? d[int(n / 2)] : (d[n / 2 - 1] + d[n / 2]) / 2; else printf "-" }' "$work/frames")
    echo "$run    $startup       $cpu        $peak    $threads       $key"
done
