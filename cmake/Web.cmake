# The browser build (Emscripten; `make web`): the game as WebAssembly with WebGL 2, and the page
# that plays it, in build/web/ (index.html, retrograde.js, retrograde.wasm, retrograde.data).
#
# The libraries are built for the web once, from Debian's source packages, by
# tools/web/setup-web.sh into RETRO_WEB_DEPS; here they take the names the desktop build finds
# its libraries under, so that the rest of CMakeLists.txt is the same for both. oneTBB and threads
# have no part in it: the page runs everything on its main thread (engine/platform/Platform.h).

set(RETRO_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "The libraries built for the web")
if(NOT EXISTS "${RETRO_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "The web libraries are not in ${RETRO_WEB_DEPS}: run tools/web/setup-web.sh (make web does)")
endif()

function(retro_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()

# SDL2's headers are reached as <SDL.h>, before Emscripten's own old SDL headers.
retro_web_library(SDL2::SDL2 "${RETRO_WEB_DEPS}/lib/libSDL2.a")
target_include_directories(SDL2::SDL2 INTERFACE "${RETRO_WEB_DEPS}/include/SDL2")
retro_web_library(SDL2_mixer::SDL2_mixer "${RETRO_WEB_DEPS}/lib/libSDL2_mixer.a" SDL2::SDL2)
retro_web_library(PkgConfig::BULLET "${RETRO_WEB_DEPS}/lib/libBullet.a")
set(BULLET_INCLUDE_DIRS "${RETRO_WEB_DEPS}/include/bullet")
# GL ES 3 is WebGL 2, from Emscripten itself.
retro_web_library(PkgConfig::GLES)
retro_web_library(TBB::tbb)
retro_web_library(Threads::Threads)
# GLM, nlohmann-json and stb through links to just their Debian headers (setup-web.sh).
retro_web_library(nlohmann_json::nlohmann_json)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${RETRO_WEB_DEPS}/include"
  "${RETRO_WEB_DEPS}/include/stb")

# The game throws and catches (scene errors, bad files). WebAssembly's own exceptions: Emscripten's
# older JavaScript ones send every call that may throw past a destructor through JavaScript, which
# made a frame's simulation four times the desktop's.
set(RETRO_WEB_COMPILE -fwasm-exceptions)
add_compile_options(${RETRO_WEB_COMPILE})
# libc++ 13 has only the draft coroutine library (engine/core/Coroutine.h), which clang 14 calls
# deprecated.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(${RETRO_WEB_COMPILE})

set(RETRO_WEB_PLATFORM "${CMAKE_SOURCE_DIR}/src/engine/platform/web")
set(RETRO_WEB_PAGE_SOURCE "${CMAKE_SOURCE_DIR}/src/app/web")
# The page goes to build/web/, beside this build tree (build/web-build/), so that the folder a web
# server is pointed at holds only the page.
set(RETRO_WEB_PAGE "${CMAKE_BINARY_DIR}/../web" CACHE PATH "Where the page is written")

# The game program for the page: started by the page's first tap (callMain), run by animation
# frames, its saves in IndexedDB (pre.js), its drawing size capped (library.js).
function(retro_web_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${RETRO_WEB_PAGE}")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','UTF8ToString','ccall']"
    "-sEXPORTED_FUNCTIONS=['_main','_fflush','_retro_page_draw_scale','_retro_page_hidden','_retro_page_element']"
    "--pre-js=${RETRO_WEB_PLATFORM}/pre.js" "--js-library=${RETRO_WEB_PLATFORM}/library.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${RETRO_WEB_PLATFORM}/pre.js" "${RETRO_WEB_PLATFORM}/library.js")
endfunction()

# The data package: assets/, the sounds (as Ogg/Vorbis: the desktop's WAV music alone is 7 MB)
# and the fonts, packed by Emscripten's file packager into retrograde.data.
find_program(RETRO_OGGENC oggenc REQUIRED)
find_program(RETRO_PYFTSUBSET pyftsubset REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(RETRO_FONT_SOURCE /usr/share/fonts/truetype/dejavu)
file(GLOB_RECURSE RETRO_WEB_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set(RETRO_WEB_STAGE "${CMAKE_BINARY_DIR}/page-data")
add_custom_command(
  OUTPUT "${RETRO_WEB_STAGE}/generated/audio/manifest.json"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/web/pack_audio.py" "${RETRO_OGGENC}"
          "${CMAKE_BINARY_DIR}/generated/audio" "${RETRO_WEB_STAGE}/generated/audio"
  DEPENDS "${CMAKE_BINARY_DIR}/generated/audio/manifest.json" "${CMAKE_SOURCE_DIR}/tools/web/pack_audio.py"
  COMMENT "Encoding the sounds for the page as Ogg/Vorbis"
  VERBATIM)
# The fonts cut down to the characters the game writes (Latin, its punctuation, arrows), with
# their kerning and without hinting, which the text renderer does not use: 1.4 MB become 46 kB.
set(RETRO_FONT_CHARACTERS "U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2190-2193,U+2212")
set(RETRO_WEB_FONTS)
foreach(font DejaVuSans DejaVuSans-Bold)
  add_custom_command(
    OUTPUT "${RETRO_WEB_STAGE}/fonts/${font}.ttf"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${RETRO_WEB_STAGE}/fonts"
    COMMAND "${RETRO_PYFTSUBSET}" "${RETRO_FONT_SOURCE}/${font}.ttf" "--unicodes=${RETRO_FONT_CHARACTERS}"
            --no-hinting --legacy-kern --layout-features=kern "--output-file=${RETRO_WEB_STAGE}/fonts/${font}.ttf"
    DEPENDS "${RETRO_FONT_SOURCE}/${font}.ttf"
    COMMENT "Cutting ${font} down to the game's characters"
    VERBATIM)
  list(APPEND RETRO_WEB_FONTS "${RETRO_WEB_STAGE}/fonts/${font}.ttf")
endforeach()
add_custom_command(
  OUTPUT "${RETRO_WEB_PAGE}/retrograde.data" "${RETRO_WEB_PAGE}/retrograde.data.js"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${RETRO_WEB_PAGE}"
  COMMAND "${Python3_EXECUTABLE}" "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py"
          "${RETRO_WEB_PAGE}/retrograde.data" "--js-output=${RETRO_WEB_PAGE}/retrograde.data.js"
          "--preload" "${CMAKE_SOURCE_DIR}/assets@/assets"
          "${RETRO_WEB_STAGE}/generated@/generated"
          "${RETRO_WEB_STAGE}/fonts@/fonts" --no-node
  DEPENDS ${RETRO_WEB_ASSET_FILES} "${RETRO_WEB_STAGE}/generated/audio/manifest.json" ${RETRO_WEB_FONTS}
  COMMENT "Packing the game's data for the page"
  VERBATIM)

# The page itself: the HTML and its script, copied beside the program.
set(RETRO_WEB_PAGE_FILES index.html page.js page.css)
set(RETRO_WEB_PAGE_OUTPUTS)
foreach(f ${RETRO_WEB_PAGE_FILES})
  add_custom_command(
    OUTPUT "${RETRO_WEB_PAGE}/${f}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${RETRO_WEB_PAGE_SOURCE}/${f}" "${RETRO_WEB_PAGE}/${f}"
    DEPENDS "${RETRO_WEB_PAGE_SOURCE}/${f}"
    VERBATIM)
  list(APPEND RETRO_WEB_PAGE_OUTPUTS "${RETRO_WEB_PAGE}/${f}")
endforeach()
add_custom_target(retro_web_page ALL DEPENDS "${RETRO_WEB_PAGE}/retrograde.data" ${RETRO_WEB_PAGE_OUTPUTS})
