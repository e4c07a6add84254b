target_sources(quibra_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/richiesta.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lavoratori.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_server.cpp)
