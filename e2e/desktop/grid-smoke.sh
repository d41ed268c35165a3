#!/usr/bin/env bash
# Desktop smoke test of the spreadsheet grid in the real window (Xvfb), on a project made through
# the loopback front beforehand:
#   - copy: a block selected in the characters table reaches the X clipboard as tab-separated text;
#   - paste: tab-separated text put on the X clipboard (with an empty line inside) is pasted with
#     Ctrl+V, lands row for row and is saved in the project file;
#   - close with a row that could not be saved (a saved name cleared): the close request asks
#     first, in the window's own question; Cancel keeps the window;
#   - close: text typed into a cell, the window closed at once (a close request as a window
#     manager sends it) without leaving the cell: the row is in the file, the question is asked
#     again for the row that could not be saved, and OK closes the window.
# The application has no test hook: the page is driven with the keyboard (XTEST), results are
# read from the X clipboard and from the project file.
#
#   e2e/desktop/grid-smoke.sh [path/to/quillory]      (default: build/app/quillory)
# Needs Xvfb, xdotool, xclip, curl, sqlite3, quillory-serve beside the application, and the
# close-request helper e2e/desktop/close_window.c (a C compiler with Xlib). Ends with
# "N passed, N failed".
source "$(dirname "$0")/lib.sh"
app=$(realpath -m "${1:-$root/build/app/quillory}")
serve=$(dirname "$app")/quillory-serve

needs Xvfb xdotool xclip curl sqlite3
[[ -x $app ]] || { fail "the application is built ($app)"; finish; }
[[ -x $serve ]] || { fail "the loopback front is built ($serve)"; finish; }
build_closer

# 1. A project with two principals, made through the commands.
project=$work/show.db
"$serve" --port 0 --data-dir "$work/serve-data" >"$work/serve.log" 2>&1 &
serve_pid=$!
serve_ready() { grep -q '^Quillory serving at ' "$work/serve.log"; }
if ! wait_for "$timeout_s" serve_ready; then
  fail "the loopback front starts" "$(cat "$work/serve.log")"
  finish
fi
url=$(grep -oE 'http://127\.0\.0\.1:[0-9]+/\?token=\S+' "$work/serve.log")
base=${url%%/\?token=*}
token=${url##*token=}
invoke() {  # invoke COMMAND JSON
  curl -sf -X POST -H "X-Quillory-Token: $token" -H 'Content-Type: application/json' -d "$2" "$base/invoke/$1"
}
if invoke create_project "{\"path\": \"$project\", \"title\": \"Show\"}" >/dev/null &&
  invoke upsert_character '{"input": {"role_number": "1", "character_name": "Anna", "character_type": "principal"}}' >/dev/null &&
  invoke upsert_character '{"input": {"role_number": "2", "character_name": "Ben", "character_type": "principal"}}' >/dev/null &&
  invoke close_project '{}' >/dev/null; then
  pass "a project with two principals is made through the loopback front"
else
  fail "a project with two principals is made through the loopback front" "$(cat "$work/serve.log")"
  finish
fi
kill "$serve_pid" 2>/dev/null
wait "$serve_pid" 2>/dev/null
serve_pid=""

start_xvfb

# The application reopens the project at start.
write_settings "$project" "$project" "Show"
start "$app"
if [[ -z $window ]]; then
  fail "the window opens" "$(tail -n 20 "$work/app.log")"
  finish
fi
# Reopening the project stamps its recent entry anew: the page is up and the project is open.
reopened() { ! grep -q '"last_opened_at": "1700000000"' "$settings"; }
if ! wait_for "$timeout_s" reopened; then
  fail "the page reopens the project" "settings.json: $(show "$settings")"
  finish
fi
wait_look project-sidebar 0 40 160 240

names() { sqlite3 "$project" "SELECT COALESCE(role_number, '') || '|' || character_name || '|' || COALESCE(actor_name, '') FROM character ORDER BY id" | tr '\n' ';'; }

# To the characters table by the keyboard, as the page lays out its focus order: the sidebar's
# collapse toggle, Scenes, Story Days, Characters; then on from there: the rest of the sidebar
# (Costumes, Locations, Overview, Settings, Close Project), the view tab, the cast tab, the two
# export buttons, and the first cell (the row-number buttons are not in the focus order).
focus "$window"
keys Tab Tab Tab Tab Return
wait_look characters-table 162 0 638 160  # loaded before the focus walks into it
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
shot grid-table

# 2. Copy: the role numbers of both rows (Shift+ArrowDown grows the selection), Ctrl+C.
printf 'before' | xclip -selection clipboard 2>/dev/null  # xclip serves the text until the X server goes
keys shift+Down ctrl+c
copied_block() { copied=$(xclip -o -selection clipboard 2>/dev/null); [[ $copied == $'1\n2' ]]; }
wait_for "$timeout_s" copied_block
if [[ $copied == $'1\n2' ]]; then
  pass "a block copied in the grid is on the X clipboard as tab-separated lines"
else
  fail "a block copied in the grid is on the X clipboard" "clipboard: $(printf '%q' "$copied")"
fi

# 3. Paste: a block from a spreadsheet with an empty line inside, into the third row.
printf '7\tCleo\tCleo Actor\n\n9\tDora\t\n' | xclip -selection clipboard 2>/dev/null
keys Return Return ctrl+v
pasted() { [[ $(names) == *"7|Cleo|Cleo Actor;9|Dora|;"* ]]; }
wait_for "$timeout_s" pasted
shot grid-pasted
if pasted; then
  pass "a block pasted from the X clipboard lands row for row and is saved ($(names))"
else
  fail "a block pasted from the X clipboard is saved" "rows in the file: $(names)"
fi

# 4. A row that cannot be saved: Cleo's name cleared and the row left. A close request asks first;
#    Cancel keeps the window.
question="Rows not saved"
keys Tab ctrl+a BackSpace Return
close_window
if wait_for "$timeout_s" new_dialog "$question"; then
  shot grid-close-question root
  focus "$dialog"
  xdotool key Escape  # Cancel
  if wait_for "$timeout_s" dialog_closed "$question" "$dialog" && ! window_gone; then
    pass "a close request with a row that could not be saved asks first; Cancel keeps the window (question: $artifacts/grid-close-question.png)"
  else
    fail "Cancel on the close question keeps the window" "window gone: $(window_gone && echo yes || echo no)"
  fi
else
  shot grid-close-question root
  fail "a close request with a row that could not be saved asks first" "screen: $artifacts/grid-close-question.png"
fi

# 5. Typing, then closing the window without leaving the cell: the page saves what was typed
#    before it asks again, and OK closes the window. The cleared name was never written.
focus "$window"
xdotool type --delay 80 "Eve"
close_window  # at once: the keys typed before it are in what the page settles
if wait_for "$timeout_s" new_dialog "$question"; then
  focus "$dialog"
  xdotool key Return  # OK
else
  fail "the close question is asked again while the row is still unsaved" "rows in the file: $(names)"
fi
if wait_for "$timeout_s" app_ended; then
  app_pid=""
  pass "OK on the close question closes the window"
else
  fail "OK on the close question closes the window" "$(tail -n 20 "$work/app.log")"
fi
if [[ $(names) == *"|Eve|"* && $(names) == *"7|Cleo|Cleo Actor;"* ]]; then
  pass "text typed into a cell just before the window closed is in the file, the row that could not be saved is not ($(names))"
else
  fail "text typed into a cell just before the window closed is in the file" "rows in the file: $(names)"
fi

finish
