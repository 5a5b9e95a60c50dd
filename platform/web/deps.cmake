# The web build's view of the Debian header-only libraries: emscripten has
# its own sysroot, so only these folders of /usr/include are made visible.
set(TH_WEB_INCLUDE "${CMAKE_BINARY_DIR}/sysdeps")
file(MAKE_DIRECTORY ${TH_WEB_INCLUDE})
foreach(lib nlohmann stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${TH_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${TH_WEB_INCLUDE})

# Single-threaded (threads would need cross-origin isolation headers that a
# plain static host may not send); the game throws and catches its own errors,
# with WebAssembly's own exceptions (emscripten's JavaScript ones wrap every
# call that may throw, about a tenth of the code).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Optimised across files at link time: 17 KB less of the wasm (brotli), the
# largest file a first visit waits for; its frames took no longer.
add_compile_options(-flto)
add_link_options(-flto)
set(TH_WINDOW OFF CACHE BOOL "" FORCE)
set(TH_BENCH OFF CACHE BOOL "" FORCE)
# The page writes the game's files into its in-memory file system here.
set(TH_ASSETS_DIR "/assets")

# HarfBuzz, compiled from Debian's source package (platform/web/harfbuzz-source
# fetches it; scripts/web runs it), in its smallest form that still shapes
# every script. Without it the page sets text one letter a glyph (and says so).
set(TH_HARFBUZZ_SOURCE "${CMAKE_SOURCE_DIR}/build/deps/harfbuzz/src")
if(EXISTS ${TH_HARFBUZZ_SOURCE}/harfbuzz.cc)
  add_library(th_harfbuzz STATIC ${TH_HARFBUZZ_SOURCE}/harfbuzz.cc)
  target_compile_options(th_harfbuzz PRIVATE -Oz -fno-rtti -w)
  target_compile_definitions(th_harfbuzz PRIVATE HB_TINY)
  target_include_directories(th_harfbuzz SYSTEM INTERFACE ${TH_HARFBUZZ_SOURCE})
else()
  message(WARNING "no HarfBuzz source in ${TH_HARFBUZZ_SOURCE} (platform/web/harfbuzz-source): the page's text is not shaped")
endif()
