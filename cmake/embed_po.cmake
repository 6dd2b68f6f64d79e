# Writes OUT: a C++ source holding every translation catalogue (po/*.po) as text, so the
# desktop game, the headless runner and the page all carry their languages inside the
# program and no front end has to find the files. Run at build time by platform/CMakeLists.txt
# with FILES as a |-separated list.
string(REPLACE "|" ";" files "${FILES}")
set(body "// Made at build time from po/*.po by cmake/embed_po.cmake; edit those files instead.\n")
string(APPEND body "#include \"platform/words.h\"\n\nnamespace platform {\n\n")
string(APPEND body "const std::vector<ShippedCatalogue>& shippedCatalogues() {\n")
string(APPEND body "    static const std::vector<ShippedCatalogue> all{\n")
foreach(f IN LISTS files)
  if(f STREQUAL "")
    continue()
  endif()
  get_filename_component(name "${f}" NAME)
  file(READ "${f}" text)
  string(FIND "${text}" ")bowlful_po" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${f} holds the text )bowlful_po, which ends the embedded text early")
  endif()
  string(APPEND body "        {\"po/${name}\", R\"bowlful_po(${text})bowlful_po\"},\n")
endforeach()
string(APPEND body "    };\n    return all;\n}\n\n}  // namespace platform\n")
# Written only when it changed, so an unchanged catalogue rebuilds nothing.
file(WRITE "${OUT}.new" "${body}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.new" "${OUT}")
file(REMOVE "${OUT}.new")
