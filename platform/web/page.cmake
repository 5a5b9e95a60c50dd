# The web page: the game as tinyhands.js + tinyhands.wasm, built here
# (build/web), and staged with the page, its offline worker and the game's
# data into a folder of its own that holds only what a browser loads (build/site).
file(GLOB TH_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
add_library(th_web STATIC ${TH_WEB_SOURCES})
target_link_libraries(th_web PUBLIC th_platform)
target_compile_definitions(th_web PUBLIC TH_LAYER_WEB)

add_subdirectory(app)
set_target_properties(tinyhands PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# -Oz and emmalloc: the smallest code that still runs every frame well within its time.
# Left out of the JavaScript: GL extensions turned on by themselves and GL error
# tracking (the painter asks for none), the queue of calls deferred to a gesture
# (the page asks for full screen itself), setjmp, and decoding text without TextDecoder.
set(TH_WEB_LINK
  -Oz -sMALLOC=emmalloc -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sFORCE_FILESYSTEM=1
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_TRACK_ERRORS=0
  -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0 -sSUPPORT_LONGJMP=0 -sTEXTDECODER=2
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','addRunDependency','removeRunDependency']"
  # The JavaScript the wasm calls, written in one place (its contract at its top).
  --js-library ${CMAKE_SOURCE_DIR}/platform/web/library.js)
target_link_options(tinyhands PRIVATE ${TH_WEB_LINK})
set_target_properties(tinyhands PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/library.js)

# The browser tests' build: the same game with the exports their hooks call
# (tests/web/hooks.cpp), built on request (tests/web/run) and staged into a copy
# of the site of its own, build/web/test-site; the site never carries it.
add_executable(th-page-tests EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/app/tinyhands.cpp ${CMAKE_SOURCE_DIR}/tests/web/hooks.cpp)
target_link_libraries(th-page-tests PRIVATE th_cli th_web)
set_target_properties(th-page-tests PROPERTIES OUTPUT_NAME tinyhands SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                      LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/library.js)
target_link_options(th-page-tests PRIVATE ${TH_WEB_LINK})

# The reference workload on the same backend, for bench/web (built on request).
add_executable(th-web-bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web/bench_page.cpp)
target_link_libraries(th-web-bench PRIVATE th_app th_web)
set_target_properties(th-web-bench PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_options(th-web-bench PRIVATE ${TH_WEB_LINK})
set_target_properties(th-web-bench PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/library.js)

# The cooked atlas comes from a native build (the cooker needs librsvg).
set(TH_WEB_ATLAS "${CMAKE_SOURCE_DIR}/build/default/atlas" CACHE PATH "The cooked atlas to ship with the page")
# Debian's python3, which has the font subsetter (python3-fonttools); cwebp makes the pages.
find_program(TH_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(TH_CWEBP cwebp REQUIRED)
# Precompressed copies for servers that send them: .gz always, .br with Debian's brotli.
find_program(TH_BROTLI brotli)
set(TH_SITE_DIR "${CMAKE_SOURCE_DIR}/build/site" CACHE PATH "Where the page is staged for a static host")
set(TH_BROTLI_ARG "")
if(TH_BROTLI)
  set(TH_BROTLI_ARG --brotli ${TH_BROTLI})
endif()
# The home-screen icons, cooked from the page's SVG icon as the atlas is from the art.
find_program(TH_RSVG rsvg-convert REQUIRED)
set(TH_WEB_ICONS "${CMAKE_BINARY_DIR}/icons")
set(TH_WEB_ICON_FILES "")
foreach(size 192 512)
  add_custom_command(
    OUTPUT ${TH_WEB_ICONS}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TH_WEB_ICONS}
    COMMAND ${TH_RSVG} -w ${size} -h ${size} -o ${TH_WEB_ICONS}/icon-${size}.png ${CMAKE_SOURCE_DIR}/platform/web/page/icon.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/icon.svg
    VERBATIM)
  list(APPEND TH_WEB_ICON_FILES ${TH_WEB_ICONS}/icon-${size}.png)
endforeach()
add_custom_target(th_page ALL
  COMMAND ${TH_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/platform/web/stage.py --source ${CMAKE_SOURCE_DIR}
          --atlas ${TH_WEB_ATLAS} --icons ${TH_WEB_ICONS} --code ${CMAKE_BINARY_DIR} --out ${TH_SITE_DIR}
          --cwebp ${TH_CWEBP} ${TH_BROTLI_ARG}
  DEPENDS tinyhands ${TH_WEB_ICON_FILES}
  COMMENT "Staging the page and the game's files"
  VERBATIM)

# The tests' copy of the site: the site's files with the tests' build of the
# code in place of the game's, sealed anew (files.json and the worker name its bytes).
set(TH_TEST_SITE_DIR "${CMAKE_BINARY_DIR}/test-site")
add_custom_target(th_test_site
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TH_TEST_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TH_SITE_DIR} ${TH_TEST_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/tests/tinyhands.js ${CMAKE_BINARY_DIR}/tests/tinyhands.wasm ${TH_TEST_SITE_DIR}
  COMMAND ${TH_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/platform/web/stage.py --seal --source ${CMAKE_SOURCE_DIR}
          --out ${TH_TEST_SITE_DIR} ${TH_BROTLI_ARG}
  DEPENDS th_page th-page-tests
  COMMENT "Staging the tests' copy of the page"
  VERBATIM)
