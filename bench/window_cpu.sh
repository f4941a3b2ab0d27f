#!/usr/bin/env bash
# The player in a real window under Xvfb on the demo game's busiest map (the market
# square, fifty townsfolk walking) for a fixed number of frames: the process CPU time
# (user + system) per frame, for the window's cost of presenting and scaling. Run by
# hand; it reports and never fails:
#   bench/window_cpu.sh build/yarrow build/demo [FRAMES] [SCALE] [market|title]
# Sound is off (--mute) so the figure is the game and its window alone. "title" measures
# a still screen instead: the logo, then the title waiting for a key.
set -euo pipefail
player=$1 game=$2 frames=${3:-600} scale=${4:-2} scene=${5:-market}
case $scene in
  market) start="--start-map 6:20:17 TestPlay HideTitle Window" ;;
  title) start="Window" ;;
  *) echo "window_cpu: the scene is market or title" >&2; exit 2 ;;
esac
command -v xvfb-run >/dev/null || { echo "window_cpu: xvfb-run is not installed" >&2; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
player=$1 game=$2 frames=$3 scale=$4 out=$5
shift 5
start=$(date +%s.%N)
# The child's CPU time, as the shell's times builtin reports it after the child ends.
"$player" --game "$game" --always-active --mute --window --scale "$scale" --frames "$frames" \
  --stats "$@" >"$out.stats" 2>"$out.err"
end=$(date +%s.%N)
times >"$out.times.all"
tail -n 1 "$out.times.all" >"$out.times"
echo "$start $end" >"$out.wall"
INNER
chmod +x "$work/run.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" "$work/run.sh" "$player" "$game" "$frames" "$scale" "$work/r" $start

# "times" prints the children's user and system time as 0m1.234s 0m0.567s.
read -r user system <"$work/r.times"
seconds() { awk -v t="$1" 'BEGIN { split(t, p, "m"); sub("s", "", p[2]); print p[1] * 60 + p[2] }'; }
cpu=$(awk -v u="$(seconds "$user")" -v s="$(seconds "$system")" 'BEGIN { print u + s }')
read -r start end <"$work/r.wall"
awk -v cpu="$cpu" -v frames="$frames" -v start="$start" -v end="$end" -v scale="$scale" 'BEGIN {
  wall = end - start
  printf "window_cpu: '"$scene"', scale %d, %d frames in %.2f s: cpu %.3f s, %.3f ms per frame, %.1f %% of one core\n",
         scale, frames, wall, cpu, 1000 * cpu / frames, 100 * cpu / wall
}'
cat "$work/r.stats"
