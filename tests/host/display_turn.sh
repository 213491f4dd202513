# Sourced first by a host test whose windows go on the shared X display, as
#   source "$(dirname "$0")/display_turn.sh" "$0" "$@"
# The tests' windows take turns with the display (its keyboard focus, what
# lies on top, what a screenshot shows) through one lock file between
# processes, a POSIX record lock as the framework's InterProcessLock takes it:
# one lock per X display, named as tests/support/DisplayTurn.h describes.
# Unless the turn is held already, this runs the script again while holding
# it, and does not return.
if [ -z "${PLINKORA_HOLDS_DISPLAY_TURN:-}" ]; then
    LOCK_DIR=/var/tmp
    [ -d "$LOCK_DIR" ] || LOCK_DIR=/tmp
    LOCK_NAME="PlinkoraTestDisplayFocus$(printf '%s' "${DISPLAY:-}" | tr -c 'A-Za-z0-9.' '_')"
    export PLINKORA_HOLDS_DISPLAY_TURN=1
    exec python3 -c '
import fcntl, subprocess, sys
with open(sys.argv[1], "a") as lock:
    fcntl.lockf(lock, fcntl.LOCK_EX)
    sys.exit(subprocess.call(sys.argv[2:]))
' "$LOCK_DIR/$LOCK_NAME" bash "$@"
fi
