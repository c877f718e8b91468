# The browser build: the engine and the game compiled to WebAssembly with emscripten, drawing
# through WebGL 2 and sounding through the compiler's OpenAL (Ogg through stb_vorbis). Bullet and SDL2 come
# from scripts/web-deps.sh (Debian's source packages at the desktop's versions, built once per
# machine); GLM, nlohmann-json and stb are Debian's headers. Output: build/web/site, a folder any
# static web server can serve (scripts/web-serve.sh).

# The libraries, built (or found in the cache) on the first configure.
if(NOT TRAIN_WEB_DEPS)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web-deps.sh
    OUTPUT_VARIABLE _deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "scripts/web-deps.sh could not build the browser libraries")
  endif()
  string(REGEX REPLACE ".*\n" "" _deps "${_deps}")
  set(TRAIN_WEB_DEPS "${_deps}" CACHE PATH "Install folder of the browser builds of Bullet and SDL2")
endif()
message(STATUS "Browser libraries: ${TRAIN_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${TRAIN_WEB_DEPS}")

# The platform folders ask pkg-config for their libraries; here it answers from the browser
# builds, and from web/pkgconfig for what the compiler itself provides (OpenAL, GL).
set(ENV{PKG_CONFIG_LIBDIR} "${TRAIN_WEB_DEPS}/lib/pkgconfig:${TRAIN_WEB_DEPS}/share/pkgconfig:${CMAKE_SOURCE_DIR}/web/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
find_package(PkgConfig REQUIRED)

# Header-only libraries from Debian, reached through a folder of their own: /usr/include as a
# whole would put the desktop's C library before the compiler's.
set(_hosthdr "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${_hosthdr}")
foreach(h nlohmann glm)
  if(NOT EXISTS "${_hosthdr}/${h}")
    file(CREATE_LINK "/usr/include/${h}" "${_hosthdr}/${h}" SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${_hosthdr}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
add_library(glm_headers INTERFACE)
target_include_directories(glm_headers SYSTEM INTERFACE "${_hosthdr}")
add_library(glm::glm ALIAS glm_headers)
# Debian's libstb in source form: the image reader and writer the renderer uses.
add_library(stb STATIC ${CMAKE_SOURCE_DIR}/web/stb.c)
target_include_directories(stb PRIVATE /usr/include/stb)

include(cmake/Helpers.cmake)  # train_link

# Exceptions are caught only in the engine's core (content loading reports malformed JSON through
# nlohmann's exceptions; timed routines log theirs): catching costs a trip through JavaScript at
# every call that may throw, so only platform_core is compiled for it.
add_link_options(-fexceptions)
# Wasm SIMD (every current browser runs it): the compiler vectorises the loops it can; results are
# bit for bit the scalar ones, so the browser still ends a seeded run in the desktop's state.
add_compile_options(-msimd128)
add_link_options(-msimd128)

# Browser stand-ins: <coroutine> for the compiler's C++ library, the GL loader's header.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)

foreach(part core geometry input physics render ui audio fx vcam joystick ads gallery telemetry)
  if(EXISTS ${CMAKE_SOURCE_DIR}/platform/${part}/CMakeLists.txt)
    add_subdirectory(platform/${part})
  endif()
endforeach()
target_compile_options(platform_core PRIVATE -fexceptions)
include(cmake/Game.cmake)
# In the browser the content package is mounted at /content.
set(TRAIN_CONTENT_DIR "/content")
add_subdirectory(app)
