# The web build (configured by `emcmake cmake --preset web`): the libraries come from the
# prefix tools/web-deps.sh builds from Debian's source packages (it runs here, and does nothing
# once they are built), under the names the native build finds them by, so the folders' own
# CMakeLists need no second spelling. No pkg-config: everything is in the prefix.
#
# What a browser or node lacks stays out behind small seams of the sources, each saying so:
# libcurl and the UDP time query (the browser's fetch stands in, platform/net/BrowserFetch.h),
# the window and GL of node (SDL reports no video device), file locks and child processes
# (emscripten's C library reports failure). The programs built here run under node with the host's files
# (NODERAWFS); the page for the browser is a target of its own.
set(FLONKIT_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps CACHE PATH "Where tools/web-deps.sh builds the web build's libraries")
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/web-deps.sh ${FLONKIT_WEB_DEPS} RESULT_VARIABLE web_deps_failed)
if(web_deps_failed)
  message(FATAL_ERROR "tools/web-deps.sh could not build the web build's libraries (see above)")
endif()
set(web_prefix ${FLONKIT_WEB_DEPS}/prefix)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/web-deps.sh)

# emcc's JavaScript passes need Debian's acorn, found through NODE_PATH: the link steps get it
# whatever shell runs the build.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# node 20 runs this emscripten's output only without its own fetch, which cannot read the wasm
# file beside the program: ctest and the test listing run every program so.
find_program(FLONKIT_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FLONKIT_NODE} --no-experimental-fetch)

# Threads and exceptions in every object (a wasm object built without them cannot be linked with
# ones built with them); the libraries of the prefix are built the same way.
add_compile_options(-pthread -fexceptions)
# libc++ 13's coroutines are std::experimental's, reached through tools/web/compat.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/tools/web/compat)
# A program under node: the host's files as they are, memory that grows, a pool of workers
# started before main (a thread asked for while main waits would never start otherwise), the
# exit code of main, and node's environment.
add_link_options(--pre-js ${PROJECT_SOURCE_DIR}/tools/web/node-env.js)
add_link_options(-pthread -fexceptions -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
                 -sTOTAL_STACK=8MB -sPTHREAD_POOL_SIZE=12 -sEXIT_RUNTIME=1 -Wno-pthreads-mem-growth)

function(flonkit_web_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEFINES;DEPS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARG_LIBS})
    if(NOT EXISTS ${web_prefix}/lib/lib${lib}.a)
      message(FATAL_ERROR "the web build's ${lib} is missing from ${web_prefix}: run tools/web-deps.sh")
    endif()
    list(APPEND libs ${web_prefix}/lib/lib${lib}.a)
  endforeach()
  set(includes ${web_prefix}/include)
  foreach(dir ${ARG_INCLUDES})
    list(APPEND includes ${web_prefix}/include/${dir})
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${libs};${ARG_DEPS}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

find_package(Threads REQUIRED)
flonkit_web_library(SQLite::SQLite3 LIBS sqlite3)
# Header-only over fmt's headers: Debian's spdlog headers expect the external fmt.
flonkit_web_library(spdlog::spdlog DEFINES FMT_HEADER_ONLY)
flonkit_web_library(CLI11::CLI11)
flonkit_web_library(nlohmann_json::nlohmann_json)
flonkit_web_library(PkgConfig::STB LIBS stb INCLUDES stb)
flonkit_web_library(PkgConfig::PUGIXML LIBS pugixml)
flonkit_web_library(PkgConfig::JPEG LIBS jpeg)
flonkit_web_library(box2d::box2d LIBS box2d)
flonkit_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES SDL2)
flonkit_web_library(PkgConfig::SDL2_TTF LIBS SDL2_ttf freetype INCLUDES SDL2 freetype2 DEPS PkgConfig::SDL2)
# GL: WebGL2 through emscripten's OpenGL ES 3 headers and library in place of libepoxy.
flonkit_web_library(PkgConfig::EPOXY DEPS -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1)
# The web build keeps the pictures painted ahead as they are (engine/render/PackedImage.web.cpp).
flonkit_web_library(PkgConfig::ZLIB)
flonkit_web_library(GTest::gtest LIBS gtest)
flonkit_web_library(GTest::gmock LIBS gmock DEPS GTest::gtest)
flonkit_web_library(GTest::gtest_main LIBS gtest_main DEPS GTest::gtest)
