# Source this file to get a ready Wine environment for running the x86_64 test
# programs by hand: a Wine prefix with the CJK font mapping, an Xvfb display
# and a persistent wineserver. scripts/test.sh uses it with a fresh prefix.
#   VEXA_WINEPREFIX  prefix to use (default /work/.wine-dev)
#   VEXA_DISPLAY     X display number (default 77)

WINELOADER=/usr/lib/wine/wine64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${VEXA_WINEPREFIX:-${WINEPREFIX:-/work/.wine-dev}}
export LANG=C.UTF-8

vexa_start_xvfb() {
  local n=${VEXA_DISPLAY:-77}
  # A socket left by a server that is gone (a machine restored from a
  # snapshot, say) would make every window test fail: start a new one then.
  # A server started with -displayfd (scripts/test.sh, scripts/bench.sh)
  # writes no lock file: its socket stands.
  local lock="/tmp/.X$n-lock" pid=
  [ -f "$lock" ] && pid=$(tr -dc 0-9 < "$lock")
  if [ -f "$lock" ] && { [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; }; then
    rm -f "/tmp/.X11-unix/X$n" "/tmp/.X$n-lock"
  fi
  if [ ! -e "/tmp/.X11-unix/X$n" ]; then
    (Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &)
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  export DISPLAY=":$n"
}

# Creates the prefix once (guarded by a lock, since several shells may ask at
# the same time) and maps the layouts' Chinese face names to Noto CJK.
vexa_make_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.vexa-ready" ]; then
      "$WINELOADER" wineboot -i >/dev/null 2>&1
      /usr/lib/wine/wineserver -w
      # A UTF-16 .reg file keeps the Chinese face names intact whatever the locale.
      local reg; reg=$(mktemp --suffix=.reg)
      {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
        local face
        for face in '微软雅黑' 'Microsoft YaHei' '宋体' 'SimSun' '黑体' 'SimHei'; do
          printf '"%s"="Noto Sans CJK SC"\r\n' "$face"
        done
      } | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } > "$reg"
      "$WINELOADER" regedit /S "Z:$reg" >/dev/null 2>&1
      rm -f "$reg"
      # Xvfb runs no window manager: managed windows make Wine wait about 2 s
      # for a state change that never comes each time one is hidden or closed.
      "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      # A test program that crashes fails at once instead of waiting out its
      # time-out behind the debugger's dialog.
      "$WINELOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      /usr/lib/wine/wineserver -w
      touch "$WINEPREFIX/.vexa-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}

vexa_start_xvfb
vexa_make_prefix
/usr/lib/wine/wineserver -p 2>/dev/null || true
# The first program of a session starts Wine's background services (and the
# desktop when there is a display); they would inherit that program's output
# pipe and keep it open, so the first test's runner would wait forever. Start
# them here, with no pipe to inherit.
"$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1 || true
