#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian bookworm
# machine, as root. Safe to run again: apt is idempotent and every cross-built
# prefix is cached outside the work tree, keyed by triplet and source version.
set -euo pipefail

CACHE=${VEXA_DEPS_CACHE:-/var/cache/vexa-deps}
TRIPLETS=(i686-w64-mingw32 x86_64-w64-mingw32)
JOBS=${JOBS:-$(nproc)}

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev perl python3
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix
  gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64
  libz-mingw-w64-dev libstb-dev googletest
  wine64 xvfb xauth x11-apps imagemagick fonts-noto-cjk
  zip unzip openssl python3-cryptography python3-pil apngasm v2ray xdotool iproute2
  clang clang-format libclang-rt-14-dev libjsoncpp-dev libssl-dev libgtest-dev
)

log() { printf '[deps] %s\n' "$*"; }

ensure_deb_src() {
  local f=/etc/apt/sources.list.d/vexa-deb-src.sources
  [ -f "$f" ] && return 0
  cat > "$f" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  APT_UPDATED=
}

APT_UPDATED=
apt_update_once() { [ -n "$APT_UPDATED" ] || { apt-get update -qq; APT_UPDATED=1; }; }

install_apt() {
  local missing=()
  for p in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "apt: ${missing[*]}"
    apt_update_once
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# Candidate versions of a Debian source package, newest first.
src_versions() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V -r | uniq
}

# Picks the newest version of a source package that is cached or that the
# mirror still serves (the security pool may list a version it no longer has),
# unpacks it into $CACHE/src/<pkg>-<ver> once and prints that version.
resolve_src() {
  local pkg=$1 v
  for v in $(src_versions "$pkg"); do
    [ -f "$CACHE/src/$pkg-$v/.ok" ] && { echo "$v"; return 0; }
  done
  for v in $(src_versions "$pkg"); do
    local dir="$CACHE/src/$pkg-$v"
    rm -rf "$dir"; mkdir -p "$dir"
    if (cd "$dir" && apt-get source -qq "$pkg=$v" >/dev/null 2>&1); then
      touch "$dir/.ok"; echo "$v"; return 0
    fi
    rm -rf "$dir"
  done
  log "no source of $pkg could be fetched"; return 1
}

# The unpacked tree of a resolved source package.
src_tree() {
  find "$CACHE/src/$1-$2" -mindepth 1 -maxdepth 1 -type d | head -n1
}

build_openssl() {
  local t=$1 ver=$2 prefix=$3 src
  src=$(src_tree openssl "$ver")
  local b; b=$(scratch_dir); cp -a "$src/." "$b/"
  # The 32-bit assembler modules use ELF relocations that the PE assembler rejects.
  local target=mingw extra=no-asm; [ "$t" = x86_64-w64-mingw32 ] && { target=mingw64; extra=; }
  (cd "$b" && ./Configure "$target" --cross-compile-prefix="$t-" --prefix="$prefix" --libdir=lib \
      no-shared no-tests no-module no-dso $extra >/dev/null \
   && make -s -j"$JOBS" build_libs >/dev/null 2>&1 && make -s install_dev >/dev/null)
  rm -rf "$b"
}

build_curl() {
  local t=$1 ver=$2 ssl=$3 prefix=$4 src
  src=$(src_tree curl "$ver")
  local b; b=$(scratch_dir); cp -a "$src/." "$b/"
  (cd "$b" && LIBS="-lcrypt32 -lbcrypt -lws2_32" CPPFLAGS="-I$ssl/include" LDFLAGS="-L$ssl/lib" \
     ./configure -q --host="$t" --prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking \
      --with-openssl="$ssl" --with-zlib="/usr/$t" --without-libpsl --without-brotli --without-zstd \
      --without-libidn2 --without-nghttp2 --without-librtmp --without-libssh2 --disable-ldap \
      --disable-ldaps --disable-rtsp --disable-dict --disable-telnet --disable-tftp --disable-pop3 \
      --disable-imap --disable-smb --disable-smtp --disable-gopher --disable-mqtt --disable-ftp \
      --disable-file --disable-manual --enable-proxy >/dev/null \
   && make -s -j"$JOBS" -C lib >/dev/null 2>&1 && make -s -C lib install >/dev/null \
   && make -s -C include install >/dev/null)
  # The pkg-config file is a convenience: the build finds curl by its prefix.
  install -m644 "$b/libcurl.pc" "$prefix/lib/pkgconfig/" 2>/dev/null || true
  rm -rf "$b"
}

cmake_cross() {
  # cmake_cross <triplet> <src> <prefix> [cmake args...]
  local t=$1 src=$2 prefix=$3; shift 3
  local b; b=$(scratch_dir)
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$t-gcc-posix" -DCMAKE_CXX_COMPILER="$t-g++-posix" \
    -DCMAKE_RC_COMPILER="$t-windres" -DCMAKE_FIND_ROOT_PATH="/usr/$t" \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$b" -j"$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
  rm -rf "$b"
}

build_jsoncpp() {
  local t=$1 ver=$2 prefix=$3 src
  src=$(src_tree libjsoncpp "$ver")
  cmake_cross "$t" "$src" "$prefix" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF
}

build_minizip() {
  # Only the unzip side with its memory-capable ioapi is needed; compiled by hand
  # because the package's autotools want a native zlib.
  local t=$1 ver=$2 prefix=$3 src
  src=$(src_tree minizip "$ver")
  local d="$src/contrib/minizip"; [ -d "$d" ] || d="$src"
  local b; b=$(scratch_dir)
  # unzip.c switches traditional ZIP decryption off by defining NOUNCRYPT
  # itself; the skin archive is password-protected, so a build copy drops that
  # default (the source package is otherwise used as Debian ships it).
  cp "$d/unzip.c" "$d/ioapi.c" "$d"/*.h "$b/"
  sed -i '/^#ifndef NOUNCRYPT$/{N;/#define NOUNCRYPT/{N;d}}' "$b/unzip.c"
  grep -q 'define NOUNCRYPT' "$b/unzip.c" && { log "could not enable ZIP decryption"; return 1; }
  for f in unzip ioapi; do
    "$t-gcc-posix" -O2 -c "$b/$f.c" -o "$b/$f.o" -I"$b" -I"/usr/$t/include"
  done
  mkdir -p "$prefix/lib" "$prefix/include/minizip"
  "$t-ar" rcs "$prefix/lib/libminizip.a" "$b"/unzip.o "$b"/ioapi.o
  cp "$d/unzip.h" "$d/ioapi.h" "$d/crypt.h" "$prefix/include/minizip/"
  rm -rf "$b"
}

build_gtest() {
  local t=$1 ver=$2 prefix=$3
  cmake_cross "$t" /usr/src/googletest "$prefix" -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON \
    -DCMAKE_CXX_FLAGS="-static"
}

build_nanosvg() {
  local ver=$1 prefix=$2 src
  src=$(src_tree wxwidgets3.2 "$ver")
  mkdir -p "$prefix/include/nanosvg"
  cp "$src/3rdparty/nanosvg/src/nanosvg.h" "$src/3rdparty/nanosvg/src/nanosvgrast.h" "$prefix/include/nanosvg/"
}

# What a build installed: fails, saying what is missing, unless every file
# named (relative to the prefix) is there.
installed() {
  local prefix=$1 f missing=(); shift
  for f; do [ -f "$prefix/$f" ] || missing+=("$f"); done
  [ ${#missing[@]} = 0 ] && return 0
  log "$prefix lacks ${missing[*]}" >&2
  return 1
}

# cached <name> <triplet> <version> "<files>" <build command...>
# Runs one build into $CACHE/<triplet>/<name>-<version> unless it is there
# already, and sets PREFIX to that folder. The build runs in a process of its
# own with errexit on, so it stops at its first failing step (bash ignores
# errexit in a subshell whose status is tested, as "( set -e; ... ) ||"
# would be), and in a process group of its own, which an interruption ends
# whole. The prefix is marked built (.ok) only once the files it must
# install (space-separated, relative to it) are there; a marked prefix that
# lacks one is built again.
cached() {
  local name=$1 t=$2 ver=$3 files=$4; shift 4
  PREFIX="$CACHE/$t/$name-$ver"
  # shellcheck disable=SC2086
  if [ -f "$PREFIX/.ok" ] && installed "$PREFIX" $files; then return 0; fi
  log "building $name $ver for $t"
  rm -rf "$PREFIX"; mkdir -p "$PREFIX"
  set -m
  ( set -e; "$@" "$PREFIX" ) >&2 &
  BUILD_PID=$!
  set +m
  local status=0
  wait "$BUILD_PID" || status=$?
  BUILD_PID=
  # shellcheck disable=SC2086
  if [ $status != 0 ] || ! installed "$PREFIX" $files; then
    log "building $name for $t failed"
    exit 1
  fi
  touch "$PREFIX/.ok"
}

# The build functions' copies of sources and build trees go to one folder
# of this run, removed on any exit. The two targets build side by side, each
# in a process of its own (a chain) that runs its builds in order: one
# target's configure scripts, which use a single core for minutes, overlap
# the other's compiling. An interruption (INT, TERM, HUP) ends both chains,
# each ending its build under way first, and then this script by the same
# signal.
SCRATCH=
BUILD_PID=
CHAINS=()
scratch_dir() { mktemp -d "$SCRATCH/build.XXXXXX"; }
remove_scratch() { [ -z "$SCRATCH" ] || rm -rf "$SCRATCH"; }
end_chains() {
  local pid
  for pid in "${CHAINS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${CHAINS[@]}"; do wait "$pid" 2>/dev/null || true; done
  CHAINS=()
}
interrupted() {
  trap - EXIT "$1"
  end_chains
  remove_scratch
  log "interrupted ($1)" >&2
  kill -s "$1" $$
}
chain_interrupted() {
  trap - TERM HUP
  if [ -n "$BUILD_PID" ]; then
    kill -TERM -- "-$BUILD_PID" 2>/dev/null || true
    wait "$BUILD_PID" 2>/dev/null || true
  fi
  exit 1
}

# build_target <triplet>: the prefixes of one target, in order (curl needs
# OpenSSL's); writes that target's line of the prefixes file to the scratch
# folder. Run as a chain.
build_target() {
  local t=$1 ssl curl json mz gt
  trap chain_interrupted TERM HUP
  cached openssl "$t" "$v_ssl" "lib/libssl.a lib/libcrypto.a include/openssl/ssl.h" \
    build_openssl "$t" "$v_ssl"
  ssl=$PREFIX
  cached curl "$t" "$v_curl" "lib/libcurl.a include/curl/curl.h" build_curl "$t" "$v_curl" "$ssl"
  curl=$PREFIX
  cached jsoncpp "$t" "$v_json" "lib/libjsoncpp.a include/json/json.h" build_jsoncpp "$t" "$v_json"
  json=$PREFIX
  cached minizip-uncrypt "$t" "$v_mz" \
    "lib/libminizip.a include/minizip/unzip.h include/minizip/ioapi.h include/minizip/crypt.h" \
    build_minizip "$t" "$v_mz"
  mz=$PREFIX
  cached googletest "$t" "$v_gt" \
    "lib/libgtest.a lib/libgmock.a include/gtest/gtest.h include/gmock/gmock.h" build_gtest "$t" "$v_gt"
  gt=$PREFIX
  local var; var=$(echo "$t" | tr 'a-z-' 'A-Z_')
  echo "set(VEXA_PREFIX_PATH_${var} \"$ssl;$curl;$json;$mz;$gt;$nsvg\")" > "$SCRATCH/prefixes-$t"
}

main() {
  [ "$(id -u)" = 0 ] || { echo "run as root" >&2; exit 1; }
  trap remove_scratch EXIT
  local signal
  for signal in INT TERM HUP; do
    # shellcheck disable=SC2064
    trap "interrupted $signal" "$signal"
  done
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/vexa-deps.XXXXXX")
  # Test runs side by side on one machine share the cache: one at a time
  # here, so that none reads a prefix, or the prefixes file, that another is
  # still writing (seen: two runs' lists cut into one file naming one
  # triplet).
  mkdir -p "$CACHE"
  exec 9>"$CACHE/.lock"
  flock 9
  ensure_deb_src
  install_apt
  if [ -z "$(src_versions openssl)" ]; then apt_update_once; fi
  mkdir -p "$CACHE/src"

  # The versions and nanosvg's prefix are globals: the chains read them.
  v_ssl=$(resolve_src openssl); v_curl=$(resolve_src curl); v_json=$(resolve_src libjsoncpp)
  v_mz=$(resolve_src minizip); v_wx=$(resolve_src wxwidgets3.2)
  v_gt=$(dpkg-query -W -f='${Version}' googletest)
  cached nanosvg any "$v_wx" "include/nanosvg/nanosvg.h include/nanosvg/nanosvgrast.h" build_nanosvg "$v_wx"
  nsvg=$PREFIX
  local t i failed=0
  for t in "${TRIPLETS[@]}"; do
    build_target "$t" &
    CHAINS+=($!)
  done
  # The first chain that fails ends the other: its prefixes would not be used.
  local done_pid left=("${CHAINS[@]}")
  while ((${#left[@]} > 0)); do
    if ! wait -n -p done_pid "${left[@]}"; then
      failed=1
      end_chains
      break
    fi
    for i in "${!left[@]}"; do [ "${left[$i]}" != "$done_pid" ] || unset "left[$i]"; done
  done
  CHAINS=()
  [ $failed = 0 ] || exit 1
  local env_file="$CACHE/prefixes.cmake"
  for t in "${TRIPLETS[@]}"; do cat "$SCRATCH/prefixes-$t"; done > "$env_file.tmp"
  mv "$env_file.tmp" "$env_file"
  log "prefixes recorded in $env_file"
}
main "$@"
