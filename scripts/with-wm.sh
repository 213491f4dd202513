#!/usr/bin/env bash
# Runs a command inside the current X display with a window manager started,
# which JUCE needs before it can put a window on the desktop.
set -uo pipefail
matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
WM=$!
sleep 0.5
"$@"
rc=$?
kill "$WM" 2>/dev/null
wait "$WM" 2>/dev/null
exit $rc
