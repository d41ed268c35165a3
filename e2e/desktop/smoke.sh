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
#   - "Summer Film" typed into the real GTK save dialog of "New Project" creates "Summer Film.db"
#     ("Empty Project" in the setup wizard then opens it), and the same name again asks before replacing that file: Cancel keeps it, Replace replaces it;
#   - with `quillory-fixture` (the same shell serving e2e/desktop/fixture-page/ in place of the
#     interface): a page whose close hook never settles is closed after the shell's time limit, a
#     second close request does not call the hook again, and a page without the hook closes at once;
#     the page's print call in landscape opens GTK's print dialog, answers only once it has closed,
#     and "Print to File" writes a landscape PDF that is not blank; on a page slow to handle each key
#     and press, a click right after typing comes after the keys, and keys typed right after a
#     click on a field land in it.
# The application has no test hook: everything is observed from outside (X, the settings file,
# the project files).
#
#   e2e/desktop/smoke.sh [path/to/quillory]      (default: build/app/quillory; quillory-fixture
#                                                 is expected beside it)
# Needs Xvfb, xdotool, ImageMagick's import/identify and a C compiler with Xlib (for the close
# request). Ends with "N passed, N failed".
source "$(dirname "$0")/lib.sh"
app=$(realpath -m "${1:-$root/build/app/quillory}")
fixture_app=$(dirname "$app")/quillory-fixture

needs Xvfb xdotool import identify
[[ -x $app ]] || { fail "the application is built ($app)"; finish; }
build_closer

# 1. No display: a clear message, a non-zero status, and no hang.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$app" 2>&1)
status=$?
if [[ $status -ne 0 && $status -ne 124 && $out == *"running the application failed"* ]]; then
  pass "without a display it stops with \"running the application failed\" (status $status)"
else
  fail "without a display it stops with a message" "status $status, output: $out"
fi

start_xvfb

# Settings that name a last opened project whose file is gone, and the recent projects given. A
# page's start-up clears last_opened_path once it has run.
missing=$work/moved-away/show.db
settings_missing() { write_settings "$missing" "$@"; }

settings_missing "$missing" "Moved away"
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
  fail "the page's calls reach the backend (last opened project cleared)" "settings.json: $(show "$settings")"
fi

# 4. The window shows content, not a blank view: the start screen as it looks once drawn.
wait_start_screen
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
  shot window-zoomed
else
  fail "the zoom keys store ui_zoom" "settings.json: $(show "$settings")"
fi

# 6. A close request (as a window manager sends it): the interface's close hook has nothing to
#    settle, so the window goes at once, well before the shell's 5-second limit for a page that
#    does not answer. The interface's held edits are proven the same way: type into a cell, send
#    this request without leaving the cell, and read the value back once the program has ended.
close_window
if wait_for 4 window_gone; then
  pass "a close request closes the window at once when the page has nothing to settle"
else
  fail "a close request closes the window at once" "the window was still open 4 s later"
fi
stopped

# 7. "New Project": the name typed into GTK's save dialog gets the filter's extension. The
#    new project opens the setup wizard, left with "Empty Project".
summer=$projects/"Summer Film.db"
# asks_to_replace NAME: "New Project" with NAME, answered by a question in a new window with the
# dialog's title; sets question to it and focuses it.
question=""
asks_to_replace() {
  new_project_dialog "$1" || return 1
  wait_for "$timeout_s" new_dialog "Create New Project" "$chooser" || return 1
  question=$dialog
  focus "$question"
}

settings_missing "$missing" "Moved away"
start "$app" && wait_for "$timeout_s" last_opened_cleared && wait_start_screen
if new_project "Summer Film"; then
  choose_empty_project || fail "\"Empty Project\" in the setup wizard opens the project"
  wait_look project-view 0 520 160 80
  shot window-project
  if is_project "$summer" && [[ ! -e $projects/"Summer Film" ]] && grep -qF '"title": "Summer Film"' "$settings"; then
    pass "\"Summer Film\" in the save dialog creates the project \"Summer Film.db\" titled \"Summer Film\""
  else
    fail "\"Summer Film\" creates \"Summer Film.db\"" "folder: $(folder_listing) settings.json: $(show "$settings")"
  fi
else
  shot new-project root
  fail "\"Summer Film\" in the save dialog creates a project" "folder: $(folder_listing) screen: $artifacts/new-project.png"
fi

# 8. The same name again. GTK's own check saw "Summer Film", which does not exist, so the shell
#    asks about "Summer Film.db". A marker stands in the file, so that keeping it shows, and the
#    settings no longer name it, so that creating it again shows.
click "${close_project_button[@]}"
wait_start_screen
printf 'not a project\n' >"$summer"
settings_missing
if asks_to_replace "Summer Film"; then
  shot replace-question root
  xdotool key Escape
  if wait_for "$timeout_s" dialog_closed "Create New Project" "$question" && wait_start_screen &&
    [[ $(cat "$summer") == "not a project" ]] &&
    ! visible_dialogs "Create New Project" | grep -q . && last_opened_is "$missing"; then
    pass "the same name again asks before replacing \"Summer Film.db\"; Cancel keeps the file (screen: $artifacts/replace-question.png)"
  else
    fail "Cancel of the replace question keeps the file" "file: $(head -c 40 "$summer" | tr -d '\0'), folder: $(folder_listing)"
  fi
else
  shot replace-question root
  fail "the same name again asks before replacing" "no question; folder: $(folder_listing) screen: $artifacts/replace-question.png"
fi

if asks_to_replace "Summer Film"; then
  xdotool key alt+r
  if wait_for "$timeout_s" is_project "$summer" && wait_for "$timeout_s" last_opened_is "$summer"; then
    pass "Replace replaces \"Summer Film.db\" with the new project"
  else
    fail "Replace replaces the file" "file: $(head -c 40 "$summer" | tr -d '\0'), folder: $(folder_listing)"
  fi
else
  fail "the question comes again for a second try" "folder: $(folder_listing)"
fi
close_window
wait_for "$timeout_s" window_gone
stopped

# 9. The same shell with a fixture page whose close hook never settles. The hook forgets the first
#    recent project at each call, so settings.json shows how often the shell called it.
if [[ -x $fixture_app ]]; then
  settings_missing "$work/first.db" "close hook that never settles" "$work/second.db" "Second"
  start "$fixture_app" && wait_for "$timeout_s" last_opened_cleared
  close_window
  sleep 1
  close_window  # a second request while the first waits
  sleep 1
  if window_gone; then
    fail "a page that never settles keeps the window for the shell's time limit" "the window went within 2 s"
  elif wait_for "$timeout_s" window_gone; then
    if ! grep -qF "$work/first.db" "$settings" && grep -qF "$work/second.db" "$settings"; then
      pass "a page whose close hook never settles is closed after the time limit; the second request did not call the hook again"
    else
      fail "the close hook is called once for two requests" "settings.json: $(show "$settings")"
    fi
  else
    fail "a page whose close hook never settles is closed after the time limit" "the window was still open 10 s after the request"
  fi
  stopped

  # 10. A page without the hook closes at once.
  settings_missing
  start "$fixture_app" && wait_for "$timeout_s" last_opened_cleared
  close_window
  if wait_for 4 window_gone; then
    pass "a page without a close hook is closed at once"
  else
    fail "a page without a close hook is closed at once" "the window was still open 4 s later"
  fi
  stopped

  # 11. The page prints in landscape through the shell. The page forgets its recent project once
  #     the shell has answered the call; GTK's "Print to File" writes output.pdf into the folder the
  #     program was started in.
  settings_missing "$work/printed.db" "print landscape"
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
    sleep 1  # a second with the dialog open, in which the page must not have its answer
    shot print-dialog root
    if answered; then
      fail "the print call waits for the print dialog" "the page had its answer while the dialog was open"
    fi
    focus "$print_dialog"
    wait_look print-dialog-printers 10 70 320 30 "$print_dialog"
    xdotool key Down  # the first printer: "Print to File"
    wait_look print-dialog-ready 530 465 100 45 "$print_dialog"
    xdotool key Return
    if wait_for "$timeout_s" answered && [[ -s $pdf ]] && landscape_pdf && grep -qa '/Font' "$pdf"; then
      pass "the page's print call in landscape prints a landscape page with its text, then answers (dialog: $artifacts/print-dialog.png)"
      cp "$pdf" "$artifacts/printed.pdf"
    else
      fail "the page's print call prints a landscape page" "answered: $(answered && echo yes || echo no), output: $(ls -l "$pdf" 2>&1), box: $(grep -aoE 'MediaBox[^]]*' "$pdf" 2>/dev/null | head -n1)"
    fi
  else
    shot print-dialog root
    fail "the page's print call opens the print dialog" "screen: $artifacts/print-dialog.png"
  fi
  close_window
  wait_for "$timeout_s" window_gone
  stopped

  # 12. Keys and clicks reach a busy page in the order they were made: a page slow to handle each
  #     key and each press gets text typed right after a click on a field, and a click on a button
  #     right after the last key. The button stores what the fields hold.
  settings_missing "$work/busy.db" "busy page"
  start "$fixture_app" && wait_for "$timeout_s" last_opened_cleared
  export_path_is() { grep -qF "\"pdf_export_path\": \"$1\"" "$settings"; }
  first_field=(150 318) record_button=(150 374) second_field=(150 430)
  click "${first_field[@]}"
  xdotool type --delay 20 "Cleo Actor"
  click "${record_button[@]}"
  if wait_for "$timeout_s" export_path_is "/typed/Cleo Actor|"; then
    pass "a click right after typing reaches a busy page after the keys typed before it"
  else
    shot busy-page
    fail "a click right after typing comes after the keys" "settings.json: $(show "$settings"), screen: $artifacts/busy-page.png"
  fi
  click "${second_field[@]}"
  xdotool type --delay 20 "Guests"
  click "${record_button[@]}"
  if wait_for "$timeout_s" export_path_is "/typed/Cleo Actor|Guests"; then
    pass "keys typed right after a click on a field of a busy page land in that field"
  else
    shot busy-page-second
    fail "keys typed right after a click land in the clicked field" "settings.json: $(show "$settings"), screen: $artifacts/busy-page-second.png"
  fi
  close_window
  wait_for "$timeout_s" window_gone
  stopped
else
  fail "the fixture shell is built beside the application ($fixture_app)"
fi

finish
