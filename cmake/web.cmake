# Compiler and linker flags of the WebAssembly build (emcmake; tools/web.sh sets it up), for
# every target. The targets themselves are in web/CMakeLists.txt. The libraries come from
# web/deps.sh, found through CMAKE_PREFIX_PATH.

# Emscripten's libc++ 13 lacks a few C++20 pieces the game uses; web/std_compat.h supplies them.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/web/std_compat.h>")
# Errors are thrown and caught (the runner, scene checks): without this a throw aborts.
add_compile_options(-fexceptions)
# No builder's folder in what ships: source paths compiled in (assert messages) are relative.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
# EM_ASM's JavaScript names its arguments $0, $1...
add_compile_options(-Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB)


# The page's one font, bundled at the same path (web/CMakeLists.txt); the desktop asks fontconfig.
set(BOWLFUL_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
add_compile_definitions(BOWLFUL_PAGE_FONT="${BOWLFUL_FONT}")

# The static SDL2_ttf exports its target under another name than the shared one.
find_package(SDL2_ttf REQUIRED)
if(TARGET SDL2_ttf::SDL2_ttf-static AND NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED GLOBAL)
  target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE SDL2_ttf::SDL2_ttf-static)
endif()

