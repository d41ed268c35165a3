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
#   - Ctrl+= typed into the window zooms it and the page stores the factor in settings.json.
# The application has no test hook: everything is observed from outside (X, the settings file).
#
#   e2e/desktop/smoke.sh [path/to/quillory]      (default: build/app/quillory)
# Needs Xvfb, xdotool and ImageMagick's import/identify. Ends with "N passed, N failed".
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
app=${1:-$root/build/app/quillory}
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

for tool in Xvfb xdotool import identify; do
  command -v "$tool" >/dev/null || { fail "tool $tool is installed"; finish; }
done
[[ -x $app ]] || { fail "the application is built ($app)"; finish; }

work=$(mktemp -d)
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
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 WEBKIT_DISABLE_COMPOSITING_MODE=1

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

# Settings that name a last opened project whose file is gone.
settings_dir=$XDG_DATA_HOME/app.quillory.desktop
settings=$settings_dir/settings.json
missing=$work/moved-away/show.db
mkdir -p "$settings_dir"
cat >"$settings" <<EOF
{
  "last_opened_path": "$missing",
  "recent_projects": [
    {
      "path": "$missing",
      "title": "Moved away",
      "last_opened_at": "1700000000"
    }
  ],
  "pdf_export_path": null,
  "ui_zoom": null
}
EOF

"$app" >"$work/app.log" 2>&1 &
app_pid=$!

# 2. The window opens.
window=""
for _ in $(seq 1 $((timeout_s * 4))); do
  window=$(xdotool search --name '^Costume Quillory$' 2>/dev/null | head -n1)
  [[ -n $window ]] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.25
done
if [[ -n $window ]]; then
  pass "the window \"Costume Quillory\" opens"
else
  fail "the window \"Costume Quillory\" opens" "$(tail -n 20 "$work/app.log")"
  finish
fi

# 3. The page's start-up reached the backend and saw its answers.
last_opened_cleared() {
  grep -q '"last_opened_path": null' "$settings" && grep -qF "\"path\": \"$missing\"" "$settings"
}
for _ in $(seq 1 $((timeout_s * 4))); do
  last_opened_cleared && break
  sleep 0.25
done
if last_opened_cleared; then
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
for _ in $(seq 1 $((timeout_s * 4))); do
  zoom_stored && break
  sleep 0.25
done
if zoom_stored; then
  pass "the zoom keys zoom the page and store $(grep -oE '"ui_zoom": [0-9.]+' "$settings")"
  import -window "$window" "$artifacts/window-zoomed.png" 2>/dev/null
else
  fail "the zoom keys store ui_zoom" "settings.json: $(tr -d '\n' <"$settings")"
fi

finish
