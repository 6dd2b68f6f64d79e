# Run after the page links (cmake -P, -DSCRIPT=bowlful.js -DDATA=bowlful.data): emscripten's
# file packager names the page's data with a random id on every link, so every relink would
# make a new script and players would fetch the whole build again. The id becomes one made from
# the data's own contents: the same data, the same script.
file(READ "${SCRIPT}" script)
file(SHA256 "${DATA}" hash)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*" "\\1-\\2-\\3-\\4-\\5" id "${hash}")
string(REGEX REPLACE "\"package_uuid\": *\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" fixed "${script}")
if(NOT fixed MATCHES "\"package_uuid\":\"${id}\"")
  message(FATAL_ERROR "web_package_id: no package id found in ${SCRIPT}")
endif()
if(NOT fixed STREQUAL script)
  file(WRITE "${SCRIPT}" "${fixed}")
endif()
