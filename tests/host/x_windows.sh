# Sourced by host test scripts that look for a program's windows on the
# current X display; a script without a display ends here.

if [ -z "${DISPLAY:-}" ]; then
    echo "needs an X display with a window manager (scripts/test.sh provides one)"
    exit 1
fi

# mapped_window_of PID PATTERN: prints the id of the first mapped window that
# belongs to the process PID (the framework and the toolkits mark their
# windows with _NET_WM_PID) and whose line in the X server's window tree
# matches the extended regular expression PATTERN; fails when there is none.
mapped_window_of() {
    local pid="$1" id
    for id in $(xwininfo -root -tree 2>/dev/null | PATTERN="$2" awk '$0 ~ ENVIRON["PATTERN"] { print $1 }'); do
        if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -qw "$pid" \
           && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
