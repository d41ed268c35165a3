# The common ground of the desktop smoke scripts, sourced by each: the counters and the summary
# line, a temporary folder for everything the program and GTK write (removed at the end with every
# process started here), a private X server, the window and the keyboard and mouse through xdotool.
#
#   source "$(dirname "$0")/lib.sh"
#   needs Xvfb xdotool ...         # the tools the script uses
#   start_xvfb                     # sets DISPLAY
#   start "$app"                   # the window; sets app_pid and window
#
# The application has no test hook: everything is observed from outside (X, the settings file,
# the project files, the printed files).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
artifacts=${QUILLORY_SMOKE_ARTIFACTS:-$root/build/desktop-smoke}
timeout_s=${QUILLORY_SMOKE_TIMEOUT:-45}

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   - $1"; }
fail() { failed=$((failed + 1)); echo "FAIL - $1"; [[ -n ${2:-} ]] && echo "       $2"; }
finish() {
  echo "$passed passed, $failed failed"
  [[ $failed -eq 0 ]]
  exit $?
}

# needs TOOL...: a missing tool ends the script as a failure.
needs() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { fail "tool $tool is installed"; finish; }
  done
}

work=$(mktemp -d)
mkdir -p "$artifacts"
app_pid=""
xvfb_pid=""
serve_pid=""
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $serve_pid ]] && kill "$serve_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Everything the program and GTK write goes to the temporary folder.
export HOME=$work/home
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

settings_dir=$XDG_DATA_HOME/app.quillory.desktop
settings=$settings_dir/settings.json
mkdir -p "$settings_dir"
# The folder the program starts in: GTK's save dialog opens there, "Print to File" writes there.
projects=$work/projects
mkdir -p "$projects"

# wait_for SECONDS COMMAND...: polls the command every 0.1 s until it succeeds or the time (on the
# clock, however long each poll takes) is up.
wait_for() {
  local until=$((SECONDS + $1))
  shift
  while ((SECONDS < until)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# A close request as a window manager sends it (xdotool can only destroy a window): builds
# close_window.c into $closer, or ends the script.
closer=$work/close_window
build_closer() {
  needs cc
  if ! cc -O2 -o "$closer" "$root/e2e/desktop/close_window.c" -lX11 2>"$work/cc.log"; then
    fail "the close-request helper builds" "$(cat "$work/cc.log")"
    finish
  fi
}

# A private X server on a free display number; sets DISPLAY.
start_xvfb() {
  exec 3>"$work/display"
  # -noreset: a server that resets once its last client has gone refuses the next one meanwhile
  # (the next window of a script, started right after the last one closed).
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  if ! wait_for "$timeout_s" test -s "$work/display"; then
    fail "Xvfb starts" "$(cat "$work/xvfb.log")"
    finish
  fi
  export DISPLAY=:$(head -n1 "$work/display")
}

# start BINARY: starts it in the projects folder and waits for its window; sets app_pid and window.
start() {
  (cd "$projects" && exec "$1") >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=""
  app_window() {
    window=$(xdotool search --name '^Costume Quillory$' 2>/dev/null | head -n1)
    [[ -n $window ]] || ! kill -0 "$app_pid" 2>/dev/null
  }
  wait_for "$timeout_s" app_window
  [[ -n $window ]]
}
# start_at_start_screen BINARY: starts it on the start screen, once the page is up: the settings
# name a last opened project that is gone, and the page's start-up clears that record.
start_at_start_screen() {
  write_settings "$work/moved-away/show.db"
  start "$1" && wait_for "$timeout_s" last_opened_cleared && wait_start_screen
}
# The start screen drawn, its "New Project" button in place.
wait_start_screen() { wait_look start-screen 300 200 320 70; }
window_gone() { ! xdotool getwindowname "$window" >/dev/null 2>&1; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
close_window() { "$closer" "$window"; }
# After the window has gone the program ends by itself; one that lingers is stopped.
stopped() {
  wait_for "$timeout_s" app_ended
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
keys() { xdotool key --clearmodifiers --delay 80 "$@"; }
# click X Y: a click at these coordinates of the window. The pointer then rests in the window's
# top right corner, where nothing reacts to it, so that no hover state or tooltip shows in a look
# taken later. It stays in the window: without a window manager the keys go where the pointer is.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1 mousemove --window "$window" 799 0; }
# shot NAME: a picture of the window (or the screen, for dialogs) at a step, for looking into a
# failure; its path is in $artifacts.
shot() { [[ -n ${2:-$window} ]] && command -v import >/dev/null && import -window "${2:-$window}" "$artifacts/$1.png" 2>/dev/null; }
show() { tr -d '\n' <"$1"; }

# Looks: a part of a window as it must look before a step clicks or types into it, kept as
# e2e/desktop/looks/SCRIPT/NAME.png. A step waits for the look of what it is about to use, so that no
# click lands on a screen that is still being drawn or that will still move, however slow the
# machine. With QUILLORY_SMOKE_RECORD=1 a missing look is recorded, once the part has held still
# for a second: look at the picture before committing it.
looks_dir=$root/e2e/desktop/looks/$(basename "$0" .sh)
# grab X Y W H FILE [WINDOW]: that part of the window (default: the application's) as a picture.
# Without a window it fails: import would wait for a click on one.
grab() {
  local target=${6:-$window}
  [[ -n $target ]] && import -window "$target" -crop "${3}x${4}+${1}+${2}" +repage "$5" 2>/dev/null
}
# looks_like NAME X Y W H [WINDOW]: the part matches the look, but for at most 0.5 % of its pixels.
looks_like() {
  local now=$work/look-now.png differ
  grab "$2" "$3" "$4" "$5" "$now" "${6:-$window}" || return 1
  differ=$(compare -metric AE -fuzz 12% "$looks_dir/$1.png" "$now" null: 2>&1)
  [[ $differ =~ ^[0-9]+$ ]] && ((differ * 200 <= $4 * $5))
}
record_look() {  # record_look NAME X Y W H [WINDOW]
  local before=$work/look-before.png now=$work/look-now.png _
  mkdir -p "$looks_dir"
  grab "$2" "$3" "$4" "$5" "$before" "${6:-$window}"
  for _ in $(seq 1 $((timeout_s * 2))); do
    sleep 1
    grab "$2" "$3" "$4" "$5" "$now" "${6:-$window}" || continue
    if [[ $(compare -metric AE "$before" "$now" null: 2>&1) == 0 ]]; then
      cp "$now" "$looks_dir/$1.png"
      echo "       recorded the look $looks_dir/$1.png"
      return 0
    fi
    cp "$now" "$before"
  done
  return 1
}
# wait_look NAME X Y W H [WINDOW]: waits until the part looks as recorded; on failure the part as
# it was goes to the artifacts.
wait_look() {
  if [[ ! -f $looks_dir/$1.png ]]; then
    if [[ ${QUILLORY_SMOKE_RECORD:-} == 1 ]]; then record_look "$@"; return; fi
    echo "       no look $looks_dir/$1.png (QUILLORY_SMOKE_RECORD=1 records it)"
    return 1
  fi
  wait_for "$timeout_s" looks_like "$@" && return 0
  grab "$2" "$3" "$4" "$5" "$artifacts/look-$1.png" "${6:-$window}"
  echo "       $1 did not appear: the part looked as $artifacts/look-$1.png"
  return 1
}

# write_settings LAST_OPENED [PATH TITLE]...: settings.json naming the last opened project (none
# for "") and the recent projects given.
write_settings() {
  local last=null recent="" sep=""
  [[ -n $1 ]] && last="\"$1\""
  shift
  while (($# >= 2)); do
    recent+=$(printf '%s    {"path": "%s", "title": "%s", "last_opened_at": "1700000000"}' "$sep" "$1" "$2")
    sep=$',\n'
    shift 2
  done
  printf '{\n  "last_opened_path": %s,\n  "recent_projects": [\n%s\n  ],\n  "pdf_export_path": null,\n  "ui_zoom": null\n}\n' \
    "$last" "$recent" >"$settings"
}
last_opened_is() { grep -qF "\"last_opened_path\": \"$1\"" "$settings"; }
last_opened_cleared() { grep -q '"last_opened_path": null' "$settings"; }
is_project() { [[ $(head -c 15 "$1" 2>/dev/null) == "SQLite format 3" ]]; }
folder_listing() { ls -A "$projects" | tr '\n' '|'; }

# The coordinates of the start screen's buttons at zoom 1 in the 800 × 600 window.
new_project_button=(456 234)
close_project_button=(90 570)

# visible_dialogs TITLE: the visible windows of that title.
visible_dialogs() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
# new_dialog TITLE [KNOWN_ID]: a visible window of that title other than KNOWN_ID; sets dialog.
dialog=""
new_dialog() {
  dialog=$(visible_dialogs "$1" | grep -vxF "${2:-none}" | head -n1)
  [[ -n $dialog ]]
}
dialog_closed() { ! visible_dialogs "$1" | grep -qxF "$2"; }
# type_into_dialog TITLE ID TEXT: types TEXT into a file dialog and confirms it. An Enter that
# GTK's name completion takes leaves the dialog open, so Enter is pressed until it goes.
type_into_dialog() {
  focus "$2"
  xdotool type --delay 20 "$3"
  local attempt
  for attempt in 1 2 3 4 5; do
    xdotool key Return
    wait_for 3 dialog_closed "$1" "$2" && return 0
  done
  return 1
}
# new_project_dialog NAME: clicks "New Project" on the start screen, types NAME into the save
# dialog and confirms it; sets chooser to the dialog's window.
chooser=""
new_project_dialog() {
  click "${new_project_button[@]}"
  wait_for "$timeout_s" new_dialog "Create New Project" || return 1
  chooser=$dialog
  type_into_dialog "Create New Project" "$chooser" "$1"
}
# new_project NAME: the same, and waits until the project "NAME.db" is made and open.
new_project() { new_project_dialog "$1" && wait_for "$timeout_s" last_opened_is "$projects/$1.db"; }

# The setup wizard that a new project opens: its two cards, at zoom 1 in the 800 × 600 window.
empty_project_card=(228 350)
quick_import_card=(572 350)
# The wizard's heading, which changes when a card has been chosen.
wizard_heading() { [[ -n $window ]] && import -window "$window" -crop 300x40+250+166 +repage ppm:- 2>/dev/null | md5sum; }
# choose_card X Y: clicks a card once the wizard's page is drawn, and waits until the page changed.
choose_card() {
  wait_look wizard-cards 40 250 720 200 || return 1
  local before
  before=$(wizard_heading)
  click "$1" "$2"
  wait_for "$timeout_s" eval '[[ $(wizard_heading) != "$before" ]]'
}
choose_empty_project() { choose_card "${empty_project_card[@]}"; }
choose_quick_import() { choose_card "${quick_import_card[@]}"; }
