# One static library per source folder. Each library sees only its own
# headers and those of the layers it links: its include root holds a single
# link named after the folder, so "server/..." is simply not found from the
# package layer, and an upward include fails to build.
function(quibra_layer name)
  set(_root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${_root})
  if(NOT EXISTS ${_root}/${name})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${_root}/${name} SYMBOLIC)
  endif()
  add_library(quibra_${name} STATIC ${ARGN})
  target_include_directories(quibra_${name} PUBLIC ${_root})
endfunction()
