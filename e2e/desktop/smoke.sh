#!/usr/bin/env bash
# Desktop smoke test: starts the real `quillory` binary on a private X server (Xvfb) and checks that
#   - without a display it stops at once with a clear message and a non-zero status;
#   - the window "Costume Quillory" opens;
#   - the page is served, its script runs and its calls reach the backend and come back: the
#     settings file names a last opened project that does not exist, and the interface's start-up
#     (read the settings, reopen the last project, forget it when that fails) must clear the
#     record while keeping the project in the recent list. Only the page can make that change,
#     and only after the backend's error for the failed open has reached it;
#   - the window shows content (a screenshot with more than a few colours);
#   - Ctrl+= typed into the window zooms it and the page stores the factor in settings.json;
#   - a close request (as a window manager sends it) closes the window at once when the page has
#     nothing to settle;
#   - "Summer Film" typed into the real GTK save dialog of "New Project" creates "Summer Film.db",
#     and the same name again asks before replacing that file: Cancel keeps it, Replace replaces it;
#   - with `quillory-fixture` (the same shell serving e2e/desktop/fixture-page/ in place of the
#     interface): a page whose close hook never settles is closed after the shell's time limit, a
#     second close request does not call the hook again, and a page without the hook closes at once;
#     the page's print call in landscape opens GTK's print dialog, answers only once it has closed,
#     and "Print to File" writes a landscape PDF that is not blank.
# The application has no test hook: everything is observed from outside (X, the settings file,
# the project files).
#
#   e2e/desktop/smoke.sh [path/to/quillory]      (default: build/app/quillory; quillory-fixture
#                                                 is expected beside it)
# Needs Xvfb, xdotool, ImageMagick's import/identify and a C compiler with Xlib (for the close
# request). Ends with "N passed, N failed".
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
app=$(realpath -m "${1:-$root/build/app/quillory}")
fixture_app=$(dirname "$app")/quillory-fixture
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

for tool in Xvfb xdotool import identify cc; do
  command -v "$tool" >/dev/null || { fail "tool $tool is installed"; finish; }
done
[[ -x $app ]] || { fail "the application is built ($app)"; finish; }

work=$(mktemp -d)
# xdotool can only destroy a window; a close request as a window manager sends it needs this.
closer=$work/close_window
if ! cc -O2 -o "$closer" "$root/e2e/desktop/close_window.c" -lX11 2>"$work/cc.log"; then
  fail "the close-request helper builds" "$(cat "$work/cc.log")"
  rm -rf "$work"
  finish
fi
app_pid=""
xvfb_pid=""
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$artifacts"

# Everything the program and GTK write goes to the temporary folder.
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

# 1. No display: a clear message, a non-zero status, and no hang.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$app" 2>&1)
status=$?
if [[ $status -ne 0 && $status -ne 124 && $out == *"running the application failed"* ]]; then
  pass "without a display it stops with \"running the application failed\" (status $status)"
else
  fail "without a display it stops with a message" "status $status, output: $out"
fi

# A private X server on a free display number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do [[ -s $work/display ]] && break; sleep 0.1; done
if [[ ! -s $work/display ]]; then
  fail "Xvfb starts" "$(cat "$work/xvfb.log")"
  finish
fi
export DISPLAY=:$(head -n1 "$work/display")

# write_settings PATH TITLE ...: settings that name a last opened project whose file is gone, and
# the recent projects given. A page's start-up clears last_opened_path once it has run.
settings_dir=$XDG_DATA_HOME/app.quillory.desktop
settings=$settings_dir/settings.json
missing=$work/moved-away/show.db
mkdir -p "$settings_dir"
write_settings() {
  local recent="" sep=""
  while (($# >= 2)); do
    recent+=$(printf '%s    {"path": "%s", "title": "%s", "last_opened_at": "1700000000"}' "$sep" "$1" "$2")
    sep=$',\n'
    shift 2
  done
  printf '{\n  "last_opened_path": "%s",\n  "recent_projects": [\n%s\n  ],\n  "pdf_export_path": null,\n  "ui_zoom": null\n}\n' \
    "$missing" "$recent" >"$settings"
}
last_opened_cleared() { grep -q '"last_opened_path": null' "$settings"; }

# wait_for SECONDS COMMAND...: polls the command every 0.1 s until it succeeds or the time is up.
wait_for() {
  local limit=$1 i
  shift
  for i in $(seq 1 $((limit * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# start BINARY: starts it in the projects folder (where GTK's save dialog opens) and waits for its
# window; sets app_pid and window.
projects=$work/projects
mkdir -p "$projects"
start() {
  (cd "$projects" && exec "$1") >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=""
  local i
  for i in $(seq 1 $((timeout_s * 4))); do
    window=$(xdotool search --name '^Costume Quillory$' 2>/dev/null | head -n1)
    [[ -n $window ]] && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
window_gone() { ! xdotool getwindowname "$window" >/dev/null 2>&1; }
# After the window has gone the program ends by itself; one that lingers is stopped.
stopped() {
  local i
  for i in $(seq 1 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

write_settings "$missing" "Moved away"
start "$app"

# 2. The window opens.
if [[ -n $window ]]; then
  pass "the window \"Costume Quillory\" opens"
else
  fail "the window \"Costume Quillory\" opens" "$(tail -n 20 "$work/app.log")"
  finish
fi

# 3. The page's start-up reached the backend and saw its answers.
startup_done() { last_opened_cleared && grep -qF "\"path\": \"$missing\"" "$settings"; }
if wait_for "$timeout_s" startup_done; then
  pass "the page's calls reach the backend: the failed reopen cleared the last opened project, the recent list kept it"
else
  fail "the page's calls reach the backend (last opened project cleared)" "settings.json: $(tr -d '\n' <"$settings")"
fi

# 4. The window shows content, not a blank view. Fonts and late styles get a moment to settle.
sleep 2
shot=$artifacts/window.png
if import -window "$window" "$shot" 2>"$work/import.log"; then
  colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
  if [[ $colours -gt 8 ]]; then
    pass "the window shows content ($colours colours; screenshot $shot)"
  else
    fail "the window shows content" "only $colours colours in $shot"
  fi
else
  fail "a screenshot of the window can be taken" "$(cat "$work/import.log")"
fi

# 5. The zoom keys reach the page, which zooms the web view and stores the factor once the burst
#    is over: Ctrl+= twice, typed as a user would (XTEST) into the focused window.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --delay 60 ctrl+equal ctrl+equal
zoom_stored() { grep -qE '"ui_zoom": [0-9.]+$' "$settings" && ! grep -q '"ui_zoom": 1.0$' "$settings"; }
if wait_for "$timeout_s" zoom_stored; then
  pass "the zoom keys zoom the page and store $(grep -oE '"ui_zoom": [0-9.]+' "$settings")"
  import -window "$window" "$artifacts/window-zoomed.png" 2>/dev/null
else
  fail "the zoom keys store ui_zoom" "settings.json: $(tr -d '\n' <"$settings")"
fi

# 6. A close request (as a window manager sends it): the interface's close hook has nothing to
#    settle, so the window goes at once, well before the shell's 5-second limit for a page that
#    does not answer. The interface's held edits are proven the same way: type into a cell, send
#    this request without leaving the cell, and read the value back once the program has ended.
"$closer" "$window"
if wait_for 2 window_gone; then
  pass "a close request closes the window at once when the page has nothing to settle"
else
  fail "a close request closes the window at once" "the window was still open 2 s later"
fi
stopped

# 7. "New Project": the name typed into GTK's save dialog gets the filter's extension. The
#    coordinates are those of the start screen at zoom 1 in the 800 × 600 window.
new_project_button=(456 234)
close_project_button=(90 570)
summer=$projects/"Summer Film.db"
visible_dialogs() { xdotool search --onlyvisible --name '^Create New Project$' 2>/dev/null; }
# new_dialog [KNOWN_ID]: a visible "Create New Project" window other than KNOWN_ID; sets dialog.
dialog=""
new_dialog() {
  dialog=$(visible_dialogs | grep -vxF "${1:-none}" | head -n1)
  [[ -n $dialog ]]
}
dialog_closed() { ! visible_dialogs | grep -qxF "$1"; }
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
# new_project NAME: clicks "New Project", types NAME into the save dialog and confirms it; sets
# chooser to the dialog's window.
chooser=""
new_project() {
  xdotool mousemove --window "$window" "${new_project_button[@]}" click 1
  wait_for 10 new_dialog || return 1
  chooser=$dialog
  focus "$chooser"
  xdotool type --delay 20 "$1"
  # An Enter right after the typing goes to GTK's name completion, so it waits a moment, and tries
  # again if the dialog stays.
  sleep 0.5
  local attempt
  for attempt in 1 2 3; do
    xdotool key Return
    wait_for 3 dialog_closed "$chooser" && return 0
  done
  return 1
}
# asks_to_replace NAME: "New Project" with NAME, answered by a question in a new window with the
# dialog's title; sets question to it and focuses it.
question=""
asks_to_replace() {
  new_project "$1" || return 1
  wait_for 5 new_dialog "$chooser" || return 1
  question=$dialog
  focus "$question"
}
is_project() { [[ $(head -c 15 "$1" 2>/dev/null) == "SQLite format 3" ]]; }
last_opened_is() { grep -qF "\"last_opened_path\": \"$1\"" "$settings"; }
folder_listing() { ls -A "$projects" | tr '\n' '|'; }

write_settings "$missing" "Moved away"
start "$app" && wait_for "$timeout_s" last_opened_cleared
sleep 1  # the start screen's first paint
if new_project "Summer Film" && wait_for 10 last_opened_is "$summer"; then
  sleep 1
  import -window "$window" "$artifacts/window-project.png" 2>/dev/null
  if is_project "$summer" && [[ ! -e $projects/"Summer Film" ]] && grep -qF '"title": "Summer Film"' "$settings"; then
    pass "\"Summer Film\" in the save dialog creates the project \"Summer Film.db\" titled \"Summer Film\""
  else
    fail "\"Summer Film\" creates \"Summer Film.db\"" "folder: $(folder_listing) settings.json: $(tr -d '\n' <"$settings")"
  fi
else
  import -window root "$artifacts/new-project.png" 2>/dev/null
  fail "\"Summer Film\" in the save dialog creates a project" "folder: $(folder_listing) screen: $artifacts/new-project.png"
fi

# 8. The same name again. GTK's own check saw "Summer Film", which does not exist, so the shell
#    asks about "Summer Film.db". A marker stands in the file, so that keeping it shows, and the
#    settings no longer name it, so that creating it again shows.
xdotool mousemove --window "$window" "${close_project_button[@]}" click 1
sleep 1
printf 'not a project\n' >"$summer"
write_settings
if asks_to_replace "Summer Film"; then
  import -window root "$artifacts/replace-question.png" 2>/dev/null
  xdotool key Escape
  if wait_for 5 dialog_closed "$question" && sleep 1 && [[ $(cat "$summer") == "not a project" ]] &&
    ! visible_dialogs | grep -q . && last_opened_is "$missing"; then
    pass "the same name again asks before replacing \"Summer Film.db\"; Cancel keeps the file (screen: $artifacts/replace-question.png)"
  else
    fail "Cancel of the replace question keeps the file" "file: $(head -c 40 "$summer" | tr -d '\0'), folder: $(folder_listing)"
  fi
else
  import -window root "$artifacts/replace-question.png" 2>/dev/null
  fail "the same name again asks before replacing" "no question; folder: $(folder_listing) screen: $artifacts/replace-question.png"
fi

if asks_to_replace "Summer Film"; then
  xdotool key alt+r
  if wait_for 10 is_project "$summer" && wait_for 5 last_opened_is "$summer"; then
    pass "Replace replaces \"Summer Film.db\" with the new project"
  else
    fail "Replace replaces the file" "file: $(head -c 40 "$summer" | tr -d '\0'), folder: $(folder_listing)"
  fi
else
  fail "the question comes again for a second try" "folder: $(folder_listing)"
fi
"$closer" "$window"
wait_for 5 window_gone
stopped

# 9. The same shell with a fixture page whose close hook never settles. The hook forgets the first
#    recent project at each call, so settings.json shows how often the shell called it.
if [[ -x $fixture_app ]]; then
  write_settings "$work/first.db" "close hook that never settles" "$work/second.db" "Second"
  start "$fixture_app" && wait_for "$timeout_s" last_opened_cleared
  "$closer" "$window"
  sleep 1
  "$closer" "$window"  # a second request while the first waits
  sleep 1
  if window_gone; then
    fail "a page that never settles keeps the window for the shell's time limit" "the window went within 2 s"
  elif wait_for 8 window_gone; then
    if ! grep -qF "$work/first.db" "$settings" && grep -qF "$work/second.db" "$settings"; then
      pass "a page whose close hook never settles is closed after the time limit; the second request did not call the hook again"
    else
      fail "the close hook is called once for two requests" "settings.json: $(tr -d '\n' <"$settings")"
    fi
  else
    fail "a page whose close hook never settles is closed after the time limit" "the window was still open 10 s after the request"
  fi
  stopped

  # 10. A page without the hook closes at once.
  write_settings
  start "$fixture_app" && wait_for "$timeout_s" last_opened_cleared
  "$closer" "$window"
  if wait_for 2 window_gone; then
    pass "a page without a close hook is closed at once"
  else
    fail "a page without a close hook is closed at once" "the window was still open 2 s later"
  fi
  stopped

  # 11. The page prints in landscape through the shell. The page forgets its recent project once
  #     the shell has answered the call; GTK's "Print to File" writes output.pdf into the folder the
  #     program was started in.
  write_settings "$work/printed.db" "print landscape"
  pdf=$projects/output.pdf
  start "$fixture_app"
  print_dialog=""
  print_dialog_shows() { print_dialog=$(xdotool search --onlyvisible --name '^Print$' 2>/dev/null | head -n1); [[ -n $print_dialog ]]; }
  answered() { ! grep -qF "$work/printed.db" "$settings"; }
  # Width and height of the first page, from its MediaBox.
  landscape_pdf() {
    local box
    box=$(grep -aoE 'MediaBox *\[ *[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+' "$pdf" 2>/dev/null | head -n1 | grep -oE '[0-9.]+' | tail -n 2 | tr '\n' ' ')
    [[ -n $box ]] && awk -v w="${box% *}" -v h="${box#* }" 'BEGIN { exit !(w + 0 > h + 0) }'
  }
  if wait_for "$timeout_s" print_dialog_shows; then
    sleep 1
    import -window root "$artifacts/print-dialog.png" 2>/dev/null
    if answered; then
      fail "the print call waits for the print dialog" "the page had its answer while the dialog was open"
    fi
    focus "$print_dialog"
    xdotool key Down  # the first printer: "Print to File"
    sleep 0.3
    xdotool key Return
    if wait_for 20 answered && [[ -s $pdf ]] && landscape_pdf && grep -qa '/Font' "$pdf"; then
      pass "the page's print call in landscape prints a landscape page with its text, then answers (dialog: $artifacts/print-dialog.png)"
      cp "$pdf" "$artifacts/printed.pdf"
    else
      fail "the page's print call prints a landscape page" "answered: $(answered && echo yes || echo no), output: $(ls -l "$pdf" 2>&1), box: $(grep -aoE 'MediaBox[^]]*' "$pdf" 2>/dev/null | head -n1)"
    fi
  else
    import -window root "$artifacts/print-dialog.png" 2>/dev/null
    fail "the page's print call opens the print dialog" "screen: $artifacts/print-dialog.png"
  fi
  "$closer" "$window"
  wait_for 5 window_gone
  stopped
else
  fail "the fixture shell is built beside the application ($fixture_app)"
fi

finish
