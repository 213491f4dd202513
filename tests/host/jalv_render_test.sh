#!/usr/bin/env bash
# Plays a short MIDI phrase through the built LV2 instrument in jalv, a real LV2
# host, on a private JACK dummy server, records its two outputs and checks the
# recording: silence before the first note, each note at its pitch, nothing
# above 0 dBFS, silence after each release.
#
#   jalv_render_test.sh LV2_DIR URI
#
# LV2_DIR is the folder holding Plinkora.lv2. The instrument reads a fixture
# sample folder in a fresh temporary HOME. A reference tone from jack_midisine,
# fed by the same MIDI, is recorded as a third channel and marks the note
# times on the recording's own clock. Set PLINKORA_RENDER_WAV to a path to keep
# the recording there.
#
# A recording that is itself unusable (the reference tone's note times are
# off, or a check failed on a recording during which JACK reported x-runs) is
# made again, up to five times; a check that fails on a recording without
# x-runs is a fault of the instrument and fails at once.
set -euo pipefail
LV2_DIR="$(realpath "$1")"
URI="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
CHECK="$HERE/render_check.py"

if [ -z "${PLINKORA_RENDER_ATTEMPT:-}" ]; then
    for attempt in 1 2 3 4 5; do
        status=0
        PLINKORA_RENDER_ATTEMPT=$attempt bash "$0" "$@" || status=$?
        [ "$status" -eq 2 ] || exit "$status"
        echo "attempt $attempt: the recording was unusable"
    done
    exit 2
fi

RATE=48000
PERIOD=512
RECORD_SECONDS=7      # the phrase ends about 4.5 s after the recording starts
SETTLE_SECONDS=0.5    # the instrument runs this long, plus the phrase's first two seconds, before a note

WORK="$(mktemp -d "${TMPDIR:-/tmp}/plinkora-render.XXXXXX")"
PIDS=()

# Ends one process started here with SIGTERM and waits until it has gone.
# jackd needs this: a server that is killed outright leaves its slot in JACK's
# shared registry behind, and after a few such slots no server starts on the
# machine any more. Only a client that is still there after the wait is
# killed; the server never is.
stop() {
    local pid=$1 hard=$2 i
    kill -TERM "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    for ((i = 0; i < 150; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        if [ "$hard" = yes ]; then
            kill -KILL "$pid" 2>/dev/null || true
        else
            echo "WARNING: process $pid did not end within 15 s of SIGTERM; waiting for it" >&2
        fi
    fi
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local status=$? i
    exec 3>&-
    # Newest first: the clients, then the JACK server (PIDS[0]), each waited for.
    for ((i = ${#PIDS[@]} - 1; i >= 1; i--)); do
        stop "${PIDS[i]}" yes
    done
    [ "${#PIDS[@]}" -gt 0 ] && stop "${PIDS[0]}" no
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*"
    local log
    for log in "$WORK"/*.log; do
        [ -s "$log" ] || continue
        echo "--- $(basename "$log")"
        tail -n 20 "$log"
    done
    exit 1
}

alive() { kill -0 "$1" 2>/dev/null; }

# Polls a command every 0.1 s until it succeeds; fails after the given seconds,
# or at once when a process started here has quit.
wait_for() {
    local seconds=$1 what=$2 i pid
    shift 2
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        for pid in "${PIDS[@]}"; do
            alive "$pid" || fail "a process quit while waiting for $what"
        done
        sleep 0.1
    done
    fail "timed out after ${seconds} s waiting for $what"
}

server_running() { [ "$(jack_wait -c 2>/dev/null)" = "running" ]; }
has_port() { jack_lsp "$1" 2>/dev/null | grep -qxF "$1"; }
connected() { jack_lsp -c "$1" 2>/dev/null | grep -q '^   '; }
recorded() { connected plk:audio_out_1 && connected plk:audio_out_2 && connected midisine:audio_out; }

# A fresh HOME and private JACK server: nothing of the user's is read or touched.
export HOME="$WORK/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export JACK_DEFAULT_SERVER="plinkora-render-$$-$RANDOM"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$LV2_DIR:/usr/lib/lv2"

SAMPLES="$HOME/.local/share/Sorvane Audio/Plinkora/Samples"
python3 "$CHECK" fixture "$SAMPLES"

jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r "$RATE" -p "$PERIOD" >"$WORK/jackd.log" 2>&1 &
PIDS+=($!)
wait_for 10 "the JACK dummy server" server_running

# jalv's console reads commands from standard input and quits at its end, so
# its input is a pipe that stays open until the test ends.
mkfifo "$WORK/jalv.in"
jalv -x -n plk "$URI" <"$WORK/jalv.in" >"$WORK/jalv.log" 2>&1 &
JALV=$!
PIDS+=("$JALV")
exec 3>"$WORK/jalv.in"
wait_for 15 "jalv to load $URI" has_port plk:audio_out_2
has_port plk:audio_out_1 || fail "jalv shows no plk:audio_out_1"
has_port plk:in || fail "jalv shows no MIDI input plk:in"

jack_midisine >"$WORK/midisine.log" 2>&1 &
PIDS+=($!)
wait_for 5 "jack_midisine" has_port midisine:audio_out

jack_capture -dc -d "$RECORD_SECONDS" -f wav -c 3 \
    -p plk:audio_out_1 -p plk:audio_out_2 -p midisine:audio_out \
    "$WORK/render.wav" >"$WORK/capture.log" 2>&1 &
CAPTURE=$!
PIDS+=("$CAPTURE")
wait_for 5 "jack_capture to connect" recorded
sleep "$SETTLE_SECONDS"

# The sequencer starts its clock when it starts; the phrase's first note comes
# two seconds later, so that even a busy machine has made the two connections
# below by then.
# shellcheck disable=SC2046
jack_midiseq seq $(python3 "$CHECK" phrase "$RATE") >"$WORK/midiseq.log" 2>&1 &
PIDS+=($!)
wait_for 5 "jack_midiseq" has_port seq:out
jack_connect seq:out plk:in || fail "cannot connect the sequencer to plk:in"
jack_connect seq:out midisine:midi_in || fail "cannot connect the sequencer to midisine:midi_in"

# jack_capture stops by itself after the recording time.
for ((i = 0; i < (RECORD_SECONDS + 4) * 10; i++)); do
    alive "$CAPTURE" || break
    alive "$JALV" || fail "jalv quit while rendering"
    sleep 0.1
done
alive "$CAPTURE" && fail "jack_capture did not finish its ${RECORD_SECONDS} s recording"
[ -s "$WORK/render.wav" ] || fail "jack_capture wrote no recording"

# A cycle that a client did not finish in time (an x-run, on a busy machine)
# may leave a gap in the recording, or none that matters: such a recording is
# judged on what the test is for (the phrase's notes at their pitch and level,
# silence before and after), and only when a check fails on it is it unusable
# and made again. A check that fails on a recording without x-runs is a fault
# of the instrument.
xruns=""
if xruns="$(grep -o "encountered [1-9][0-9]* jack x-runs" "$WORK/capture.log")"; then
    echo "jack_capture $xruns: judging the recording on the phrase alone"
fi

if [ -n "${PLINKORA_RENDER_WAV:-}" ]; then
    cp "$WORK/render.wav" "$PLINKORA_RENDER_WAV"
fi

status=0
python3 "$CHECK" analyse "$WORK/render.wav" || status=$?
if [ "$status" -eq 1 ] && [ -n "$xruns" ]; then
    echo "FAIL: unusable recording: a check failed on a recording with x-runs (jack_capture $xruns)"
    exit 2
fi
exit "$status"
