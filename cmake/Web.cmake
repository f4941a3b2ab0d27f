# The web build (emcmake): the libraries come from web/build's cache of Debian sources
# built with emcc, under the names the desktop build's packages give them; the window,
# the sound card and the files come from the browser (src/platform/web/).

set(YARROW_WEB_PREFIX "" CACHE PATH "Where web/build installed zlib, FreeType and uchardet")
if(NOT YARROW_WEB_PREFIX)
  message(FATAL_ERROR "The web build is made by web/build, which sets YARROW_WEB_PREFIX")
endif()

function(yarrow_web_library name library)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${YARROW_WEB_PREFIX}/include;${ARGN}"
    INTERFACE_LINK_LIBRARIES "${YARROW_WEB_PREFIX}/lib/${library}")
endfunction()
yarrow_web_library(ZLIB::ZLIB libz.a)
yarrow_web_library(PkgConfig::FREETYPE libfreetype.a ${YARROW_WEB_PREFIX}/include/freetype2)
set_property(TARGET PkgConfig::FREETYPE APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
yarrow_web_library(PkgConfig::UCHARDET libuchardet.a)
# No threads: the page's timers run on its one thread (src/platform/web/WebClock.cpp).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Exceptions carry the game's error messages, so they must be caught as on the desktop.
add_compile_options(-fexceptions)
# The range algorithms and the smart-pointer maker this emscripten's C++ library lacks.
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/web/LibraryCompat.h")
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# yarrow_web_programs(MAIN LIBRARY): two programs of one entry point.
# - yarrow.js: for node, reading and writing the real files (headless runs and replays);
# - page/yarrow.js: for the page, whose loop yields to the browser at every sleep
#   (Asyncify) and whose files live in the page's memory and IndexedDB.
function(yarrow_web_programs main library)
  add_executable(yarrow ${main})
  target_link_libraries(yarrow PRIVATE ${library} yarrow_platform_web)
  target_link_options(yarrow PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    # node has fetch, which this emscripten would take for loading the .wasm over the network.
    -sWASM_ASYNC_COMPILATION=0)
  yarrow_options(yarrow)
  set_target_properties(yarrow PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} SUFFIX .js)

  add_executable(yarrow_page ${main})
  target_link_libraries(yarrow_page PRIVATE ${library} yarrow_platform_web)
  target_link_options(yarrow_page PRIVATE -sENVIRONMENT=web -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lidbfs.js -sMODULARIZE=1 -sEXPORT_NAME=createYarrow
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV','callMain']")
  yarrow_options(yarrow_page)
  set_target_properties(yarrow_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/page
    OUTPUT_NAME yarrow SUFFIX .js)
endfunction()
