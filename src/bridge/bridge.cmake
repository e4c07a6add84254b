target_sources(quibra_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/messaggio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/risposta.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/salva.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archivio_comandi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preferenze.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selftest_comandi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archivio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nomi_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unicode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identificatore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sistema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_ordinato.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copione_input.cpp
)
