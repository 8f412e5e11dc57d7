#!/usr/bin/env bash
# The run command: builds what is missing, starts the local test service (a
# guest account, lines whose links lead to a real v2ray line server on
# loopback), installs the client with the stand-in core.exe in its v2ray
# mode into a Wine prefix, runs it on the user's display (or on Xvfb when
# there is none) and saves a screenshot. Stopping it (the client's exit,
# Ctrl-C, or the end of the Xvfb run) leaves no process, proxy setting or
# temporary file behind.
#   VEXA_RUN_PREFIX   Wine prefix (default ~/.local/share/vexa-vpn/wineprefix)
#   VEXA_SHOT         screenshot file (default <repo>/vexa-client.png)
#   VEXA_SHOT_DELAY   seconds between the window showing and the screenshot (8)
#   VEXA_RUN_SECONDS  on Xvfb, how long the client runs after the screenshot (0)
#   VEXA_BUILD_ROOT   where the build trees go (default <repo>/build)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEXA_BUILD_ROOT:-$ROOT/build}/x86_64
PREFIX=${VEXA_RUN_PREFIX:-$HOME/.local/share/vexa-vpn/wineprefix}
SHOT=${VEXA_SHOT:-$ROOT/vexa-client.png}
SHOT_DELAY=${VEXA_SHOT_DELAY:-8}
RUN_SECONDS=${VEXA_RUN_SECONDS:-0}
say() { printf '[run] %s\n' "$*"; }

RUN=
XVFB_PID=
OWN_PREFIX=
SESSION_PID=
CLIENT_PID=
BUILD_PID=
BUILD_LOG=
cleanup() {
  set +e
  [ -z "$BUILD_LOG" ] || rm -f "$BUILD_LOG"
  # Only the prefix this script set up: a caller's exported WINEPREFIX, met
  # by a failure before that, is none of its business.
  if [ -n "$OWN_PREFIX" ]; then
    # The client closes as the system would close it, which restores direct
    # access; whatever is left of the prefix's processes goes after it.
    "$WINELOADER" "$BUILD/testbed/run/runctl.exe" close >/dev/null 2>&1
    if "$WINELOADER" "$BUILD/testbed/run/runctl.exe" proxy 2>/dev/null | grep -q '^on 127.0.0.1:10709'; then
      "$WINELOADER" "$BUILD/testbed/run/runctl.exe" clear-proxy >/dev/null 2>&1
    fi
    /usr/lib/wine/wineserver -k >/dev/null 2>&1
    /usr/lib/wine/wineserver -w >/dev/null 2>&1
    vexa_remove_server_folder "$OWN_PREFIX"
  fi
  [ -n "$CLIENT_PID" ] && wait "$CLIENT_PID" 2>/dev/null
  if [ -n "$SESSION_PID" ]; then
    # The session stops its services, which clean up after themselves.
    kill -TERM "$SESSION_PID" 2>/dev/null
    for _ in $(seq 300); do kill -0 "$SESSION_PID" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  [ -z "$RUN" ] || rm -rf "$RUN"
}
# An interruption (Ctrl-C, SIGTERM, SIGHUP) is said as such: the build, a
# process group of its own, is stopped, the clean-up runs and the script
# ends by the same signal.
interrupted() {
  trap - EXIT "$1"
  if [ -n "$BUILD_PID" ]; then
    # The whole group, until none of it is left (a compiler may take a
    # moment to go).
    kill -TERM -- "-$BUILD_PID" 2>/dev/null || kill -TERM "$BUILD_PID" 2>/dev/null || true
    wait "$BUILD_PID" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 -- "-$BUILD_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$BUILD_PID" 2>/dev/null || true
    say "interrupted (SIG$1) during the build"
  else
    say "interrupted (SIG$1)"
  fi
  cleanup
  kill -s "$1" $$
}
trap cleanup EXIT
for signal in INT TERM HUP; do
  # shellcheck disable=SC2064
  trap "interrupted $signal" $signal
done

# --- build (what the client run needs) ---
if [ ! -f "${VEXA_DEPS_CACHE:-/var/cache/vexa-deps}/prefixes.cmake" ] || [ ! -x /usr/lib/wine/wine64 ]; then
  say "first run: installing packages and cross-building the dependencies (5 to 10 minutes on 8 cores, once)"
  if [ "$(id -u)" = 0 ]; then bash "$ROOT/scripts/install-deps.sh"; else sudo bash "$ROOT/scripts/install-deps.sh"; fi
fi
if [ ! -f "$BUILD/build.ninja" ]; then
  say "configuring the x86_64 build in $BUILD"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
fi
# Said as it is: a tree that is up to date builds nothing.
if cmake --build "$BUILD" --target vexa_client core runctl -- -n 2>/dev/null | grep -q '^ninja: no work to do'; then
  say "the client, the stand-in core and runctl are built already"
elif [ -f "$BUILD/.ninja_log" ] && [ -s "$BUILD/.ninja_log" ]; then
  say "building what changed in the client, the stand-in core and runctl"
else
  say "building the client, the stand-in core and runctl (a few minutes the first time)"
fi
# The build's own lines go to a log; its progress shows every tenth
# (scripts/build-progress.sh), and its last lines when it fails. It runs as
# a process group of its own while this shell waits for it, so an
# interruption stops it at once.
BUILD_LOG=$(mktemp "${TMPDIR:-/tmp}/vexa-run-build.XXXXXX")
setsid bash -c 'set -o pipefail; cmake --build "$1" --target vexa_client core runctl -- -j"$2" 2>&1 | tee "$3" | bash "$4"' \
  vexa-build "$BUILD" "${JOBS:-4}" "$BUILD_LOG" "$ROOT/scripts/build-progress.sh" &
BUILD_PID=$!
build_status=0
wait "$BUILD_PID" || build_status=$?
BUILD_PID=
if [ "$build_status" != 0 ]; then
  say "the build failed; its last lines:"
  tail -n 40 "$BUILD_LOG"
  exit 1
fi
rm -f "$BUILD_LOG"
BUILD_LOG=

RUN=$(mktemp -d /tmp/vexa-run.XXXXXX)

# --- display: the user's, else a private Xvfb ---
if [[ "${DISPLAY:-}" =~ ^:([0-9]+)(\.[0-9]+)?$ ]] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  export VEXA_DISPLAY=${BASH_REMATCH[1]}
  ON_USER_DISPLAY=1
  say "on the display $DISPLAY"
else
  exec 3<> "$RUN/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$RUN/display" ] && break; sleep 0.1; done
  export VEXA_DISPLAY; VEXA_DISPLAY=$(head -n1 "$RUN/display")
  ON_USER_DISPLAY=
  say "no display: on Xvfb :$VEXA_DISPLAY"
fi
export VEXA_WINEPREFIX=$PREFIX
# shellcheck source=wine-prefix.sh
source "$ROOT/scripts/wine-prefix.sh"
# Making the prefix takes a minute or more and prints nothing of its own.
if [ "$(cat "$PREFIX/.vexa-ready" 2>/dev/null)" != "$VEXA_PREFIX_VERSION" ]; then
  say "making the Wine prefix in $PREFIX (a minute or two, once)"
  PREFIX_MADE=1
fi
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
[ -z "${PREFIX_MADE:-}" ] || say "the Wine prefix is ready"
OWN_PREFIX=$WINEPREFIX

# --- the services ---
INSTALL="$WINEPREFIX/drive_c/Program Files/Vexa VPN"
mkdir -p "$INSTALL"
/usr/bin/python3 "$ROOT/testbed/run/session.py" --dir "$RUN/session" --config "$INSTALL/config.dat" \
  < /dev/null > "$RUN/session.log" 2>&1 &
SESSION_PID=$!
for _ in $(seq 300); do
  [ -f "$RUN/session/session.json" ] && break
  kill -0 "$SESSION_PID" 2>/dev/null || { cat "$RUN/session.log"; exit 1; }
  sleep 0.1
done
[ -f "$RUN/session/session.json" ] || { say "the services did not start"; cat "$RUN/session.log"; exit 1; }
field() { /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' \
  "$RUN/session/session.json" "$1"; }
say "test service on https://127.0.0.1:$(field https_port), line server on 127.0.0.1:10711"

# --- install: the program, the stand-in core beside it, config.dat (written
# by the session); the working copy of an earlier run would point elsewhere ---
cp "$BUILD/client/windows/Vexa VPN.exe" "$BUILD/testbed/core/core.exe" "$INSTALL/"
rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Local/"Vexa VPN"/config.dat

# The stand-in core runs the real v2ray, which trusts only the line
# server's certificate authority and finds small geo files for smart mode.
# It hands v2ray the decrypted document through a file in its report
# folder, which goes with the run's temporary folder.
export VEXA_CORE_MODE=v2ray
mkdir -p "$RUN/core"
VEXA_CORE_REPORT="Z:${RUN//\//\\}\\core"; export VEXA_CORE_REPORT
SSL_CERT_FILE=$(field ca); export SSL_CERT_FILE
SSL_CERT_DIR=$(field no_certs); export SSL_CERT_DIR
V2RAY_LOCATION_ASSET=$(field geo); export V2RAY_LOCATION_ASSET

say "starting the client"
(cd "$INSTALL" && exec "$WINELOADER" "C:\\Program Files\\Vexa VPN\\Vexa VPN.exe" >"$RUN/client.log" 2>&1) &
CLIENT_PID=$!
"$WINELOADER" "$BUILD/testbed/run/runctl.exe" wait-window 60 || { say "the client's window did not show"; exit 1; }
sleep "$SHOT_DELAY"
xwd -root -display "$DISPLAY" -silent | /usr/bin/convert xwd:- "$SHOT"
say "screenshot: $SHOT"

if [ -n "$ON_USER_DISPLAY" ]; then
  say "running until the client ends (its tray menu's 退出程序, or Ctrl-C here)"
  wait "$CLIENT_PID" || true
  CLIENT_PID=
else
  sleep "$RUN_SECONDS"
fi
say "stopping"
