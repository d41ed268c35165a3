#!/usr/bin/env bash
# Start time and memory of the desktop shell against a minimal WebKitGTK program, side by side in
# one run: each round starts both (in alternating order) on a private X server (Xvfb) with fresh
# data, cache and config folders, as a new user's first launch. quillory-window-watch times each
# from its start to the first frame that shows its start screen (the heading) and then, after a
# settle time, sums the PSS of all its processes. Prints the medians and the shell's ratios.
# Then quillory-bench-scroll scrolls a 5,000-row table under each hardware-acceleration policy
# (fresh folders each time) and prints the medians of its frame figures, the measurement behind
# the shell's rendering settings.
#
#   bench/desktop/run.sh [-n ROUNDS] [-s SETTLE_SECONDS] [-r SCROLL_ROUNDS] [-q SHELL] [BUILD_DIR]
#
# Defaults: 10 rounds, 3 s settle, 5 scroll rounds, BUILD_DIR build/, SHELL BUILD_DIR/app/quillory
# (another build of the shell, to compare settings). Needs Xvfb.
set -euo pipefail

rounds=10
settle=3
scroll_rounds=5
shell=""
while getopts "n:s:r:q:" opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    s) settle=$OPTARG ;;
    r) scroll_rounds=$OPTARG ;;
    q) shell=$(realpath "$OPTARG") ;;
    *) sed -n '2,12p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
watch=$build/bench/desktop/quillory-window-watch
minimal=$build/bench/desktop/quillory-bench-minimal-webview
scroll=$build/bench/desktop/quillory-bench-scroll
shell=${shell:-$build/app/quillory}
for f in "$watch" "$minimal" "$scroll" "$shell"; do
  [[ -x $f ]] || { echo "not built: $f" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

# fresh NAME COMMAND...: runs the command with new data, cache, config and runtime folders.
fresh() {
  local home=$work/home-$1
  shift
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime "$@"
  local status=$?
  rm -rf "$home"
  return $status
}

# measure NAME TITLE PROGRAM: one first launch; appends "ms cpu_ms kib" to NAME's results.
measure() {
  local name=$1 title=$2 program=$3
  local line
  line=$(fresh "$name-$round" "$watch" --title "$title" --settle "$settle" -- "$program" 2>>"$work/$name.log") || true
  echo "$name round $round: $line" >>"$work/all.log"
  local ms cpu kib
  ms=$(grep -oE 'first_frame_ms=[-0-9.]+' <<<"$line" | cut -d= -f2)
  cpu=$(grep -oE 'cpu_ms=[-0-9.]+' <<<"$line" | cut -d= -f2)
  kib=$(grep -oE 'pss_kib=[-0-9]+' <<<"$line" | cut -d= -f2)
  [[ -n $ms && $ms != -1 ]] || { echo "$name: no start screen in round $round: $line" >&2; return 1; }
  echo "$ms $cpu $kib" >>"$work/$name.results"
  printf '  %-8s round %2d: %6.0f ms (CPU %6.0f ms)  %6.1f MiB   %s\n' "$name" "$round" "$ms" "$cpu" \
    "$(echo "$kib / 1024" | bc -l)" "$(grep -oE ' [A-Za-z].*' <<<"${line#*processes=}")"
}

median() {  # median COLUMN FILE
  sort -g -k"$1" "$2" | awk -v c="$1" '{v[NR]=$c} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'
}

echo "$rounds rounds, settle ${settle}s, display $DISPLAY"
for round in $(seq 1 "$rounds"); do
  if ((round % 2)); then
    measure minimal "Minimal WebKitGTK" "$minimal"
    measure quillory "Costume Quillory" "$shell"
  else
    measure quillory "Costume Quillory" "$shell"
    measure minimal "Minimal WebKitGTK" "$minimal"
  fi
done

m_ms=$(median 1 "$work/minimal.results"); m_cpu=$(median 2 "$work/minimal.results"); m_kib=$(median 3 "$work/minimal.results")
q_ms=$(median 1 "$work/quillory.results"); q_cpu=$(median 2 "$work/quillory.results"); q_kib=$(median 3 "$work/quillory.results")
echo
printf '%-28s %12s %14s %12s\n' "median of $rounds" "start (ms)" "its CPU (ms)" "PSS (MiB)"
printf '%-28s %12.0f %14.0f %12.1f\n' "minimal WebKitGTK program" "$m_ms" "$m_cpu" "$(echo "$m_kib / 1024" | bc -l)"
printf '%-28s %12.0f %14.0f %12.1f\n' "quillory" "$q_ms" "$q_cpu" "$(echo "$q_kib / 1024" | bc -l)"
printf '%-28s %11.2fx %13.2fx %11.2fx\n' "ratio (goal: 1.20x at most)" "$(echo "$q_ms / $m_ms" | bc -l)" \
  "$(echo "$q_cpu / $m_cpu" | bc -l)" "$(echo "$q_kib / $m_kib" | bc -l)"

if ((scroll_rounds > 0)); then
  # Scrolling a 5,000-row table, each policy with fresh folders, in alternating order. The page
  # times its animation frames; the watcher counts the frames that reach the screen and their CPU.
  echo
  echo "scrolling a 5,000-row table by 60 px a frame for 3 s, then a jump to its end; $scroll_rounds rounds"
  for round in $(seq 1 "$scroll_rounds"); do
    policies=(never always)
    ((round % 2)) || policies=(always never)
    for policy in "${policies[@]}"; do
      line=$(fresh "scroll-$policy-$round" "$watch" --title "Scroll benchmark" --settle 0 --frames 6 --timeout 60 -- \
               "$scroll" --policy "$policy" --stay 2>>"$work/scroll.log" | tr '\n' ' ') || true
      echo "  round $round: $line" | sed -E 's/ (pss_kib|processes|quillory-bench-)=[^ ]*//g'
      [[ $line == *presented=* ]] && echo "$line" >>"$work/scroll-$policy.results"
    done
  done
  field() {  # field NAME FILE: the values of NAME=... in FILE, one a line
    grep -oE "(^| )$1=[0-9.]+" "$2" | cut -d= -f2
  }
  echo
  printf '%-16s %12s %14s %14s %16s %14s %12s\n' "median of $scroll_rounds" "shown fps" "longest gap" "CPU per frame" \
    "page frame p95" "jump frame" ""
  for policy in never always; do
    f=$work/scroll-$policy.results
    [[ -s $f ]] || { echo "policy $policy: no result ($(tail -n 3 "$work/scroll.log"))"; continue; }
    # CPU per shown frame, per round.
    paste -d' ' <(field frames_cpu_ms "$f") <(field presented "$f") | awk '{print ($2 > 0) ? $1 / $2 : 0}' >"$work/per-frame"
    row=()
    for name in fps longest_gap_ms; do
      field "$name" "$f" >"$work/values"
      row+=("$(median 1 "$work/values")")
    done
    row+=("$(median 1 "$work/per-frame")")
    for name in p95_ms jump_ms; do
      field "$name" "$f" >"$work/values"
      row+=("$(median 1 "$work/values")")
    done
    printf '%-16s %12.1f %11.0f ms %11.1f ms %13.1f ms %11.1f ms\n' "policy $policy" "${row[@]}"
  done
fi
