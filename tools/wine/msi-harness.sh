# shellcheck shell=sh
# The helpers of the .msi's Wine checks (tools/wine/run-msi-test,
# run-msi-upgrade-test, run-service-test). A script sources it after
# tools/harness.sh, with $work set (its temporary folder) and WINEPREFIX
# exported:
#
#   . tools/harness.sh
#   . tools/wine/msi-harness.sh
#
# POSIX sh. It defines functions and the variables simhost_pids, servers and
# stamp; the functions keep their results in $ran, $out and $port.

simhost_pids=""
# %ProgramData%\Vistrelle, where every server's folder lives.
servers="$WINEPREFIX/drive_c/ProgramData/Vistrelle"
# The time every log line begins with.
stamp='[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]\{3\} '

# new_prefix: a fresh prefix with one service manager. A plain wineboot:
# "wineboot -i" on an empty prefix starts a second services.exe, and each sc
# command then reaches one of the two at random.
new_prefix() {
  mkdir -p "$WINEPREFIX"
  wineserver -p || fail "wineserver could not start"
  wineboot >/dev/null 2>&1 || fail "wineboot could not make the prefix"
  managers=$(prefix_pids 'services\.exe' | wc -l)
  [ "$managers" -eq 1 ] || fail "$managers services.exe in the prefix, not 1"
}
# prefix_pids PATTERN: the Linux processes of this prefix whose command line
# (the Windows path of the program) matches the grep pattern.
prefix_pids() {
  for p in /proc/[0-9]*; do
    # Processes that end meanwhile have nothing to read.
    cat "$p/environ" 2>/dev/null | tr '\0' '\n' | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    cat "$p/cmdline" 2>/dev/null | tr '\0' ' ' | grep -q "$1" && echo "${p#/proc/}"
  done
  return 0
}
# Wine's own process list: the Windows programs of the prefix, by name.
wine_processes() { wine winedbg --command "info proc" 2>/dev/null | tr -d '\r'; }
win_path() { echo "Z:$1" | tr / '\\'; }
service_state() { wine sc query "$1" 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: [0-9]* *\([A-Z_]*\).*/\1/p'; }
state_is() { [ "$(service_state "$1")" = "$2" ]; }
# start_type SERVICE: AUTO_START (at boot) or DEMAND_START, as the service
# manager keeps it in the registry (Start 2 or 3; Wine's sc has no qc).
start_type() {
  wine reg query "HKLM\\System\\CurrentControlSet\\Services\\$1" /v Start 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Start *REG_DWORD *0x\([0-9a-f]*\)$/\1/p' | sed 's/^2$/AUTO_START/; s/^3$/DEMAND_START/; s/^4$/DISABLED/'
}
start_type_is() { [ "$(start_type "$1")" = "$2" ]; }
specific_code() { wine sc query "$1" 2>/dev/null | tr -d '\r' | sed -n 's/^ *SERVICE_EXIT_CODE *: \([0-9]*\).*/\1/p'; }
registered() { wine sc query "$1" >/dev/null 2>&1; }

# vs VERB [ARG...]: the installed wrapper ($wrapper, a Windows path) as an
# administrator types it; its output in $out.txt (shown), its exit status in
# $ran.
vs() {
  ran=0
  out="$work/vs-$1-${2:-all}"
  wine "$wrapper" "$@" >"$out" 2>&1 </dev/null || ran=$?
  tr -d '\r' <"$out" >"$out.txt"
  sed 's/^/  | /' "$out.txt"
}
said() { grep -qF -- "$1" "$out.txt"; }
said_line() { grep -qxF -- "$1" "$out.txt"; }

# msi VERB FILE [PROPERTY=VALUE...]: msiexec /VERB FILE /qn, with a verbose
# log in $work/msiexec-N.log; its exit status in $ran.
msi_runs=0
msi() {
  msi_runs=$((msi_runs + 1))
  msi_verb=$1 msi_file=$2
  shift 2
  ran=0
  wine msiexec "/$msi_verb" "$(win_path "$msi_file")" /qn /l*v "$(win_path "$work/msiexec-$msi_runs.log")" "$@" \
    >"$work/msiexec-$msi_runs.out" 2>&1 || ran=$?
}

# uninstall_entries: the Programs and Features entries named Vistrelle, as
# "KEY|DisplayVersion|Publisher|UninstallString" lines.
uninstall_entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY/ { if (name == "Vistrelle") print key "|" ver "|" pub "|" un; key = $0; name = ver = pub = un = "" }
    $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
    $1 == "DisplayVersion" { sub(/^ *DisplayVersion +REG_SZ +/, ""); ver = $0 }
    $1 == "Publisher" { sub(/^ *Publisher +REG_SZ +/, ""); pub = $0 }
    $1 == "UninstallString" { sub(/^ *UninstallString +REG_[A-Z_]+ +/, ""); un = $0 }
    END { if (name == "Vistrelle") print key "|" ver "|" pub "|" un }'
}
# entry_version: the version Programs and Features shows for Vistrelle.
entry_version() { uninstall_entries | cut -d'|' -f2; }

# service_sid NAME: the SID Windows gives the service NAME, computed here
# from its definition, not by the wrapper: S-1-5-80, then the SHA-1 of the
# name in capitals as UTF-16LE, read as five 32-bit little-endian numbers.
service_sid() {
  hash=$(printf '%s' "$1" | tr '[:lower:]' '[:upper:]' | iconv -f UTF-8 -t UTF-16LE | sha1sum | cut -c1-40)
  sid=S-1-5-80
  for i in 0 1 2 3 4; do
    word=$(echo "$hash" | cut -c$((i * 8 + 1))-$((i * 8 + 8)) | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')
    sid="$sid-$(printf '%u' "0x$word")"
  done
  echo "$sid"
}

# start_simhost FD LOGNAME PORT VERSION [OPTION...]: simhost on fd FD, its
# port in $port.
start_simhost() {
  sim_fd=$1 sim_log=$2 sim_port=$3 sim_version=$4
  shift 4
  fifo="$work/simhost-$sim_fd.in"
  rm -f "$fifo"
  mkfifo "$fifo"
  "$simhost" --no-view --port "$sim_port" --keepalive 1 --version "$sim_version" "$@" <"$fifo" >"$work/$sim_log.log" 2>&1 &
  eval "simhost_pid_$sim_fd=$!"
  simhost_pids="$simhost_pids $!"
  eval "exec $sim_fd>\"\$fifo\""
  wait_for 5 grep -q 'listening on' "$work/$sim_log.log" || fail "simhost did not start: $(cat "$work/$sim_log.log")"
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/$sim_log.log")
}
stop_simhost() {
  eval "pid=\$simhost_pid_$1"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  eval "exec $1>&-"
}
stop_all_simhosts() {
  for pid in $simhost_pids; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in $simhost_pids; do wait "$pid" 2>/dev/null || true; done
}
simhost_says() { grep -q "$2" "$work/$1.log"; }
identified() { grep -c 'identified as' "$work/$1.log" || true; }
# greeted FD: the stand-in's screen shows the add-on's greeting in chat.
greeted() {
  rm -f "$work/greeting-$1.svg"
  eval "echo \"snapshot \$work/greeting-$1.svg\" >&$1"
  tries=0
  until grep -q '</svg>' "$work/greeting-$1.svg" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 30 ] || return 1
    sleep 0.1
  done
  grep -q ' is activated' "$work/greeting-$1.svg" && grep -q 'Commands available' "$work/greeting-$1.svg"
}
# set_line FILE LINE TEXT: one line of a settings file, its line end kept.
set_line() {
  awk -v n="$2" -v t="$3" '{ cr = sub(/\r$/, "") } NR == n { $0 = t } { print $0 (cr ? "\r" : "") }' "$1" >"$1.new"
  mv "$1.new" "$1"
}
# line_of FILE TEXT: the number of the file's line that is TEXT.
line_of() { tr -d '\r' <"$1" | grep -nxF -- "$2" | head -1 | cut -d: -f1; }
# starts NAME: how often the server's log says vistrelle.exe started.
starts() { grep -c 'vistrelle.exe started' "$servers/$1/vistrelle.log" 2>/dev/null || true; }
