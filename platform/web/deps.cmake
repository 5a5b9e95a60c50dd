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
set(TH_WINDOW OFF CACHE BOOL "" FORCE)
set(TH_BENCH OFF CACHE BOOL "" FORCE)
# The page writes the game's files into its in-memory file system here.
set(TH_ASSETS_DIR "/assets")
