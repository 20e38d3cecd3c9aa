# The libraries of the web build (Emscripten): Bullet, SDL2, libpng and libjpeg-turbo built by
# scripts/web into build/web-deps/prefix; OpenAL and WebGL 2 are Emscripten's own; the header-only
# libraries are the system's headers, seen through links so that no other system header leaks in.
set(FREERUN_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "Where scripts/web installed the libraries built for the web")
set(FREERUN_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "The folder the page is built into")
set(FREERUN_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
  "The font packed into the page, at the path the renderer opens")
set(web_prefix "${FREERUN_WEB_PREFIX}")
if(NOT EXISTS "${web_prefix}/lib/libBulletDynamics.a" OR NOT EXISTS "${web_prefix}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${web_prefix}: build them with scripts/web")
endif()

# The game reports bad data with exceptions; Emscripten leaves them off unless asked. They are
# WebAssembly's own: the JavaScript-based kind (-fexceptions) sends every call that a throw could
# unwind through a JavaScript trampoline, which made each frame of the engine several times
# slower than the native build.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The picture decoder's libraries report errors by longjmp, which Emscripten does in JavaScript
# and cannot mix with WebAssembly exceptions in one function; the decoder neither throws nor
# catches.
set_source_files_properties("${CMAKE_SOURCE_DIR}/engine/files/image_decode.cpp" PROPERTIES
  COMPILE_OPTIONS -fno-exceptions)
# C++20 coroutines on Emscripten's C++ library (see cmake/web-include/coroutine).
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web-include")
# EM_ASM blocks of JavaScript name their arguments $0, $1...
target_compile_options(fr_warnings INTERFACE -Wno-deprecated-experimental-coroutine
  -Wno-dollar-in-identifier-extension -Wno-gnu-zero-variadic-macro-arguments)

set(web_headers "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(dir nlohmann glm)
  if(NOT EXISTS "${web_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${web_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(freerun_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGV1}"
    INTERFACE_LINK_LIBRARIES "${ARGV2}")
endfunction()

freerun_web_library(nlohmann_json::nlohmann_json "${web_headers}" "")
freerun_web_library(glm::glm "${web_headers}" "")
# SDL2's headers on -I: Emscripten's own SDL headers sit on the system path and must not win.
add_library(fr_web_sdl2 INTERFACE)
target_include_directories(fr_web_sdl2 INTERFACE "${web_prefix}/include/SDL2")
target_link_libraries(fr_web_sdl2 INTERFACE "${web_prefix}/lib/libSDL2.a")
add_library(SDL2::SDL2 ALIAS fr_web_sdl2)
freerun_web_library(OpenAL::OpenAL "" "-lopenal")
freerun_web_library(PNG::PNG "${web_prefix}/include" "${web_prefix}/lib/libpng16.a;${web_prefix}/lib/libz.a")
freerun_web_library(JPEG::JPEG "${web_prefix}/include" "${web_prefix}/lib/libjpeg.a")
set(BULLET_INCLUDE_DIRS "${web_prefix}/include/bullet")
set(BULLET_LIBRARIES "${web_prefix}/lib/libBulletDynamics.a"
  "${web_prefix}/lib/libBulletCollision.a" "${web_prefix}/lib/libLinearMath.a")
set(FR_GL_LIBRARIES "")

# The page: our index.html next to the game's .js and .wasm and the packed assets and sounds.
function(freerun_web_page target)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${FREERUN_WEB_OUT}"
    LINK_DEPENDS "${assets};${CMAKE_SOURCE_DIR}/web/pre.js")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
    -sTOTAL_STACK=4MB -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS']"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${FR_SOUNDS_DIR}@/sounds"
    "SHELL:--preload-file ${FREERUN_WEB_FONT}@${FREERUN_WEB_FONT}")
  set(page_files index.html manifest.webmanifest)
  set(page_outputs)
  foreach(file ${page_files})
    add_custom_command(OUTPUT "${FREERUN_WEB_OUT}/${file}"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/${file}" "${FREERUN_WEB_OUT}/"
      DEPENDS "${CMAKE_SOURCE_DIR}/web/${file}")
    list(APPEND page_outputs "${FREERUN_WEB_OUT}/${file}")
  endforeach()
  # The installable page's icons, drawn from the game's own icon at the sizes phones ask for
  # (180: the home screen of iPhones, which read no manifest).
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(icons)
  foreach(size 48 72 96 144 180 192 512)
    list(APPEND icons "icons/${size}x${size}/apps/freerun.png")
  endforeach()
  list(TRANSFORM icons PREPEND "${FREERUN_WEB_OUT}/" OUTPUT_VARIABLE icon_outputs)
  add_custom_command(OUTPUT ${icon_outputs}
    COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/make_icon.py" "${FREERUN_WEB_OUT}/icons"
      48 72 96 144 180 192 512
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_icon.py" COMMENT "Drawing the page's icons")
  add_custom_target(${target}_page ALL DEPENDS ${page_outputs} ${icon_outputs})
  add_dependencies(${target} ${target}_page)
  # The service worker with this build's version and files, and the gzip copies; after the link,
  # whenever any of the files changed.
  set(cached ${page_files} freerun.js freerun.wasm freerun.data ${icons})
  add_custom_command(OUTPUT "${FREERUN_WEB_OUT}/sw.js"
    COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/make_web_cache.py" "${FREERUN_WEB_OUT}"
      "${CMAKE_SOURCE_DIR}/web/sw.js" ${cached}
    DEPENDS ${target} ${page_outputs} ${icon_outputs} "${CMAKE_SOURCE_DIR}/web/sw.js"
      "${CMAKE_SOURCE_DIR}/tools/make_web_cache.py"
    COMMENT "Writing the page's service worker and compressed files")
  add_custom_target(${target}_offline ALL DEPENDS "${FREERUN_WEB_OUT}/sw.js")
endfunction()
