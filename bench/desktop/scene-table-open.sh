#!/usr/bin/env bash
# How long the desktop window takes from a click on "Scenes" (coming from Settings) to the scene
# table's first rows on screen, on the large production of bench/ (5,000 scenes). The page has no
# timing hook, so the window is watched from outside: a reference picture of the table's top rows
# is taken when the project first opens, then after each click the window is read until that
# region shows the same picture again. A read of the region costs about 10 ms, so the figures are
# good to about that.
#
#   bench/desktop/scene-table-open.sh [-n ROUNDS] [-s SCREEN] [BUILD_DIR]
#
# SCREEN is the sidebar entry timed in place of "Scenes": "Story Days" or "Overview" (the region
# then shows the top of that screen).
#
# Needs Xvfb, xdotool, ImageMagick (import) and a build with the desktop shell and the generator.
set -uo pipefail
rounds=5
screen=Scenes
while getopts "n:s:" opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    s) screen=$OPTARG ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done
# The sidebar entries' heights in the window.
case $screen in
  Scenes) entry_y=62 ;;
  "Story Days") entry_y=100 ;;
  Overview) entry_y=252 ;;
  *) echo "unknown screen: $screen" >&2; exit 2 ;;
esac
shift $((OPTIND - 1))
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../e2e/desktop/lib.sh"
build=$(realpath "${1:-$root/build}")
needs Xvfb xdotool import
production=${QUILLORY_BENCH_PROJECT:-/dev/shm/quillory-desktop-bench.db}
[[ -f $production ]] || "$build/bench/quillory-generate" "$production" >/dev/null || { fail "the production is generated"; finish; }
cp "$production" "$projects/large.db"
write_settings "$projects/large.db"
start_xvfb
start "$build/app/quillory" || { fail "the window opens" "$(tail -n 5 "$work/app.log")"; finish; }

# The region of the table's header and first rows, right of the sidebar.
region=560x120+180+40
picture() { import -window "$window" -crop "$region" +repage ppm:- 2>/dev/null | md5sum; }
now_ms() { date +%s%3N; }

# The project opens on the scene table (after "Loading…"); the reference is the picture of the
# timed screen once it has stayed the same for three seconds.
[[ $screen == Scenes ]] || { sleep 3; click 70 "$entry_y"; }
reference=""
same=0
for _ in $(seq 1 600); do
  sleep 0.1
  current=$(picture)
  if [[ $current == "$reference" ]]; then same=$((same + 1)); else same=0; reference=$current; fi
  ((same >= 30)) && break
done
shot "desktop-bench-${screen// /-}"

times=()
for round in $(seq 1 "$rounds"); do
  click 70 312  # "Settings" in the sidebar
  sleep 1.5
  [[ $(picture) != "$reference" ]] || { fail "round $round: Settings replaces the table"; continue; }
  start_ms=$(now_ms)
  click 70 "$entry_y"  # the timed screen in the sidebar
  shown=""
  while (( $(now_ms) - start_ms < 20000 )); do
    if [[ $(picture) == "$reference" ]]; then shown=$(( $(now_ms) - start_ms )); break; fi
  done
  [[ -n $shown ]] || { shot "desktop-bench-round-$round"; fail "round $round: $screen comes back"; continue; }
  times+=("$shown")
  sleep 1
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
count=${#times[@]}
if ((count > 0)); then
  median=$(sed -n "$(( (count + 1) / 2 ))p" <<<"$sorted")
  echo "$screen click (from Settings) to the top of the screen in the desktop window:" \
       "median ${median} ms of $count (fastest $(head -n1 <<<"$sorted") ms, all: $(tr '\n' ' ' <<<"$sorted"))"
  pass "$screen opens in every round"
fi
finish
