# shellcheck shell=sh
# The helpers the harness scripts share (tools/systemd/run-boot-test,
# tools/wine/run-service-test, tools/netns/run-dark-link). A script sources
# it from the repository's top folder, after `set -eu`:
#
#   . tools/harness.sh
#
# POSIX sh. It sets step_name and step_start and defines functions, nothing
# else; `wait_for` uses the variables start and limit as it always has.

step_name=""
step_start=""

# The time now, in seconds with nanoseconds.
now() { date +%s.%N; }
# since T: the seconds from T (a `now`) until now, with two decimals.
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# step NAME: names the check that pass and fail report on, and times it.
step() {
  step_name=$1
  step_start=$(now)
}
# pass [DETAIL]: "ok     NAME (DETAIL, 1.23 s)".
pass() {
  echo "ok     $step_name (${1:+$1, }$(since "$step_start") s)"
}
# fail WHY...: "FAILED NAME: WHY" on standard error, or "FAILED: WHY" in a
# script that names no steps, and the run ends with status 1.
fail() {
  echo "FAILED${step_name:+ $step_name}: $*" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, false when
# SECONDS pass first.
wait_for() {
  limit=$1
  shift
  start=$(now)
  while ! "$@" >/dev/null 2>&1; do
    [ "$(awk -v a="$start" -v b="$(now)" -v l="$limit" 'BEGIN { print (b - a > l) }')" -eq 0 ] || return 1
    sleep 0.1
  done
}
