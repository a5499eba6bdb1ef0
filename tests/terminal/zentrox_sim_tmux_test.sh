#!/usr/bin/env bash
# zentrox_sim_tmux_test.sh - zentrox-sim in a real terminal (a detached tmux
# window): install the calculator at the prompt, open it with Alt-C, evaluate
# 2+3, type a character that is not ASCII, toggle insert mode and see the
# terminal's cursor style follow, close it with ESC; a terminal without cursor
# styles, where the status row names the mode; a key whose escape sequence the
# terminal description lacks; a terminal too small, then made larger; the
# terminal put back after EXIT, Ctrl-C and SIGTERM.
#   usage: zentrox_sim_tmux_test.sh path/to/zentrox-sim
# Exit code 77 (skipped) when tmux is missing.
set -u

sim=${1:?usage: $0 path/to/zentrox-sim}
command -v tmux >/dev/null 2>&1 || { echo "tmux not found: skipped"; exit 77; }
[ -x "$sim" ] || { echo "not an executable: $sim"; exit 1; }

export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8
# A server of its own for each run, so that no other tmux is touched and no
# run meets a server still going down.
runs=0
socket() { echo "zentrox-sim-test-$$-$runs"; }
tmx() { tmux -u -L "$(socket)" -f /dev/null "$@"; }
cleanup() { tmx kill-server >/dev/null 2>&1; }
trap 'cleanup; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  tmx display-message -p -t sim "pane: dead=#{pane_dead} status=#{pane_dead_status} signal=#{pane_dead_signal} alternate=#{alternate_on}" 2>&1
  echo "---- screen ----"
  tmx capture-pane -p -t sim 2>/dev/null
  echo "----------------"
  failures=$((failures + 1))
}

screen() { tmx capture-pane -p -t sim; }
pane() { tmx display-message -p -t sim "$1"; }

# wait_until DESCRIPTION COMMAND...: polls COMMAND for up to 10 s.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + 10))
  while ! "$@" >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ]; then
      fail "$what"
      return 1
    fi
    sleep 0.05
  done
}

shows() { screen | grep -qF -- "$1"; }
hides() { ! screen | grep -qF -- "$1"; }
# The last row with text on the PC's screen is the prompt, waiting for a command.
at_prompt() { [ "$(screen | head -n 25 | grep -v '^ *$' | tail -n 1)" = 'C:\>' ]; }

# zentrox-sim runs under a shell that writes its exit status to a file: the
# status as tmux reports it on a dead pane comes late or not at all.
work=$(mktemp -d)
status_file() { echo "$work/status-$runs"; }
# Everything zentrox-sim writes to the terminal, escape sequences included.
output_file() { echo "$work/output-$runs"; }
start() {  # start COLUMNS ROWS [TERM inside the pane]
  cleanup
  runs=$((runs + 1))
  tmx new-session -d -s sim -x "$1" -y "$2" \
    bash -c 'trap : INT TERM; sleep 0.2; TERM=$2 "$0"; echo $? >"$1.new"; mv "$1.new" "$1"' \
    "$sim" "$(status_file)" "${3:-tmux-256color}" ||
    { fail "tmux did not start"; return 1; }
  tmx set-option -t sim remain-on-exit on >/dev/null
  tmx set-option -t sim window-size manual >/dev/null
  tmx pipe-pane -t sim -o "cat >>'$(output_file)'"
}
# The last cursor style (DECSCUSR) written: 2 block, 4 underline.
last_style() { grep -ao $'\e\[[0-9] q' "$(output_file)" 2>/dev/null | tail -n 1 | tr -dc '0-9'; }
style_is() { [ "$(last_style)" = "$1" ]; }
ended() { [ -f "$(status_file)" ]; }
exit_status() { cat "$(status_file)"; }
# zentrox-sim itself, the child of the shell tmux started.
sim_pid() { ps -o pid= --ppid "$(pane '#{pane_pid}')" | tr -d ' '; }

# ---- the calculator over the prompt ----
start 100 30
wait_until "the welcome line and the prompt" shows 'Type ZENTROX' &&
  wait_until "the prompt" at_prompt
tmx send-keys -t sim ZENTROX Enter
wait_until "the sign-on lines" shows 'Hot-Key is ALT-C' && wait_until "the prompt after ZENTROX" at_prompt
before=$(screen)
cursor_before=$(pane '#{cursor_x},#{cursor_y}')

tmx send-keys -t sim M-c
wait_until "the calculator's title" shows ' ZENTROX Memory resident calculator V2.4 '
screen | grep -qE '^.{37}[│║] ZENTROX Memory resident calculator V2.4 [│║]$' ||
  fail "the title is not inside the frame at the upper right"
tmx send-keys -t sim '2+3' Enter
if wait_until "the result of 2+3" shows '5.0000000000E+00'; then
  screen | grep -E '^.{38}.*5 .*5\.0000000000E\+00' >/dev/null ||
    fail "the result row does not show 5 and 5.0000000000E+00 inside the frame"
fi

# The overwrite mode's underline, then INSERT's block, as terminal cursor styles.
wait_until "the underline cursor style in overwrite mode" style_is 4
tmx send-keys -t sim IC
wait_until "the block cursor style after INSERT" style_is 2
tmx send-keys -t sim IC
wait_until "the underline cursor style after INSERT again" style_is 4
# Typed in UTF-8, shown in code page 437, refused as in DOS.
tmx send-keys -t sim -l '2²'
tmx send-keys -t sim Enter
wait_until "error 16 for a superscript two" shows 'ERROR #16' &&
  { screen | grep -qF '> 2²' || fail "the line does not show 2²"; }

tmx send-keys -t sim Escape
wait_until "the frame gone after ESC" hides 'ZENTROX Memory resident calculator' &&
  wait_until "the prompt after ESC" at_prompt
[ "$(screen)" = "$before" ] || fail "the screen after ESC is not the one under the calculator"
[ "$(pane '#{cursor_x},#{cursor_y}')" = "$cursor_before" ] || fail "the cursor did not come back"

tmx send-keys -t sim ZENTROX Enter
wait_until "a second ZENTROX says it is installed" shows 'Zentrox is already Installed!'
tmx send-keys -t sim ver Enter
wait_until "VER" shows 'DOS version'
tmx send-keys -t sim exit Enter
if wait_until "zentrox-sim ending after EXIT" ended; then
  [ "$(exit_status)" = 0 ] || fail "EXIT did not end with exit code 0 (status $(exit_status))"
  [ "$(pane '#{alternate_on}')" = 0 ] || fail "the terminal was not put back after EXIT"
  # The terminal's own style back (terminfo's Se), after the underline of the prompt.
  [ "$(last_style)" = "$(tput -T tmux-256color Se | tr -dc '0-9')" ] ||
    fail "the cursor style was not put back after EXIT"
fi

# ---- a terminal without cursor styles: the row below the PC's screen says ----
start 100 30 screen
wait_until "the prompt (no cursor styles)" at_prompt &&
  wait_until "the status row at the prompt" shows 'Cursor: underline (overwrite mode)'
tmx send-keys -t sim ZENTROX Enter
wait_until "the prompt after ZENTROX (no cursor styles)" at_prompt
tmx send-keys -t sim M-c
wait_until "the calculator (no cursor styles)" shows ' ZENTROX Memory resident calculator V2.4 '
tmx send-keys -t sim IC
wait_until "the status row in insert mode" shows 'Cursor: block (insert mode)'
[ -z "$(last_style)" ] || fail "a cursor style was written to a terminal without them"
tmx send-keys -t sim Escape
wait_until "the frame gone after ESC (no cursor styles)" hides 'ZENTROX Memory resident calculator' &&
  wait_until "the status row after ESC" shows 'Cursor: underline (overwrite mode)'
tmx send-keys -t sim exit Enter
wait_until "zentrox-sim ending (no cursor styles)" ended

# ---- a key whose sequence the terminal description lacks ----
# vt100 has no INSERT: its "ESC [ 2 ~" is read whole and dropped, neither
# closing the calculator (ESC) nor typing "2~" into the prompt.
start 100 30 vt100
wait_until "the prompt (vt100)" at_prompt
tmx send-keys -t sim ZENTROX Enter
wait_until "the prompt after ZENTROX (vt100)" at_prompt
tmx send-keys -t sim M-c
wait_until "the calculator (vt100)" shows ' ZENTROX Memory resident calculator V2.4 '
tmx send-keys -t sim IC '2+3' Enter
wait_until "the result of 2+3 after INSERT (vt100)" shows '5.0000000000E+00' &&
  { screen | grep -qF '> 2+3' || fail "the line after INSERT is not 2+3 (vt100)"; }
tmx send-keys -t sim Escape
wait_until "the frame gone after ESC (vt100)" hides 'ZENTROX Memory resident calculator' &&
  wait_until "the prompt after ESC (vt100)" at_prompt
tmx send-keys -t sim exit Enter
wait_until "zentrox-sim ending (vt100)" ended

# ---- a terminal too small, then large enough ----
start 60 20
wait_until "the message for a small terminal" shows 'at least 80x25'
screen | grep -qF 'C:\>' && fail "the prompt was drawn into a terminal too small for it"
tmx resize-window -t sim -x 90 -y 26
wait_until "the screen drawn after the terminal grew" at_prompt
hides 'at least 80x25' || fail "the message stayed after the terminal grew"

# ---- Ctrl-C and SIGTERM put the terminal back ----
# The signal is raised again once the terminal is back: the status says so.
for how in ctrl-c:130 sigterm:143; do
  expected=${how#*:}
  how=${how%:*}
  start 100 30
  wait_until "the prompt ($how)" at_prompt || continue
  [ "$(pane '#{alternate_on}')" = 1 ] || fail "zentrox-sim does not run on the alternate screen ($how)"
  if [ $how = ctrl-c ]; then
    tmx send-keys -t sim C-c
  else
    kill -TERM "$(sim_pid)"
  fi
  if wait_until "zentrox-sim ending on $how" ended; then
    [ "$(exit_status)" = "$expected" ] || fail "$how: exit status $(exit_status), not $expected"
    [ "$(pane '#{alternate_on}')" = 0 ] || fail "the terminal was not put back after $how"
  fi
done

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "zentrox-sim in tmux: all passed"
