#!/usr/bin/env bash
# Starts the built Standalone on the current X display with a fresh home
# folder, finds its top-level window, checks that it is mapped and big enough
# to hold the plug-in's editor and that it settles there (few configure
# events), then ends the program as a user's Ctrl+C would and checks that it
# quit cleanly.
#
# Given the content generator and the install script, the home folder gets a
# valid sample folder first (nothing left to offer: the editor sits idle), and
# the test also opens the Audio/MIDI settings from the Options button, closes
# them with Escape and checks, without moving the mouse, that the editor is
# drawn again in the window.
#   standalone_window_test.sh <Standalone> [<content generator> <install-content.sh>]
set -uo pipefail
APP="$1"
GENERATOR="${2:-}"
INSTALL="${3:-}"

# The window goes on the shared X display: take the display's turn first.
source "$(dirname "$0")/display_turn.sh" "$0" "$@"
source "$(dirname "$0")/x_windows.sh"

TMP_HOME="$(mktemp -d)"
PID=""
JACKD=""
cleanup() {
    if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
        kill -KILL "$PID" 2>/dev/null
        wait "$PID" 2>/dev/null
    fi
    # SIGTERM: a JACK server ended with SIGKILL keeps its slot in the registry.
    if [ -n "$JACKD" ] && kill -0 "$JACKD" 2>/dev/null; then
        kill -TERM "$JACKD" 2>/dev/null
        wait "$JACKD" 2>/dev/null
    fi
    rm -rf "$TMP_HOME"
}
trap cleanup EXIT

if [ -n "$GENERATOR" ]; then
    BUILD_CONTENT="$TMP_HOME/build"
    mkdir -p "$BUILD_CONTENT"
    if ! HOME="$TMP_HOME" XDG_DATA_HOME= PLINKORA_BUILD_DIR="$BUILD_CONTENT" \
         PLINKORA_CONTENT_GENERATOR="$GENERATOR" bash "$INSTALL" >"$TMP_HOME/install.log" 2>&1; then
        echo "FAIL: could not install the sample content"
        cat "$TMP_HOME/install.log"
        exit 1
    fi
fi

# With the sample content the Standalone also plays, as it does for a user:
# a JACK dummy server of its own gives it an audio device (the window draws
# its meter from the audio thread's levels meanwhile).
if [ -n "$GENERATOR" ] && command -v jackd >/dev/null; then
    export JACK_DEFAULT_SERVER="plinkora-window-$$-$RANDOM"
    export JACK_NO_START_SERVER=1
    export JACK_NO_AUDIO_RESERVATION=1
    jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 512 >"$TMP_HOME/jackd.log" 2>&1 &
    JACKD=$!
    for _ in $(seq 1 100); do
        [ "$(jack_wait -c 2>/dev/null)" = "running" ] && break
        sleep 0.1
    done
    if [ "$(jack_wait -c 2>/dev/null)" != "running" ]; then
        echo "FAIL: the JACK dummy server did not start"
        cat "$TMP_HOME/jackd.log"
        exit 1
    fi
fi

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
    mapped_window_of "$PID" '"Plinkora"'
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

if ! running; then
    echo "FAIL: the Standalone ended while showing its window"
    cat "$LOG"
    exit 1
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

# The share of the window's pixels in the design area's blueprint colour, in
# per cent: high while the editor is drawn, near zero while the window shows
# only its grey background.
blueprint_share() {
    xwd -id "$WINDOW" -silent 2>/dev/null | xwdtopnm 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.index(b"\n", pos)
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pixels = data[pos + 1:]
width, height = int(fields[1]), int(fields[2])
hits = sum(1 for i in range(0, width * height * 3, 3) if pixels[i:i + 3] == bytes((0x1C, 0x75, 0xBC)))
print(100 * hits // max(1, width * height))
'
}

# Waits up to 10 s for the editor to be drawn; prints the last share seen.
wait_for_editor_drawn() {
    local share=0
    for _ in $(seq 1 100); do
        share="$(blueprint_share)"
        if [ "${share:-0}" -ge 10 ]; then
            echo "$share"
            return 0
        fi
        sleep 0.1
    done
    echo "${share:-0}"
    return 1
}

# A mapped window of this program named "Audio/MIDI Settings".
settings_window() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Audio\/MIDI Settings"/ { print $1 }'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

if [ -n "$GENERATOR" ]; then
    if ! share="$(wait_for_editor_drawn)"; then
        echo "FAIL: the editor is not drawn in the window (${share} % blueprint)"
        status=1
    else
        # Whether the stale events stay queued depends on when they arrive:
        # five rounds, each of which must end with the editor drawn.
        for round in 1 2 3 4 5; do
            # Options (in the window's own title bar), then its first item.
            xdotool mousemove --window "$WINDOW" 40 15 click 1
            sleep 0.5
            xdotool mousemove --window "$WINDOW" 80 35 click 1
            opened=""
            for _ in $(seq 1 100); do
                if opened="$(settings_window)"; then
                    break
                fi
                sleep 0.1
            done

            if [ -z "$opened" ]; then
                echo "FAIL: the Audio/MIDI settings did not open (round $round)"
                status=1
                break
            fi

            xdotool key Escape
            for _ in $(seq 1 100); do
                settings_window >/dev/null || break
                sleep 0.1
            done

            if settings_window >/dev/null; then
                echo "FAIL: Escape did not close the Audio/MIDI settings (round $round)"
                status=1
                break
            elif ! share="$(wait_for_editor_drawn)"; then
                echo "FAIL: after the Audio/MIDI settings closed the window stays grey (${share} % blueprint) until the mouse moves (round $round)"
                status=1
                break
            fi
            echo "round $round: after the Audio/MIDI settings the editor is drawn again (${share} % blueprint)"
        done
    fi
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
