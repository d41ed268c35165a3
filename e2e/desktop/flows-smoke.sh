#!/usr/bin/env bash
# Desktop smoke test of whole user flows in the real window (Xvfb), in the dark theme:
#   - a new project, "Empty Project" in the setup wizard, a scene row typed into the scene table,
#     the window closed (a close request as a window manager sends it) without leaving the cell:
#     the row is in the project file;
#   - a new project through the wizard's "Quick Import": a principal, an extra and a scene typed
#     into its three steps are in the file, and "Finish" opens the project;
#   - the principals step of "Quick Import" at 800 x 600: the table does not move when its first
#     row fills in, so a click aimed at the second row right after typing the first lands there;
#   - keys typed the moment the New Project dialog is answered (Return, then Tab Tab Return at
#     once) reach the setup wizard and choose its second card;
#   - an actor note typed into the continuity screen and printed at once, with no click between:
#     the printed list holds the note;
#   - a character's continuity list printed through GTK's print dialog to a PDF file, the dialog
#     first cancelled (the next click opens it again at once), then held open longer than the
#     page's 5-second fallback: the PDF is light, portrait, three pages, every scene printed once
#     and no row split across two pages; the interface is dark again afterwards;
#   - the overview exported as PDF through GTK's save dialog under a name typed without extension:
#     the file gets ".pdf" and is a landscape PDF.
# The application has no test hook: the page is driven with the mouse and keyboard (XTEST), results
# are read from the project files, settings.json and the printed PDF.
#
#   e2e/desktop/flows-smoke.sh [path/to/quillory]      (default: build/app/quillory)
# Needs Xvfb, xdotool, ImageMagick's import/convert, sqlite3, poppler's pdfinfo/pdftotext/pdftoppm
# and a C compiler with Xlib (for the close request). Ends with "N passed, N failed".
source "$(dirname "$0")/lib.sh"
app=$(realpath -m "${1:-$root/build/app/quillory}")

needs Xvfb xdotool import convert sqlite3 pdfinfo pdftotext pdftoppm
[[ -x $app ]] || { fail "the application is built ($app)"; finish; }
build_closer
start_xvfb
# The interface follows the system's appearance; with GTK's dark variant WebKitGTK reports dark.
export GTK_THEME=Adwaita:dark

scene_rows() {
  sqlite3 -cmd ".timeout 3000" "$1" "SELECT scene_number || '|' || COALESCE(title, '') || '|' || COALESCE(int_ext, '') || '|' ||
    COALESCE(time_of_day, '') FROM scene ORDER BY position" | tr '\n' ';'
}
characters() {
  sqlite3 -cmd ".timeout 3000" "$1" "SELECT COALESCE(role_number, '') || '|' || character_name || '|' || COALESCE(actor_name, '') || '|' ||
    type || '|' || quantity FROM character ORDER BY id" | tr '\n' ';'
}
# type_cells TEXT...: types each text into the cell in turn, Tab between them.
type_cells() {
  local first=1 text
  for text; do
    ((first)) || keys Tab
    first=0
    xdotool type --delay 40 "$text"
  done
}

# 1. Empty Project; a scene typed into the first row; the window closed from inside the cell at
#    once: the keys typed before the close request are in what the page settles.
ferry=$projects/"Ferry Show.db"
start_at_start_screen "$app" || { fail "the window opens on the start screen" "$(tail -n 20 "$work/app.log")"; finish; }
if new_project "Ferry Show" && choose_empty_project && wait_look scene-table 162 49 340 120; then
  click 278 136  # the first row's "Scene #"
  type_cells 12 Ferry A/N
  close_window
  if wait_for "$timeout_s" app_ended && [[ $(scene_rows "$ferry") == "12|Ferry|EXT|NIGHT;" ]]; then
    pass "\"Empty Project\", a scene typed into the scene table, the window closed from inside the cell: the row is in the file"
  else
    fail "a scene typed before the window closed is in the file" "rows: $(scene_rows "$ferry")"
  fi
else
  shot flows-empty-project root
  fail "a new project opens the setup wizard and \"Empty Project\" leaves it" "folder: $(folder_listing), screen: $artifacts/flows-empty-project.png"
fi
stopped

# 2. Quick Import: each step's button saves its rows and shows the next step. Each step is typed
#    into as soon as it is drawn, and its button clicked right after the last key.
imported=$projects/"Import Show.db"
continue_button=(735 32)
start_at_start_screen "$app"
has_characters() { [[ $(characters "$imported") == "$1" ]]; }
has_scenes() { [[ $(scene_rows "$imported") == "$1" ]]; }
if new_project "Import Show" && choose_quick_import && wait_look principals-step 0 0 800 180; then
  click 120 162  # the first row's "Role #", below the room kept for error lines
  type_cells 3 Cleo "Cleo Actor"
  click "${continue_button[@]}"
  wait_for "$timeout_s" has_characters "3|Cleo|Cleo Actor|principal|1;" && wait_look extras-step 0 0 800 180
  click 120 162
  type_cells "" Guests 12
  click "${continue_button[@]}"
  wait_for "$timeout_s" has_characters "3|Cleo|Cleo Actor|principal|1;|Guests||extra|12;" &&
    wait_look scenes-step 0 0 800 230
  click 116 208  # the first row's "Scene #", below the characters filter
  type_cells 5 Arrival I/T
  click "${continue_button[@]}"  # "Finish", in the same place
  wait_for "$timeout_s" has_scenes "5|Arrival|INT|DAY;"
  shot flows-import-finished
  # "Close Project" is in the project view only, and leads to the start screen's "New Project".
  wait_look project-view-closing 0 520 160 80
  click "${close_project_button[@]}"
  wait_start_screen
  click "${new_project_button[@]}"
  if wait_for "$timeout_s" new_dialog "Create New Project" && has_characters "3|Cleo|Cleo Actor|principal|1;|Guests||extra|12;" &&
    has_scenes "5|Arrival|INT|DAY;"; then
    pass "\"Quick Import\": the principal, the extra and the scene of its three steps are saved, and \"Finish\" opens the project"
  else
    fail "\"Quick Import\" saves its three steps and opens the project" \
      "characters: $(characters "$imported") scenes: $(scene_rows "$imported") screen: $artifacts/flows-import-finished.png"
  fi
  [[ -n $dialog ]] && focus "$dialog" && xdotool key Escape
else
  shot flows-quick-import root
  fail "a new project opens the setup wizard and \"Quick Import\" starts it" "folder: $(folder_listing), screen: $artifacts/flows-quick-import.png"
fi
close_window
stopped

# 2a. The principals step's table stays where it was shown when its first row fills in (its count
#     appears in the header): a click aimed at the second row, made right after typing the first,
#     lands in the second row.
steady=$projects/"Steady Show.db"
start_at_start_screen "$app"
if new_project "Steady Show" && choose_quick_import && wait_look principals-step 0 0 800 180; then
  click 120 162  # the first row's "Role #"
  type_cells 1 Anna ""  # the Tab after the name commits it: the count appears
  click 120 195  # the second row's "Role #", where it stood when the step was shown
  type_cells 2 Ben
  click "${continue_button[@]}"
  has_steady() { [[ $(characters "$steady") == "1|Anna||principal|1;2|Ben||principal|1;" ]]; }
  if wait_for "$timeout_s" has_steady; then
    pass "the principals step's table stays put when its first row fills in: the click aimed at the second row lands there"
  else
    shot flows-steady-principals
    fail "a click aimed at the second row after the first was typed lands in the second row" \
      "characters: $(characters "$steady"), screen: $artifacts/flows-steady-principals.png"
  fi
else
  shot flows-steady root
  fail "a new project opens the setup wizard and \"Quick Import\" starts it" "folder: $(folder_listing), screen: $artifacts/flows-steady.png"
fi
close_window
stopped

# 2c. Keys typed the moment the New Project dialog is answered are for the setup wizard that
#     follows: Tab Tab Return right after the Return that saves chooses "Quick Import" (the second
#     card), as it does when typed a second later.
typed_ahead=$projects/"Ahead Show.db"
start_at_start_screen "$app"
click "${new_project_button[@]}"
if wait_for "$timeout_s" new_dialog "Create New Project"; then
  focus "$dialog"
  xdotool type --delay 20 "Ahead Show"
  xdotool key Return
  keys Tab Tab Return
  if wait_for "$timeout_s" last_opened_is "$typed_ahead" && wait_look principals-step 0 0 800 180; then
    pass "keys typed right after the New Project dialog's Return reach the setup wizard, in order"
  else
    shot flows-typed-ahead root
    fail "Tab Tab Return typed right after answering the New Project dialog chooses \"Quick Import\"" \
      "folder: $(folder_listing), screen: $artifacts/flows-typed-ahead.png"
  fi
else
  fail "the New Project dialog opens"
fi
close_window
stopped

# 2b. A note typed into the continuity screen and printed the moment typing stops: the click goes
#     straight from the notes cell to "Continuity List" (in WebKit a button takes no focus, so the
#     cell is never left), and the printed list holds the note. Ben (role 90, listed after Anna)
#     is in two scenes of his own.
print_typed_note() {
  local note="Limps after the fall" out=$projects/output.pdf
  sqlite3 "$ferry" "INSERT INTO character (role_number, character_name, type, sort_position) VALUES ('90', 'Ben Ode', 'principal', 2);
    INSERT INTO scene (scene_number, position, synopsis) VALUES ('901', 901, 'Ben rows across the harbour.');
    INSERT INTO scene_character (scene_id, character_id) VALUES (last_insert_rowid(), (SELECT id FROM character WHERE character_name = 'Ben Ode'));
    INSERT INTO scene (scene_number, position, synopsis) VALUES ('902', 902, 'Ben ties up the boat.');
    INSERT INTO scene_character (scene_id, character_id) VALUES (last_insert_rowid(), (SELECT id FROM character WHERE character_name = 'Ben Ode'));" ||
    { fail "the typed note's scenes are written into the project"; return; }
  local shows=""
  shows_print() { shows=$(visible_dialogs Print | head -n1); [[ -n $shows ]]; }
  written() { [[ -s $out ]] && pdfinfo "$out" >/dev/null 2>&1 && ! shows_print; }
  reopened() { ! grep -q '"last_opened_at": "1700000000"' "$settings"; }
  write_settings "$ferry" "$ferry" "Ferry Show"
  start "$app" && wait_for "$timeout_s" reopened && wait_look project-sidebar 0 40 160 240 ||
    { fail "the project reopens for the typed note" "$(tail -n 20 "$work/app.log")"; return; }
  # "Characters" in the sidebar, then the continuity button of Ben's row (the only principal yet).
  click 83 138
  wait_look characters-ben 162 0 638 160 && click 187 127
  if ! wait_look continuity-ben 162 0 638 280; then
    shot flows-typed-note
    fail "Ben's continuity opens" "screen: $artifacts/flows-typed-note.png"
  else
    click 730 222  # the notes cell of the first scene
    xdotool type --delay 40 "$note"
    click 450 66  # "Continuity List", at once
    if wait_for "$timeout_s" shows_print; then
      focus "$shows"
      wait_look print-dialog-printers 10 70 320 30 "$shows"
      xdotool key Down  # the first printer: "Print to File"
      wait_look print-dialog-ready 530 465 100 45 "$shows"
      xdotool key Return
    fi
    # What the file holds once the page has settled is what the printout must show.
    stored() { sqlite3 -cmd ".timeout 3000" "$ferry" "SELECT actor_notes FROM scene_character sc JOIN scene s ON s.id = sc.scene_id WHERE s.scene_number = '901'"; }
    if wait_for "$timeout_s" written && [[ $(stored) == *"after the fall" ]] && pdftotext "$out" - | grep -F "$(stored)" >/dev/null; then
      pass "a note typed and printed at once is on the printed continuity list"
    else
      shot flows-typed-note root
      fail "the printed list holds the note typed a moment before the click" "screen: $artifacts/flows-typed-note.png"
    fi
    [[ -s $out ]] && cp "$out" "$artifacts/flows-typed-note.pdf"
  fi
  rm -f "$out"
  close_window
  stopped
}
print_typed_note

# 3. Printing a continuity list. Anna is in 24 scenes whose synopses run to five lines between
#    "Begin NN." and "End NN.": nine or ten such rows fill a portrait A4 page, so three pages, and
#    a row cut by a page break shows as a "Begin" without its "End".
sql="INSERT INTO character (role_number, character_name, actor_name, type, sort_position) VALUES ('7', 'Anna Berg', 'Maria Lind', 'principal', 1);"
for n in $(seq -w 1 24); do
  sql+="INSERT INTO scene (scene_number, position, title, synopsis, int_ext, time_of_day) VALUES ('$((10#$n + 100))', $((10#$n + 1)), 'Harbour',
    'Begin $n. Anna waits on the pier while the ferry turns in the fog; the crew throws the lines, the gulls circle over the cars, and the captain calls her name twice before she looks up. End $n.', 'EXT', 'DAY');
    INSERT INTO scene_character (scene_id, character_id) VALUES (last_insert_rowid(), (SELECT id FROM character WHERE character_name = 'Anna Berg'));"
done
sqlite3 "$ferry" "$sql" || fail "the print test's scenes are written into the project"

pdf=$projects/output.pdf
print_dialog=""
print_dialog_shows() { print_dialog=$(visible_dialogs Print | head -n1); [[ -n $print_dialog ]]; }
print_dialog_gone() { ! print_dialog_shows; }
print_button=(450 66)  # "Continuity List" on the character's continuity screen
# brightness WINDOW|PNG: the mean brightness (0 to 1) of a window or picture.
brightness() {
  if [[ -f $1 ]]; then convert "$1" -colorspace Gray -format '%[fx:mean]' info:; else
    [[ -n $1 ]] && import -window "$1" ppm:- 2>/dev/null | convert - -colorspace Gray -format '%[fx:mean]' info:; fi
}
is_below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }

write_settings "$ferry" "$ferry" "Ferry Show"
start "$app" || { fail "the window opens again on the project" "$(tail -n 20 "$work/app.log")"; finish; }
reopened() { ! grep -q '"last_opened_at": "1700000000"' "$settings"; }
wait_for "$timeout_s" reopened && wait_look project-sidebar 0 40 160 240
click 83 138  # "Characters" in the sidebar
wait_look characters-table 162 0 638 160
click 187 127  # the continuity button of the first row: Anna
continuity_screen() { wait_look continuity-screen 162 0 638 120; }
continuity_screen
shot flows-continuity
dark_before=$(brightness "$window")

click "${print_button[@]}"
if wait_for "$timeout_s" print_dialog_shows; then
  focus "$print_dialog"
  xdotool key Escape
  wait_for "$timeout_s" print_dialog_gone && continuity_screen
  # One click: a page still holding the cancelled job would take no print until its fallback
  # time, and a click it took no print from never opens the dialog.
  click "${print_button[@]}"
  if wait_for "$timeout_s" print_dialog_shows; then
    pass "a cancelled print dialog leaves the print button working: the next click opens the dialog"
  else
    fail "the print button opens the dialog again after a cancel"
    click "${print_button[@]}"
    wait_for "$timeout_s" print_dialog_shows
  fi
else
  fail "\"Continuity List\" opens the print dialog" "screen: $artifacts/flows-continuity.png"
fi

if [[ -z $print_dialog ]]; then
  fail "the continuity list is printed" "no print dialog"
else
  sleep 6  # past the page's fallback time, with the dialog open: what this step is about
  shot flows-print-dialog root
  focus "$print_dialog"
  wait_look print-dialog-printers 10 70 320 30 "$print_dialog"
  xdotool key Down  # the first printer: "Print to File"
  wait_look print-dialog-ready 530 465 100 45 "$print_dialog"
  xdotool key Return
  printed() { [[ -s $pdf ]] && pdfinfo "$pdf" >/dev/null 2>&1 && print_dialog_gone; }
  if wait_for "$timeout_s" printed; then
    cp "$pdf" "$artifacts/flows-continuity.pdf"
    pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
    size=$(pdfinfo "$pdf" | awk '/^Page size:/ { print $3, $5 }')
    pdftoppm -png -r 30 -f 1 -l 1 "$pdf" "$work/page"
    light=$(brightness "$(ls "$work"/page*.png | head -n1)")
    if [[ $pages == 3 ]] && is_below "${size% *}" "${size#* }" && ! is_below "$light" 0.85; then
      pass "the continuity list prints on three light portrait pages from a dark interface ($size pt, brightness $light; $artifacts/flows-continuity.pdf)"
    else
      fail "the continuity list prints on three light portrait pages" "pages: $pages, size: $size, brightness: $light"
    fi
    # Every scene once, each row whole on one page.
    text=$(pdftotext "$pdf" -)
    missing=""
    split=""
    for n in $(seq -w 1 24); do
      [[ $(grep -o "Begin $n\." <<<"$text" | wc -l) == 1 && $(grep -o "End $n\." <<<"$text" | wc -l) == 1 ]] || missing+=" $n"
    done
    for p in $(seq 1 "${pages:-0}"); do
      on_page=$(pdftotext -f "$p" -l "$p" "$pdf" -)
      begins=$(grep -oE 'Begin [0-9]+' <<<"$on_page" | grep -oE '[0-9]+' | tr '\n' ' ')
      ends=$(grep -oE 'End [0-9]+' <<<"$on_page" | grep -oE '[0-9]+' | tr '\n' ' ')
      [[ $begins == "$ends" ]] || split+=" page $p: begins $begins/ ends $ends;"
    done
    if [[ -z $missing && -z $split ]]; then
      pass "the dialog held open past the fallback time printed the layout: all 24 scenes once, no row split across pages"
    else
      fail "every scene is printed once and no row is split" "missing or repeated:${missing:- none}; split:${split:- none}"
    fi
  else
    fail "\"Print to File\" writes the PDF" "folder: $(folder_listing), screen: $artifacts/flows-print-dialog.png"
  fi
  dark_again() { dark_after=$(brightness "$window"); is_below "$dark_after" 0.3; }
  if wait_for "$timeout_s" dark_again; then
    pass "the interface is dark again after printing (brightness $dark_before before, $dark_after after)"
  else
    shot flows-after-print
    fail "the interface is dark again after printing" "brightness $dark_before before, $dark_after after: $artifacts/flows-after-print.png"
  fi
fi

# 4. The overview exported as PDF through GTK's save dialog, the proposed name replaced by one
#    without extension: the shell adds ".pdf", and the file is a landscape PDF.
exported=$projects/"Harbour Overview.pdf"
click 78 252  # "Overview" in the sidebar
wait_look overview-screen 162 0 638 60
click 722 26  # "Export PDF"
exported_pdf() { [[ -s $exported ]] && pdfinfo "$exported" >/dev/null 2>&1; }
if wait_for "$timeout_s" new_dialog "Save PDF"; then
  focus "$dialog"
  keys ctrl+a
  if type_into_dialog "Save PDF" "$dialog" "Harbour Overview" && wait_for "$timeout_s" exported_pdf; then
    cp "$exported" "$artifacts/flows-overview.pdf"
    size=$(pdfinfo "$exported" | awk '/^Page size:/ { print $3, $5 }')
    if is_below "${size#* }" "${size% *}" && [[ ! -e $projects/"Harbour Overview" ]]; then
      pass "the overview exported under a name typed without extension is \"Harbour Overview.pdf\", a landscape PDF ($size pt)"
    else
      fail "the exported overview is a landscape PDF named with .pdf" "size: $size, folder: $(folder_listing)"
    fi
  else
    shot flows-export root
    fail "the overview's export writes \"Harbour Overview.pdf\"" "folder: $(folder_listing), screen: $artifacts/flows-export.png"
  fi
else
  shot flows-export root
  fail "\"Export PDF\" opens the save dialog" "screen: $artifacts/flows-export.png"
fi
close_window
stopped

finish
