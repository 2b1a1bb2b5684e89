#!/usr/bin/env bash
# Builds the game for the browser: build/web/ gets index.html, the WebAssembly, its loader, the sound
# worklet, the first screen's assets, each stage's download (stages/) and the service worker. Serve it
# with scripts/serve-web.sh.
#
# It installs what it needs from Debian (emscripten, chromium for the browser test, the tools that fetch
# source packages), then builds the libraries the game links (SDL2, SDL2_image, SDL2_ttf, FreeType,
# libpng, zlib, libsndfile with FLAC, Vorbis, Ogg and Opus, libzip, fmt, and the header-only nlohmann-json and
# CLI11) from Debian's own source packages into a cache folder outside the build tree, once: a library
# whose stamp is there is not built again. Emscripten's download-on-demand ports are not used (Debian's
# emscripten freezes its cache, and the machine reaches no internet beyond Debian's archive).
#
# The browser test (tests/web) runs against the page: cmake --preset release -DQUIBBLO_WEB_TEST=ON, then
# ctest --preset release -L web.
#
#   QUIBBLO_WEB_CACHE   the cache folder (default ~/.cache/quibblo-web)
#   QUIBBLO_WEB_JOBS    parallel jobs (default 6)
#   QUIBBLO_WEB_ASSETS  a desktop build's assets folder to use (default: build the release preset's)
#
# build-web.sh --libraries-cached only tells (exit status 0) whether the cache holds every library.
set -euo pipefail
shopt -s inherit_errexit
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${QUIBBLO_WEB_CACHE:-$HOME/.cache/quibblo-web}"
JOBS="${QUIBBLO_WEB_JOBS:-6}"
PREFIX="$CACHE/prefix"
SOURCES="$CACHE/src"
BUILDS="$CACHE/build"
OUT="$ROOT/build/web"

# Debian's emscripten needs its JavaScript tools found (acorn) and the fetch of a current node turned off.
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch
# Every library is found in the one prefix, never on the host.
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig"
export PKG_CONFIG_PATH="$PKG_CONFIG_LIBDIR"
# The clip cache decodes on worker threads: every object file is built for shared memory.
WEB_FLAGS="-O2 -pthread"

log() { echo "build-web: $*"; }

install_packages() {
  local wanted=(emscripten chromium dpkg-dev)
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  "$ROOT/scripts/setup.sh"  # the desktop build: the assets are made by its tools
  [ ${#missing[@]} -eq 0 ] && return
  log "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# apt-get source needs deb-src entries: the main archive's, as apt already uses it (its first stanza; the
# security archive's mirror serves no sources).
enable_source_packages() {
  local list=/etc/apt/sources.list.d/quibblo-deb-src.sources
  [ -f "$list" ] && return
  log "adding a deb-src entry for Debian's archive ($list)"
  sed -n -e '/^$/q' -e 's/^Types: deb$/Types: deb-src/' -e '/^\(Types\|URIs\|Suites\|Components\|Signed-By\):/p' \
    /etc/apt/sources.list.d/debian.sources >"$list"
  apt-get update -q
}

# fetch PACKAGE: unpacks Debian's source of PACKAGE under $SOURCES/PACKAGE (once); echoes the folder.
fetch() {
  local package="$1" dir="$SOURCES/$1"
  if [ ! -f "$dir/.fetched" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -q --download-only "$package" >&2 &&
      dpkg-source --no-check -x ./*.dsc tree >&2) || { echo "cannot fetch the source of $package" >&2; return 1; }
    touch "$dir/.fetched"
  fi
  echo "$dir/tree"
}

done_stamp() { [ -f "$PREFIX/.built-$1" ]; }
mark_done() { touch "$PREFIX/.built-$1"; }

# cmake_library NAME PACKAGE [CMAKE OPTIONS...]: a static build of a CMake project into the prefix.
cmake_library() {
  local name="$1" package="$2"
  shift 2
  done_stamp "$name" && return
  local src
  src="$(fetch "$package")"
  log "building $name"
  rm -rf "$BUILDS/$name"
  emcmake cmake -S "$src" -B "$BUILDS/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$WEB_FLAGS" -DCMAKE_CXX_FLAGS="$WEB_FLAGS" \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$BUILDS/$name.log" 2>&1 ||
    { tail -30 "$BUILDS/$name.log"; exit 1; }
  cmake --build "$BUILDS/$name" -j "$JOBS" >>"$BUILDS/$name.log" 2>&1 || { tail -30 "$BUILDS/$name.log"; exit 1; }
  cmake --install "$BUILDS/$name" >>"$BUILDS/$name.log" 2>&1 || { tail -30 "$BUILDS/$name.log"; exit 1; }
  mark_done "$name"
}

# zlib's CMake project always builds a shared library too: its sources are few, compile them directly.
build_zlib() {
  done_stamp zlib && return
  local src
  src="$(fetch zlib)"
  log "building zlib"
  rm -rf "$BUILDS/zlib" && mkdir -p "$BUILDS/zlib" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
  local objects=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    # shellcheck disable=SC2086
    emcc $WEB_FLAGS -DHAVE_UNISTD_H -c "$src/$c.c" -o "$BUILDS/zlib/$c.o"
    objects+=("$BUILDS/zlib/$c.o")
  done
  emar rcs "$PREFIX/lib/libz.a" "${objects[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$PREFIX/include/"
  local version
  version="$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")"
  cat >"$PREFIX/lib/pkgconfig/zlib.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: $version
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
  mark_done zlib
}

# Opus's CMake project does not configure under emscripten; its autoconf build does.
build_opus() {
  done_stamp opus && return
  local src
  src="$(fetch opus)"
  log "building opus"
  rm -rf "$BUILDS/opus" && cp -a "$src" "$BUILDS/opus"
  (cd "$BUILDS/opus" &&
    { [ -x configure ] || autoreconf -fi; } &&
    CFLAGS="$WEB_FLAGS" emconfigure ./configure --prefix="$PREFIX" --disable-shared --enable-static \
      --disable-doc --disable-extra-programs --disable-rtcd --disable-intrinsics --disable-asm \
      --disable-stack-protector &&
    emmake make -j "$JOBS" && emmake make install) >"$BUILDS/opus.log" 2>&1 ||
    { tail -30 "$BUILDS/opus.log"; exit 1; }
  mark_done opus
}

# SDL2_image and SDL2_ttf write a pkg-config file for shared builds only; the game finds them by one.
# write_sdl_pc NAME PRIVATE-REQUIRES
write_sdl_pc() {
  local version
  version="$(sed -n 's/^Version: //p' "$PREFIX/lib/pkgconfig/sdl2.pc")"
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1, static, for the browser build
Version: $version
Requires: sdl2
Requires.private: $2
Libs: -L\${libdir} -l$1
Cflags: -I\${includedir}/SDL2
EOF
}

# together FUNCTION...: runs each build at once in the background and waits for all; fails if one did.
together() {
  local pids=() failed=0
  for f in "$@"; do
    "$f" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ "$failed" -eq 0 ] || { log "a library did not build (its log is in $BUILDS)"; exit 1; }
}

ZLIB_OPTIONS=()
build_png() {
  cmake_library png libpng1.6 "${ZLIB_OPTIONS[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
}
build_freetype() {
  cmake_library freetype freetype "${ZLIB_OPTIONS[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
# Its size checks try to run a test program, which a cross build cannot: the sizes are wasm32's.
build_ogg() {
  cmake_library ogg libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF \
    -DINT16_SIZE=2 -DUINT16_SIZE=2 -DU_INT16_SIZE=2 -DINT32_SIZE=4 -DUINT32_SIZE=4 -DU_INT32_SIZE=4 \
    -DINT64_SIZE=8 -DUINT64_SIZE=8 -DU_INT64_SIZE=8 -DSIZE16=int16_t -DUSIZE16=uint16_t \
    -DSIZE32=int32_t -DUSIZE32=uint32_t -DSIZE64=int64_t -DUSIZE64=uint64_t
}
build_vorbis() { cmake_library vorbis libvorbis -DBUILD_TESTING=OFF; }
build_flac() {
  cmake_library flac flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DBUILD_CXXLIBS=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
}
build_sndfile() {
  cmake_library sndfile libsndfile -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DINSTALL_MANPAGES=OFF -DENABLE_CPACK=OFF \
    -DBUILD_REGTEST=OFF -DENABLE_PACKAGE_CONFIG=ON
}
build_sdl2() {
  cmake_library sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON \
    -DSDL_THREADS=ON
}
build_sdl2_image() {
  cmake_library sdl2_image libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF "${ZLIB_OPTIONS[@]}"
  write_sdl_pc SDL2_image libpng16
}
build_sdl2_ttf() {
  cmake_library sdl2_ttf libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  write_sdl_pc SDL2_ttf freetype2
}
# As with libogg, its size checks come out wrong in a cross build: the sizes are wasm32's.
build_zip() {
  cmake_library zip libzip "${ZLIB_OPTIONS[@]}" -DSIZEOF_OFF_T=8 -DSIZEOF_SIZE_T=4 -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}
build_fmt() { cmake_library fmt fmtlib -DFMT_TEST=OFF -DFMT_DOC=OFF; }
build_json() { cmake_library json nlohmann-json3 -DJSON_BuildTests=OFF; }
build_cli11() {
  cmake_library cli11 cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF \
    -DCLI11_PRECOMPILED=OFF
}
# Chains of libraries that need the ones before them, side by side: SDL2, the longest (its configure alone
# takes minutes), beside the zlib and the sound chains; then what needs SDL2 and those.
build_vorbis_flac_opus() { together build_vorbis build_flac build_opus; }
build_zlib_chain() {
  build_zlib
  together build_png build_freetype build_zip
}
build_sound_chain() {
  build_ogg
  build_vorbis_flac_opus
  build_sndfile
}
build_libraries() {
  mkdir -p "$PREFIX" "$SOURCES" "$BUILDS"
  ZLIB_OPTIONS=(-DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include")
  together build_sdl2 build_zlib_chain build_sound_chain build_fmt build_json build_cli11
  together build_sdl2_image build_sdl2_ttf
}

# The browser test drives chromium with puppeteer-core from npm (it downloads no browser of its own).
PUPPETEER_VERSION=26.3.0
install_test_tools() {
  [ -f "$CACHE/node/node_modules/puppeteer-core/package.json" ] &&
    grep -q "\"version\": \"$PUPPETEER_VERSION\"" "$CACHE/node/node_modules/puppeteer-core/package.json" && return
  log "installing puppeteer-core $PUPPETEER_VERSION into $CACHE/node"
  mkdir -p "$CACHE/node"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --prefix "$CACHE/node" "puppeteer-core@$PUPPETEER_VERSION"
}

# The assets are the desktop build's: its tools render the music and the art. A folder of them already
# built (QUIBBLO_WEB_ASSETS, as CI's desktop build leaves them) is used as it is.
build_assets() {
  if [ -n "${QUIBBLO_WEB_ASSETS:-}" ]; then
    [ -d "$QUIBBLO_WEB_ASSETS" ] || { log "no assets in $QUIBBLO_WEB_ASSETS"; exit 1; }
    ASSETS="$QUIBBLO_WEB_ASSETS"
    return
  fi
  log "building the assets (release preset)"
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$JOBS" --target quibblo_assets
  ASSETS="$ROOT/build/release/assets"
}

# The page preloads only the first screen's assets; each stage's clips (as Ogg Vorbis) and pictures are one
# download of their own, fetched when the stage is first picked.
prepare_assets() {
  log "preparing the assets for the page"
  mkdir -p "$OUT"
  python3 "$ROOT/scripts/web-assets.py" split "$ASSETS" "$ROOT/build/web-assets/first" "$OUT" \
    --jobs "$JOBS"
}

# The game's own code is built for size (-Os, and the link's optimiser likewise): the WebAssembly is the
# largest file of the first screen, and -Os takes a tenth off its bytes over the wire (4.6 MB to 4.0 MB,
# 1.28 MB to 1.19 MB compressed). The sound's own code keeps -O3 (cmake/Web.cmake), the libraries -O2.
build_game() {
  log "building the game into $OUT"
  emcmake cmake -S "$ROOT" -B "$ROOT/build/web-cmake" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_CXX_FLAGS="$WEB_FLAGS" \
    -DCMAKE_C_FLAGS="$WEB_FLAGS" -DQUIBBLO_BUILD_TESTS=OFF -DQUIBBLO_BUILD_BENCH=OFF \
    -DQUIBBLO_BUILD_ASSETS=OFF -DQUIBBLO_WEB_ASSETS="$ROOT/build/web-assets/first" -DQUIBBLO_WEB_OUTPUT="$OUT" \
    >/dev/null
  cmake --build "$ROOT/build/web-cmake" -j "$JOBS"
}

LIBRARIES=(zlib png freetype ogg vorbis flac opus sndfile sdl2 sdl2_image sdl2_ttf zip fmt json cli11)
# --libraries-cached: only says (status 0) whether every library is in the cache already, building nothing.
if [ "${1:-}" = "--libraries-cached" ]; then
  for name in "${LIBRARIES[@]}"; do done_stamp "$name" || exit 1; done
  exit 0
fi

install_packages
enable_source_packages
build_libraries
log "libraries ready in $PREFIX"
install_test_tools
build_assets
prepare_assets
build_game
log "the page is in $OUT: serve it with scripts/serve-web.sh"
