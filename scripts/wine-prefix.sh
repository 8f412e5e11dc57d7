# Source this file for the Wine settings every test program runs with and
# vexa_make_prefix, which prepares the Wine prefix named by WINEPREFIX.
# scripts/wine-env.sh and scripts/slots.sh build on it.

# wine64 by way of scripts/wine-loader.sh (address randomisation off).
WINELOADER=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-loader.sh
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8

# Creates the prefix once (guarded by a lock, since several shells may ask at
# the same time) and maps the layouts' Chinese face names to Noto CJK. The
# mark of a prepared prefix names the version of these settings: a prefix
# prepared with older ones is prepared again.
VEXA_PREFIX_VERSION=2
vexa_make_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ "$(cat "$WINEPREFIX/.vexa-ready" 2>/dev/null)" != "$VEXA_PREFIX_VERSION" ]; then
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
      # A program that crashes dies as on Windows with no debugger: ended at
      # once with the exception's code (its status under Wine is the code's
      # low byte, or 1 when that is 0). Wine's automatic debugger took the
      # fault and ended the program itself, now and then with status 0: a
      # test program that faulted after GoogleTest's verdict then passed.
      # An empty command starts none; "Auto" asks nothing first.
      "$WINELOADER" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f \
        >/dev/null 2>&1
      "$WINELOADER" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
      # Should a debugger still start, its dialog does not wait out the
      # test's time-out.
      "$WINELOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      # The system proxy off as the client and the tests leave it when they
      # clear it: a slot's registry after such a test is the prepared one.
      "$WINELOADER" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings' /v ProxyEnable \
        /t REG_DWORD /d 0 /f >/dev/null 2>&1
      /usr/lib/wine/wineserver -w
      # Wine links the user's Desktop, Documents and the like to the Unix
      # home folder, which every prefix on the machine would then share (a
      # test's desktop shortcut with the next one's): folders of its own.
      local link
      while IFS= read -r -d '' link; do
        rm -f "$link" && mkdir "$link"
      done < <(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l -print0)
      echo "$VEXA_PREFIX_VERSION" > "$WINEPREFIX/.vexa-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Debian's Wine keeps a prefix's server sockets in a folder of the temporary
# folder named in the prefix's "wineserver" file, and leaves that folder when
# the server ends. Removes it for the prefix <prefix>, whose servers (and
# those of its copies, which name the same folder) have all ended.
vexa_remove_server_folder() {
  local servers
  servers=$(cat "$1/wineserver" 2>/dev/null || true)
  if [[ $servers =~ ^wine-[A-Za-z0-9]{6}$ ]]; then
    rm -rf "${TMPDIR:-/tmp}/$servers"
  fi
}
