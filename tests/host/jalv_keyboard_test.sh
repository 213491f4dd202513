#!/usr/bin/env bash
# Opens the built LV2's editor in a real LV2 host (jalv.gtk3 or jalv.qt5),
# clicks its keyboard button twice with real clicks through the X test
# extension, and reads the editor's window back from the X server after each
# click: with the keyboard shown the editor keeps at least the stored width
# (the host may grow its window, keep it or give it all its room), the
# keyboard lies at the design's bottom and no black band of the host's shows
# beside the design; hidden again, the editor asks for the stored width's
# size again.
#
#   jalv_keyboard_test.sh LV2_DIR URI HOST
#
# The instrument reads a sample folder that validates (no download question
# covers the editor) in a fresh temporary HOME; jalv runs on a private JACK
# dummy server. Prints one line of geometry per state; with
# PLINKORA_KEYBOARD_SHOTS=<path prefix> it also saves a screenshot of each.
set -uo pipefail
LV2_DIR="$(realpath "$1")"
URI="$2"
HOST="$3"

# The windows go on the shared X display: take the display's turn first.
source "$(dirname "$0")/display_turn.sh" "$0" "$@"
source "$(dirname "$0")/x_windows.sh"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/plinkora-keyboard.XXXXXX")"
JACKD=""
JALV=""
SLEEPER=""

# Ends one process started here with SIGTERM and waits until it has gone
# (a JACK server killed outright leaves its slot in JACK's registry behind).
stop() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    for ((i = 0; i < 150; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local status=$?
    exec 3>&-
    [ -n "$JALV" ] && stop "$JALV"
    [ -n "$SLEEPER" ] && stop "$SLEEPER"
    [ -n "$JACKD" ] && stop "$JACKD"
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*"
    echo "--- $HOST:"; tail -20 "$WORK/host.log" 2>/dev/null
    exit 1
}

wait_for() {
    local seconds=$1 what=$2 i
    shift 2
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    fail "timed out after ${seconds} s waiting for $what"
}

export HOME="$WORK/home"
unset XDG_DATA_HOME
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export JACK_DEFAULT_SERVER="plinkora-keyboard-$$-$RANDOM"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$LV2_DIR:/usr/lib/lv2"

SAMPLES="$HOME/.local/share/Sorvane Audio/Plinkora/Samples"
mkdir -p "$SAMPLES"
echo "MANIFEST.txt" >"$SAMPLES/MANIFEST.txt"

jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 512 >"$WORK/jackd.log" 2>&1 &
JACKD=$!
wait_for 10 "the JACK dummy server" bash -c '[ "$(jack_wait -c 2>/dev/null)" = running ]'

# jalv quits at the end of its standard input: keep it open.
exec 3> >(exec sleep 600 >/dev/null 2>&1)
SLEEPER=$!
"$HOST" "$URI" <&3 >"$WORK/host.log" 2>&1 &
JALV=$!

# The plug-in's own window: an unnamed window of the host's process (the
# framework marks its windows with the process id) inside the host's window.
plugin_window() {
    mapped_window_of "$JALV" '\(has no name\): \(\)'
}

# "X Y W H" of a window on the screen, from the X server.
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                                         /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }'
}

# The host's top-level window holding the plug-in's window.
host_window() {
    local id=$1 parent
    while parent="$(xwininfo -id "$id" -children 2>/dev/null | awk '/Parent window id:/ { print $4 }')" \
          && [ -n "$parent" ] && ! xwininfo -id "$parent" 2>/dev/null | grep -q "(the root window)"; do
        if xprop -id "$parent" WM_NAME 2>/dev/null | grep -q '"'; then
            echo "$parent"
            return 0
        fi
        id=$parent
    done
    echo "$id"
}

PLUGIN=""
for _ in $(seq 1 300); do
    kill -0 "$JALV" 2>/dev/null || fail "$HOST ended before showing the editor"
    PLUGIN="$(plugin_window)" && break
    sleep 0.1
done
[ -n "$PLUGIN" ] || fail "no window of the plug-in's within 30 s"
TOP="$(host_window "$PLUGIN")"

# What the screen shows in the plug-in's window, with the design of `aspect`
# (820 units across, `units` down) fitted into it and centred: "keyboard"
# when the middle of the design's bottom row shows the keyboard's dark keys,
# "design" when it shows the design's blue; and the share of the window's
# middle row that is pure black (the host's or the wrapper's background,
# which the editor covers when it fills its window).
look() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmdepth 255 2>/dev/null | python3 -c '
import sys
x, y, w, h = (int(v) for v in sys.argv[1:5])
aspect = float(sys.argv[5])
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.index(b"\n", pos)
        continue
    start = pos
    while not data[pos:pos + 1].isspace(): pos += 1
    fields.append(data[start:pos])
pixels, width = data[pos + 1:], int(fields[1])
def at(px, py):
    i = 3 * (py * width + px)
    return tuple(pixels[i:i + 3])
area_height = w / aspect if aspect > w / h else h
bottom_row = int(h // 2 - area_height / 2 + area_height) - 3
r, g, b = at(x + w // 2, y + bottom_row)
bottom = "keyboard" if b < 90 else ("design" if b > 150 and b > r + 60 else "other")
row = [at(px, y + h // 2) for px in range(x, x + w)]
black = sum(1 for p in row if p == (0, 0, 0)) / float(len(row))
print(bottom, "%.3f" % black)
' $(geometry "$PLUGIN") "$1"
}

PLAIN=2.342857142857143
WITH_KEYBOARD=1.6734693877551021
shows() { [ "$(look "$2" | cut -d" " -f1)" = "$1" ]; }
wait_for 20 "the editor's design on the screen" shows design $PLAIN

read -r X Y W H <<<"$(geometry "$PLUGIN")"
OPENED="$W x $H"
echo "$HOST opened: plug-in window $OPENED in a host window of $(geometry "$TOP" | awk '{ print $3 " x " $4 }')"

# A click at the keyboard button's centre, (655, 20) design units, with the
# design of `aspect` (820 units across, `units` down) fitted into the window.
click_keyboard_button() {
    local aspect=$1 units=$2 x y w h
    read -r x y w h <<<"$(geometry "$PLUGIN")"
    read -r cx cy <<<"$(python3 -c '
import sys
w, h, aspect, units = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
aw = w if aspect > w / h else aspect * h
ah = aw / aspect
x0, y0 = w // 2 - aw / 2, h // 2 - ah / 2
print(int(x0 + 655 * aw / 820), int(y0 + 20 * ah / units))
' "$w" "$h" "$aspect" "$units")"
    xdotool mousemove --sync $((x + cx)) $((y + cy)) click 1 mousemove 0 0 || fail "xdotool could not click"
}

status=0
# True once the plug-in's and the host's windows have kept their geometry
# over five reads in a row: the host has answered the editor's size request.
settled() {
    local first now i
    first="$(geometry "$PLUGIN") $(geometry "$TOP")"
    for i in 1 2 3 4; do
        sleep 0.1
        now="$(geometry "$PLUGIN") $(geometry "$TOP")"
        [ "$now" = "$first" ] || return 1
    done
}

# Waits for what the screen should show after a click and for the host's
# answer to the editor's size request, then reads the geometry back.
check_state() {
    local want=$1 aspect=$2 what=$3 seen black
    wait_for 10 "the $want at the editor's bottom ($what)" shows "$want" "$aspect"
    wait_for 10 "the host's answer to the editor's size request ($what)" settled
    read -r seen black <<<"$(look "$aspect")"
    read -r X Y W H <<<"$(geometry "$PLUGIN")"
    echo "$HOST $what: plug-in window $W x $H in a host window of $(geometry "$TOP" | awk '{ print $3 " x " $4 }'), black share of its middle row $black"
    if [ "$seen" != "$want" ]; then
        echo "FAIL: the screen shows $seen at the editor's bottom, not the $want ($what)"
        status=1
    fi
    if python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) > 0.02 else 1)' "$black"; then
        echo "FAIL: a black band beside the design ($what)"
        status=1
    fi
    if [ -n "${PLINKORA_KEYBOARD_SHOTS:-}" ]; then
        xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$PLINKORA_KEYBOARD_SHOTS-${what// /-}.png"
    fi
}

# A fresh home holds no stored width: the editor asks for the default width,
# 1000 pixels in the design's shape, which the framework's constrainer rounds
# to 998 x 426 (998 x 596 with the keyboard).
STORED_WIDTH=998
ASKED="998 x 426"

# The host may grow its window for the keyboard, keep it, or give the editor
# all the room it has; the editor keeps at least the stored width and lays
# its design out in what it gets.
click_keyboard_button $PLAIN 350
check_state keyboard $WITH_KEYBOARD "keyboard shown"
SHOWN="$W x $H"
if [ "$W" -lt "$STORED_WIDTH" ]; then
    echo "FAIL: with the keyboard the editor is $W wide, less than the stored $STORED_WIDTH"
    status=1
fi

# Hidden again, the editor asks for the stored width's size once more; a host
# that follows the request gives it, one that does not keeps what it had.
click_keyboard_button $WITH_KEYBOARD 490
check_state design $PLAIN "keyboard hidden"
case "$W x $H" in
    "$ASKED" | "$SHOWN" | "$OPENED") ;;
    *) echo "FAIL: hidden again the editor is $W x $H: not the $ASKED asked for, nor the $SHOWN or $OPENED it had"
       status=1 ;;
esac

kill -0 "$JALV" 2>/dev/null || fail "$HOST ended"
exit $status
