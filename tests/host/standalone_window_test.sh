#!/usr/bin/env bash
# Starts the built Standalone on the current X display with a fresh home
# folder, finds its top-level window, checks that it is mapped and big enough
# to hold the plug-in's editor and that it settles there (few configure
# events), then ends the program as a user's Ctrl+C would and checks that it
# quit cleanly.
#   standalone_window_test.sh <path to the Standalone program>
set -uo pipefail
APP="$1"

# The window goes on the shared X display: take the display's turn first.
source "$(dirname "$0")/display_turn.sh" "$0" "$@"

if [ -z "${DISPLAY:-}" ]; then
    echo "needs an X display with a window manager (scripts/test.sh provides one)"
    exit 1
fi

TMP_HOME="$(mktemp -d)"
PID=""
cleanup() {
    if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
        kill -KILL "$PID" 2>/dev/null
        wait "$PID" 2>/dev/null
    fi
    rm -rf "$TMP_HOME"
}
trap cleanup EXIT

LOG="$TMP_HOME/standalone.log"
HOME="$TMP_HOME" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= "$APP" >"$LOG" 2>&1 &
PID=$!

# True while the program runs (an ended child stays a zombie until waited for).
running() {
    local state
    state="$(ps -o stat= -p "$PID" 2>/dev/null)" || return 1
    [[ "$state" != Z* ]]
}

# The program's own mapped top-level window named "Plinkora".
find_window() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Plinkora"/ { print $1 }'); do
        if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -qw "$PID" \
           && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

WINDOW=""
for _ in $(seq 1 300); do
    if ! running; then
        echo "FAIL: the Standalone ended before showing a window"
        cat "$LOG"
        exit 1
    fi
    if WINDOW="$(find_window)"; then
        break
    fi
    sleep 0.1
done

if [ -z "$WINDOW" ]; then
    echo "FAIL: no mapped window named \"Plinkora\" within 30 s"
    xwininfo -root -tree | grep -i plinkora
    cat "$LOG"
    exit 1
fi

# Let it run a little: timers, painting, a first-start prompt.
sleep 2

WIDTH="$(xwininfo -id "$WINDOW" | awk '/^  Width:/ { print $2 }')"
HEIGHT="$(xwininfo -id "$WINDOW" | awk '/^  Height:/ { print $2 }')"
echo "window $WINDOW: ${WIDTH} x ${HEIGHT}"

status=0
if [ "${WIDTH:-0}" -lt 300 ] || [ "${HEIGHT:-0}" -lt 150 ]; then
    echo "FAIL: the window is too small to hold the editor"
    status=1
fi

# A window manager that sizes the window itself (matchbox maximises every
# window, as tiling window managers do) gives the editor a size of another
# shape. The editor must take it: answering with its own shape made the
# window manager and the program resize the window back and forth for ever.
# So the X server's configure events about the window over 2 s stay few.
CONFIGURES="$(timeout 2 xev -id "$WINDOW" -event structure 2>/dev/null | grep -c '^ConfigureNotify')"
echo "configure events in 2 s: $CONFIGURES"
if [ "${CONFIGURES:-0}" -gt 10 ]; then
    echo "FAIL: the window keeps being configured"
    status=1
fi

if ! running; then
    echo "FAIL: the Standalone ended while showing its window"
    cat "$LOG"
    exit 1
fi

# SIGINT makes the framework's application quit through its message loop: a
# message posted to it, which a message thread caught in a storm of window
# events would not reach.
started_quit=$(date +%s%N)
kill -INT "$PID"
exit_code=""
for _ in $(seq 1 1500); do
    if ! running; then
        wait "$PID"
        exit_code=$?
        break
    fi
    sleep 0.01
done
echo "quit $(( ($(date +%s%N) - started_quit) / 1000000 )) ms after SIGINT"

if [ -z "$exit_code" ]; then
    echo "FAIL: the Standalone did not quit within 15 s of SIGINT"
    status=1
elif [ "$exit_code" -ne 0 ]; then
    echo "FAIL: the Standalone quit with status $exit_code"
    status=1
fi
PID=""

if grep -E "Leaked objects detected|JUCE Assertion failure|LeakSanitizer|AddressSanitizer|runtime error:" "$LOG"; then
    echo "FAIL: the Standalone reported the lines above"
    status=1
fi

if [ "$status" -ne 0 ]; then
    cat "$LOG"
fi
exit $status
