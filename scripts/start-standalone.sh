#!/usr/bin/env bash
# Starts the Standalone application in the background, unless that same
# program is already running: two of them would compete for the audio device
# and the MIDI input. A program rebuilt while it runs still counts as running.
#
# Usage: start-standalone.sh STANDALONE [LOG]
#   STANDALONE  the built Standalone program
#   LOG         where its output goes (default: /dev/null)
set -euo pipefail
STANDALONE="$(realpath "${1:?usage: start-standalone.sh STANDALONE [LOG]}")"
LOG="${2:-/dev/null}"

[ -x "$STANDALONE" ] || { echo "No Standalone program at $STANDALONE" >&2; exit 1; }

# Processes are matched by name first, then by the program file they run.
name="$(basename "$STANDALONE")"
for dir in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$dir/comm" || continue
    [ "$comm" = "${name:0:15}" ] || continue
    target="$(readlink "$dir/exe" 2>/dev/null)" || continue
    if [ "${target% (deleted)}" = "$STANDALONE" ]; then
        echo "The Standalone is already running (process ${dir#/proc/}); not starting another."
        exit 0
    fi
done

nohup "$STANDALONE" > "$LOG" 2>&1 < /dev/null &
echo "Started the Standalone (process $!); its output goes to $LOG"
