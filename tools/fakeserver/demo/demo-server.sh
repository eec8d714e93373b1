#!/usr/bin/env bash
# The local demo server: the fake HXServer's stateful mode over the demo data
# of this folder, on 127.0.0.1, and the program's profile that points at it.
# Sourced by setup.sh ("./setup.sh run"); run as
#   demo-server.sh serve BUILD_DIR [PORT]
# it starts the server and writes the profile the same way, prints
# "READY <port> <profile file>", and stops the server when its standard
# input closes (the tests use it so).

# The port the demo tries first; a free one is taken when it is in use.
HX_DEMO_PORT=47010
HX_DEMO_PROFILE="Démo locale / Local demo (127.0.0.1)"
HX_DEMO_LOGINS=(admin dev gestion expire)
HX_DEMO_DATA="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# demo_server_start BUILD_DIR [PORT]: starts fakehxserver --demo in the
# background; sets DEMO_SERVER_PORT and DEMO_SERVER_PID. The server reads its
# standard input from a pipe this shell holds open: it stops when
# demo_server_stop closes it, or when this shell ends, however it ends.
# Its log (the requests it refused and why) goes to BUILD_DIR/demo-server.log,
# or to DEMO_SERVER_LOG when set (each end-to-end flow keeps its own).
# With DEMO_SERVER_REQUEST_LOG set, every request it serves is appended to
# that file as it comes (the end-to-end tests read it).
demo_server_start() {
  local build=$1 port=${2:-$HX_DEMO_PORT}
  local exe="$build/tools/fakeserver/program/fakehxserver"
  local log="${DEMO_SERVER_LOG:-$build/demo-server.log}" tmp
  tmp=$(mktemp -d) || return 1
  local attempt
  for attempt in "$port" 0; do
    mkfifo "$tmp/stdin"
    "$exe" --demo "$HX_DEMO_DATA" --port "$attempt" ${DEMO_SERVER_REQUEST_LOG:+--request-log "$DEMO_SERVER_REQUEST_LOG"} <"$tmp/stdin" >"$tmp/out" 2>>"$log" &
    DEMO_SERVER_PID=$!
    exec {DEMO_SERVER_FD}>"$tmp/stdin"
    rm -f "$tmp/stdin"
    local i
    for ((i = 0; i < 100; i++)); do
      if grep -q '^PORT ' "$tmp/out" 2>/dev/null; then
        DEMO_SERVER_PORT=$(awk '/^PORT /{print $2; exit}' "$tmp/out")
        rm -rf "$tmp"
        return 0
      fi
      kill -0 "$DEMO_SERVER_PID" 2>/dev/null || break
      sleep 0.1
    done
    # Port taken (or the server did not come up): close, reap, try a free port.
    exec {DEMO_SERVER_FD}>&-
    wait "$DEMO_SERVER_PID" 2>/dev/null || true
    [ "$attempt" = 0 ] && break
    echo "Port $attempt is taken: the demo server takes a free port." >&2
  done
  rm -rf "$tmp"
  echo "The demo server did not start; see $log" >&2
  return 1
}

# demo_server_stop: closes the server's input and waits for it to end.
demo_server_stop() {
  if [ -n "${DEMO_SERVER_FD:-}" ]; then
    exec {DEMO_SERVER_FD}>&-
    wait "$DEMO_SERVER_PID" 2>/dev/null || true
    unset DEMO_SERVER_FD DEMO_SERVER_PID
  fi
}

# demo_profile_write BUILD_DIR: writes or updates the demo profile (through
# the program's own profile classes) for DEMO_SERVER_PORT; sets DEMO_PROFILE_FILE.
demo_profile_write() {
  local build=$1 args=() login
  for login in "${HX_DEMO_LOGINS[@]}"; do args+=(--login "$login"); done
  DEMO_PROFILE_FILE=$("$build/tools/demoprofile/hxdemoprofile" --name "$HX_DEMO_PROFILE" --port "$DEMO_SERVER_PORT" "${args[@]}")
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  if [ "${1:-}" != serve ] || [ -z "${2:-}" ]; then
    echo "usage: $0 serve BUILD_DIR [PORT]" >&2
    exit 2
  fi
  demo_server_start "$2" "${3:-}"
  trap demo_server_stop EXIT
  demo_profile_write "$2"
  echo "READY $DEMO_SERVER_PORT $DEMO_PROFILE_FILE"
  # Until the caller closes our input.
  cat >/dev/null
fi
