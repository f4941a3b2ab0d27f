#!/usr/bin/env bash
# The player in a real window (run under xvfb-run): the picture in the window equals
# the board dump scaled by the window zoom, F4 on this X server without a window manager
# leaves the game in its window with the whole picture on the screen, and F5 sent as a
# real key press changes the client size. Arguments: the player, the demo game (which
# it only reads), the picture comparer.
set -euo pipefail
player=$1 game=$2 compare=$3
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window test: $*" >&2; [ -f "$work/err" ] && cat "$work/err" >&2; exit 1; }

# The test card is still after its fade-in; frame 150 is well past it.
SDL_AUDIODRIVER=dummy "$player" --game "$game" --always-active --test-card --dump "150:$work/board.png" \
  TestPlay HideTitle Window >"$work/out" 2>"$work/err" &
pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Yarrow Demo" | head -n 1) || fail "no window appeared"
for _ in $(seq 100); do [ -s "$work/board.png" ] && break; sleep 0.1; done
[ -s "$work/board.png" ] || fail "no board dump"
sleep 0.5

size() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }
position() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1+\2/p'; }
shot() { import -window "$wid" -depth 8 "ppm:$1"; }
# What the screen shows where the window is, not what the window's own contents are.
screen_shot() { import -window root -crop "$(size)+$(position)" +repage -depth 8 "ppm:$1"; }

[ "$(size)" = "640x480" ] || fail "window is $(size), expected 640x480"
shot "$work/zoomed.ppm"
"$compare" "$work/board.png" "$work/zoomed.ppm" 2 || fail "the zoomed window differs from the board dump"

xdotool windowfocus --sync "$wid" || true
xdotool key F4
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the player ended after F4"
[ "$(size)" = "640x480" ] || fail "after F4 the window is $(size), expected 640x480"
screen_shot "$work/after_f4.ppm"
"$compare" "$work/board.png" "$work/after_f4.ppm" 2 || fail "after F4 the screen does not show the whole picture"

xdotool key F5
for _ in $(seq 50); do [ "$(size)" = "320x240" ] && break; sleep 0.1; done
[ "$(size)" = "320x240" ] || fail "F5 left the window at $(size)"
sleep 0.3
shot "$work/plain.ppm"
"$compare" "$work/board.png" "$work/plain.ppm" 1 || fail "the 1x window differs from the board dump"

kill -0 "$pid" 2>/dev/null || fail "the player ended early"
echo "window test passed"
