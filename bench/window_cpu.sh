#!/usr/bin/env bash
# The player in a real window under Xvfb on the demo game's busiest map (the market
# square, fifty townsfolk walking) for a fixed number of frames: the process CPU time
# (user + system) per frame, for the window's cost of presenting and scaling, for each
# way of presenting (YARROW_PRESENT) in one run. Run by hand; it reports and never fails:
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
# The ways of presenting, one after the other under the same load: the window surface
# scaled by Yarrow, a texture through SDL's OpenGL renderer, and SDL's software renderer.
# Each plays once for one frame and once for all of them, so the figure per frame is
# given both with and without the start-up (the game's loading, the window's making).
seconds() { awk -v t="$1" 'BEGIN { split(t, p, "m"); sub("s", "", p[2]); print p[1] * 60 + p[2] }'; }
# The processor seconds of the last run: "times" prints the children's user and system
# time as 0m1.234s 0m0.567s.
cpu_of_run() {
  read -r user system <"$work/r.times"
  awk -v u="$(seconds "$user")" -v s="$(seconds "$system")" 'BEGIN { print u + s }'
}
for way in surface texture texture-software; do
  case $way in
    texture-software) env=(YARROW_PRESENT=texture SDL_RENDER_DRIVER=software) ;;
    *) env=(YARROW_PRESENT=$way) ;;
  esac
  play() { env "${env[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" "$work/run.sh" "$player" "$game" "$1" "$scale" \
    "$work/r" $start; }
  play 1
  startup=$(cpu_of_run)
  play "$frames"
  cpu=$(cpu_of_run)
  read -r start_s end_s <"$work/r.wall"
  awk -v cpu="$cpu" -v startup="$startup" -v frames="$frames" -v start="$start_s" -v end="$end_s" -v scale="$scale" \
      -v way="$way" 'BEGIN {
    wall = end - start
    printf "window_cpu: '"$scene"', %s, scale %d, %d frames in %.2f s: cpu %.3f s, %.3f ms per frame, %.1f %% of one core;" \
           " start-up %.3f s, %.3f ms per frame after it\n",
           way, scale, frames, wall, cpu, 1000 * cpu / frames, 100 * cpu / wall, startup,
           1000 * (cpu - startup) / (frames - 1)
  }'
  cat "$work/r.stats"
done
