#!/usr/bin/env bash
# Builds the libraries of the web build from Debian's source packages, once, into a prefix of
# the build folder: SDL2, SDL2_ttf, freetype, Box2D, SQLite (its one-file amalgamation made from
# its source), pugixml, libjpeg-turbo and GoogleTest, all with emscripten, threads and exceptions
# on; the header-only libraries (spdlog with fmt, CLI11, nlohmann-json, stb) are copied beside
# them. Nothing is downloaded but Debian's packages, and nothing in /etc changes: the source
# packages come through a source list of its own under the build folder.
#
# Usage: tools/web-deps.sh [folder]        (default build/web-deps; the prefix is <folder>/prefix)
# A library is built again only when its recipe below changes; delete the folder to start over.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$(mkdir -p "${1:-$root/build/web-deps}" && cd "${1:-$root/build/web-deps}" && pwd)
prefix=$deps/prefix
src=$deps/src
work=$deps/work
stamps=$deps/stamps
jobs=${WEB_DEPS_JOBS:-6}

# Emscripten, and what the sources need to be fetched and unpacked (dpkg-source) or generated
# (SQLite's amalgamation is made by tclsh).
if ! command -v emcmake >/dev/null || ! command -v tclsh >/dev/null || ! command -v dpkg-source >/dev/null \
  || [ ! -d /usr/src/googletest ]; then
  bash "$root/tools/install-deps.sh" --web
fi
# emcc's JavaScript passes find Debian's acorn only through NODE_PATH. The configure checks
# that run a program run it in node, which runs this emscripten's output only without its
# own fetch (which cannot read the wasm file beside the program).
export NODE_PATH=/usr/share/nodejs
emulator="$(command -v node);--no-experimental-fetch"

# Every object of the web build shares these: a wasm file built without threads or exceptions
# cannot be linked with one built with them. The optimisation comes from the Release build type,
# not from here: the configure checks link hundreds of little programs, each twice as slow at -O2.
flags="-pthread -fexceptions"
optimise="-O2"
export CFLAGS="$flags" CXXFLAGS="$flags" LDFLAGS="$flags"
mkdir -p "$prefix/include" "$prefix/lib" "$src" "$work" "$stamps"

# A private copy of the machine's Debian sources with deb-src in place of deb: whatever mirror
# and keys the machine uses for its packages serve their sources too.
apt_dir=$deps/apt
apt_opts=(-q -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
fetch_lists() {
  [ -f "$apt_dir/lists.done" ] && return
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt_dir/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  apt-get "${apt_opts[@]}" update >/dev/null
  touch "$apt_dir/lists.done"
}

# Unpacks Debian's source package $1 (patches applied) and prints its folder.
fetch_source() {
  local package=$1 dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
  if [ -z "$dir" ]; then
    fetch_lists
    (cd "$src" && apt-get "${apt_opts[@]}" source "$package" >/dev/null 2>"$src/$package.log") \
      || { cat "$src/$package.log" >&2; exit 1; }
    dir=$(find "$src" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
  fi
  echo "$dir"
}

# Runs a recipe unless its stamp holds the same recipe: a changed option rebuilds that library.
built() { [ -f "$stamps/$1" ] && [ "$(cat "$stamps/$1")" = "$2" ]; }
stamp() { printf '%s' "$2" >"$stamps/$1"; }

# Configures, builds and installs the CMake project in $2 (with the options after it) as $1.
# With checks=FILE, the configure first reads FILE, the answers of its checks (see SDL below):
# they change how long the configure takes, not what it makes, so they are no part of the recipe.
cmake_library() {
  local name=$1 dir=$2
  shift 2
  local recipe="$flags $emulator $*" answers=()
  [ -n "${checks:-}" ] && answers=(-C "$checks")
  built "$name" "$recipe" && return
  echo "web-deps: building $name"
  local start=$SECONDS
  rm -rf "${work:?}/$name"
  emcmake cmake "${answers[@]}" -S "$dir" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$@" >"$work/$name.log" 2>&1 \
    && cmake --build "$work/$name" -j"$jobs" >>"$work/$name.log" 2>&1 \
    && cmake --install "$work/$name" >>"$work/$name.log" 2>&1 \
    || { tail -n 40 "$work/$name.log" >&2; echo "web-deps: $name failed; its log is $work/$name.log" >&2; exit 1; }
  stamp "$name" "$recipe"
  echo "web-deps: built $name in $((SECONDS - start)) s"
}

for package in libsdl2 freetype libsdl2-ttf box2d pugixml libjpeg-turbo sqlite3; do fetch_source "$package" >/dev/null; done

# SDL's configure learns what emscripten's C library offers by compiling and linking some 170
# little programs, one after the other: two and a half minutes on two cores. What they find for
# this emscripten, this SDL and these flags is kept in tools/web/sdl2-checks.cmake and handed to
# the configure, which then compiles only the checks that file does not answer. With another
# emscripten or SDL the file is left aside, every check runs, and what they found is written to
# $work/sdl2-checks.cmake, ready to take its place.
sdl_src=$(fetch_source libsdl2)
sdl_checks=$root/tools/web/sdl2-checks.cmake
sdl_checks_for="emscripten $(dpkg-query -W -f='${Version}' emscripten), $(basename "$sdl_src"), $flags"
sdl_answers=
if grep -qxF "# Found by: $sdl_checks_for" "$sdl_checks" 2>/dev/null; then
  sdl_answers=$sdl_checks
fi
build_sdl2() {
  checks=$sdl_answers cmake_library sdl2 "$sdl_src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON
  # After a configure that ran every check: their answers, each a cache entry whose help says
  # "Have ..." or "Test ...".
  [ -z "$sdl_answers" ] && [ "$work/sdl2/CMakeCache.txt" -nt "$work/sdl2-checks.cmake" ] || return 0
  awk -v found_by="$sdl_checks_for" '
    BEGIN {
      print "# What the checks of SDL'"'"'s configure find in the web build. tools/web-deps.sh hands this"
      print "# to the configure, which then skips them; with another SDL or emscripten it runs every"
      print "# check and writes their answers out again."
      print "# Found by: " found_by
    }
    /^\/\/(Have|Test) / { check = 1; next }
    check && /:INTERNAL=/ {
      name = $0; sub(/:INTERNAL=.*/, "", name)
      value = $0; sub(/^[^=]*=/, "", value)
      printf "set(%s \"%s\" CACHE INTERNAL \"\")\n", name, value
    }
    { check = 0 }' "$work/sdl2/CMakeCache.txt" >"$work/sdl2-checks.cmake"
  echo "web-deps: SDL's configure ran all its checks; what they found is in $work/sdl2-checks.cmake," \
    "which can replace tools/web/sdl2-checks.cmake to spare the next build them"
}
# SQLite: the amalgamation is generated on this machine (a native configure and tclsh), then
# compiled by emcc with the options Debian builds its library with that matter to the game.
# One long compile: it runs beside the others from the start.
sqlite_defines="-DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=0"
build_sqlite() {
  built sqlite "$optimise $flags $sqlite_defines" && return
  echo "web-deps: building sqlite"
  local start=$SECONDS sqlite_src
  sqlite_src=$(fetch_source sqlite3)
  rm -rf "$work/sqlite" && mkdir -p "$work/sqlite"
  (cd "$work/sqlite" && "$sqlite_src/configure" --disable-shared >sqlite.log 2>&1 && make sqlite3.c >>sqlite.log 2>&1) \
    || { tail -n 40 "$work/sqlite/sqlite.log" >&2; exit 1; }
  emcc $optimise $flags $sqlite_defines -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite/sqlite3.o"
  cp "$work/sqlite/sqlite3.h" "$work/sqlite/sqlite3ext.h" "$prefix/include/"
  stamp sqlite "$optimise $flags $sqlite_defines"
  echo "web-deps: built sqlite in $((SECONDS - start)) s"
}
build_sqlite &
sqlite_build=$!

# The libraries that do not need SDL are built while SDL is.
build_sdl2 &
sdl_build=$!
cmake_library freetype "$(fetch_source freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_library box2d "$(fetch_source box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_library pugixml "$(fetch_source pugixml)" -DPUGIXML_BUILD_TESTS=OFF
# libjpeg-turbo's own programs (cjpeg, djpeg, jpegtran...) come with it but go unused: they link
# at -O1, which leaves out binaryen's passes over each. GoogleTest is only the tests' and is
# compiled at -O1 too.
cmake_library jpeg "$(fetch_source libjpeg-turbo)" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-O1
cmake_library googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"

# stb: the parts the game uses, compiled once as Debian's libstb is (but the noise, which the game compiles itself).
stb_parts="image image_write"
if ! built stb "$optimise $flags $stb_parts"; then
  mkdir -p "$work/stb"
  : >"$work/stb/stb.c"
  for part in $stb_parts; do
    part_upper=$(tr '[:lower:]' '[:upper:]' <<<"$part")
    printf '#define STB_%s_IMPLEMENTATION\n#include <stb_%s.h>\n' "$part_upper" "$part" >>"$work/stb/stb.c"
  done
  emcc $optimise $flags -I/usr/include/stb -c "$work/stb/stb.c" -o "$work/stb/stb.o"
  rm -f "$prefix/lib/libstb.a"
  emar rcs "$prefix/lib/libstb.a" "$work/stb/stb.o"
  stamp stb "$optimise $flags $stb_parts"
fi

wait "$sqlite_build" || exit 1
wait "$sdl_build" || exit 1
cmake_library sdl2_ttf "$(fetch_source libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# Header-only libraries (stb's headers too): copies of Debian's headers, so the web build's include path holds them
# and nothing else of the machine's /usr/include. spdlog is used header-only over fmt's headers.
headers="spdlog fmt CLI nlohmann stb"
if ! built headers "$headers"; then
  for h in $headers; do
    rm -rf "${prefix:?}/include/$h"
    cp -r "/usr/include/$h" "$prefix/include/$h"
  done
  stamp headers "$headers"
fi
echo "web-deps: ready in $prefix"
