#!/usr/bin/env bash
# Starts the built Standalone twice through scripts/start-standalone.sh (as the
# run command does) on a private JACK dummy server, with JACK chosen in its
# audio settings, and checks that only one Standalone runs and that it has
# opened JACK with its two output ports.
#
#   standalone_jack_test.sh STANDALONE START_SCRIPT
#
# Needs an X display (the test command provides one). The program is run from
# a copy in a temporary folder, with a fresh temporary HOME, so that a
# Standalone the user has running is neither seen nor touched.
set -euo pipefail

# The Standalone's window goes on the shared X display, where it would lie on
# top of other tests' windows (whose screenshots then miss what they look
# for): take the display's turn first.
source "$(dirname "$0")/display_turn.sh" "$0" "$@"

SOURCE="$(realpath "$1")"
START="$(realpath "$2")"

[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display (run it through scripts/test.sh)"; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/plinkora-standalone.XXXXXX")"
JACKD=""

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

# The processes running our copy of the program: only those this test started.
standalone_pids() {
    local dir comm
    for dir in /proc/[0-9]*; do
        read -r comm 2>/dev/null <"$dir/comm" || continue
        [ "$comm" = "Plinkora" ] && [ "$(readlink "$dir/exe" 2>/dev/null)" = "$WORK/Plinkora" ] && echo "${dir#/proc/}"
    done
    return 0
}

# SIGTERM, then wait until the process has gone (see jalv_render_test.sh on
# why a JACK server is never killed outright).
stop() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 150; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "WARNING: process $pid is still there 15 s after SIGTERM" >&2
}

cleanup() {
    local status=$? pid
    for pid in $(standalone_pids); do
        stop "$pid"
    done
    if [ -n "$JACKD" ]; then
        stop "$JACKD"
        wait "$JACKD" 2>/dev/null || true
    fi
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

export HOME="$WORK/home"
mkdir -p "$HOME/.config"
unset XDG_DATA_HOME
export XDG_CONFIG_HOME="$HOME/.config"
export JACK_DEFAULT_SERVER="plinkora-standalone-$$-$RANDOM"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
cp "$SOURCE" "$WORK/Plinkora"

# The Standalone's saved audio settings: JACK, playing into the server's
# system ports.
cat >"$HOME/.config/Plinkora.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
EOF

jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 512 >"$WORK/jackd.log" 2>&1 &
JACKD=$!
for ((i = 0; i < 100; i++)); do
    [ "$(jack_wait -c 2>/dev/null)" = "running" ] && break
    kill -0 "$JACKD" 2>/dev/null || fail "the JACK dummy server quit"
    sleep 0.1
done
[ "$(jack_wait -c 2>/dev/null)" = "running" ] || fail "the JACK dummy server did not start"

first="$(bash "$START" "$WORK/Plinkora" "$WORK/standalone.log")"
grep -q "^Started the Standalone" <<<"$first" || fail "the first start did not start it: $first"

# The Standalone opens its saved device: JACK, as a client named after the
# plug-in. (A jack_lsp may be refused while another client comes or goes: ask
# again.)
has_outputs() { grep -qx "Plinkora:out_1" <<<"$ports" && grep -qx "Plinkora:out_2" <<<"$ports"; }
ports=""
for ((i = 0; i < 200; i++)); do
    ports="$(jack_lsp 2>/dev/null | grep '^Plinkora:' || true)"
    has_outputs && break
    [ -n "$(standalone_pids)" ] || fail "the Standalone quit"
    sleep 0.1
done
has_outputs || fail "the Standalone shows no JACK outputs out_1 and out_2 (ports: ${ports:-none})"

second="$(bash "$START" "$WORK/Plinkora" "$WORK/standalone-2.log")"
grep -q "already running" <<<"$second" || fail "the second start did not see the first: $second"
sleep 1
count=$(standalone_pids | wc -l)
[ "$count" -eq 1 ] || fail "expected one Standalone, found $count"

echo "The Standalone plays through JACK (ports: $(tr '\n' ' ' <<<"$ports")) and starts only once"
