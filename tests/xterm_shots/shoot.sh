#!/usr/bin/env bash
# The analyzer's timing view in real terminals under Xvfb: xterm (sixel, default bitmap font and a
# large font) and kitty (software GL), opened with F6 and repeating with F8. Screenshots go to $OUT (PNG to look at, PGM to measure);
# check_shot.py measures them. Usage: shoot.sh ANALYZER OUTDIR
set -euo pipefail
analyzer=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
printf '390\n1\n40\n16\n' > "$work/JEXLOGIC.CFG"

# A display of our own: SHOTS_DISPLAY, else a free one picked at random.
number=${SHOTS_DISPLAY:-$((90 + RANDOM % 400))}
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1920x1280x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

failures=0
shot() { # name window-id
    xwd -silent -id "$2" > "$work/$1.xwd"
    convert "xwd:$work/$1.xwd" "$out/$1.png"
    convert "xwd:$work/$1.xwd" -colorspace gray "$out/$1.pgm"
}
# The program under test runs through this, which notes its terminal first: the scale a
# picture must have comes from that terminal's size as the program itself measures it.
printf '#!/bin/sh\ntty > "$1"\nshift\nexec "$@"\n' > "$work/note-tty.sh"
# The scale the picture of the terminal run NAME must have now.
expected_scale() { # name
    local outer=()
    [ -e "$work/$1.outer.tty" ] && outer=("$(cat "$work/$1.outer.tty")")
    python3 "$here/check_shot.py" expect "$PRESENTER" "$(cat "$work/$1.tty")" "${outer[@]}"
}
# A screenshot and its check, taken again a few times while the terminal may still be drawing.
capture() { # name window-id expectation [expect]
    local report check
    for attempt in 1 2 3 4; do
        shot "$1" "$2"
        check=("${@:3}")
        [ "${check[1]:-}" = expect ] && check=(picture "$(expected_scale "$RUN")")
        if report=$(python3 "$here/check_shot.py" "$out/$1.pgm" "${check[@]}"); then
            echo "ok   $1"
            echo "$report"
            return
        fi
        sleep 1
    done
    echo "FAIL $1"
    echo "$report"
    failures=$((failures + 1))
}
window_of() { # pid
    for _ in $(seq 100); do
        id=$(xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    return 1
}
keys() { # window keys...
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key --delay 60 "${@:2}"
}
settle() { sleep "${1:-1.2}"; }
resize() { # window width height
    xdotool windowsize --sync "$1" "$2" "$3" 2>/dev/null || xdotool windowsize "$1" "$2" "$3"
    settle 1.5
}

run_terminal() { # name terminal-command...
    local name=$1
    shift
    RUN=$name
    (cd "$work" && exec "$@" sh "$work/note-tty.sh" "$work/$name.tty" "$analyzer") &
    local pid=$!
    local id
    id=$(window_of "$pid") || { echo "FAIL $name: no window"; failures=$((failures + 1)); return; }
    settle 1.5
    keys "$id" F6
    settle
    keys "$id" Right Right Right
    settle
    capture "$name-timing" "$id" picture expect
    # Re-fit: a bigger window, one too small (the size notice), then the bigger one again.
    resize "$id" $RESIZE_BIG
    capture "$name-bigger" "$id" picture expect
    resize "$id" 360 240
    capture "$name-too-small" "$id" text
    resize "$id" $RESIZE_BIG
    capture "$name-grown" "$id" picture expect
    keys "$id" Escape
    settle
    capture "$name-menu" "$id" text
    # The repeat (F8, no channel watched): the view drawn again for every capture, at the fit.
    keys "$id" F8
    settle 0.5
    keys "$id" Return
    settle
    capture "$name-repeat" "$id" picture expect
    keys "$id" Escape
    settle
    keys "$id" F10
    settle 0.5
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Each picture must have the scale the window calls for, worked out from the terminal's size in
# this run: xterm's bitmap font fits 480x300 and a bigger window 1000x625 (xterm's sixel limit
# is 1000x1000); its large font 1000x625 where the window is 80x25 cells of 13x26, less where
# the font is smaller; kitty goes from 640x400 to 1280x800.
PRESENTER=sixel RESIZE_BIG="1400 900" run_terminal xterm-bitmap xterm -ti vt340 -bg black -fg white -geometry 80x25 -e
PRESENTER=sixel RESIZE_BIG="1900 1250" run_terminal xterm-large xterm -ti vt340 -bg black -fg white -fa Monospace -fs 14 -geometry 80x25 -e
if LIBGL_ALWAYS_SOFTWARE=1 timeout 10 kitty --config NONE -o allow_remote_control=no true >/dev/null 2>&1; then
    kitty=(kitty --config NONE -o remember_window_size=no -o initial_window_width=800 -o initial_window_height=560)
    PRESENTER=kitty RESIZE_BIG="1400 900" LIBGL_ALWAYS_SOFTWARE=1 run_terminal kitty "${kitty[@]}"
    # Inside tmux, the picture goes through its passthrough to kitty.
    if ! command -v tmux >/dev/null; then
        echo "skip kitty-tmux: no tmux"
    else
        printf 'set -g allow-passthrough on\nset -g status off\n' > "$work/tmux.conf"
        socket="jex-shots-$$"
        PRESENTER=kitty RESIZE_BIG="1400 900" LIBGL_ALWAYS_SOFTWARE=1 \
            run_terminal kitty-tmux "${kitty[@]}" sh "$work/note-tty.sh" "$work/kitty-tmux.outer.tty" \
            tmux -L "$socket" -f "$work/tmux.conf" new-session
        tmux -L "$socket" kill-server 2>/dev/null || true
    fi
else
    echo "skip kitty: it cannot start here (no usable OpenGL under Xvfb)"
fi
echo "$failures screenshot checks failed"
[ "$failures" -eq 0 ]
