# Helpers of the web-view benchmark (bench/webview/run.sh): the bare WebKitGTK
# window that the app's launch is compared with, and the host's own share of
# the bridge commands without a web view.
if(NOT QUIBRA_BUILD_SHELL)
  return()
endif()
pkg_check_modules(BARE_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
add_executable(bare-webview ${CMAKE_CURRENT_SOURCE_DIR}/webview/bare-webview.c)
target_link_libraries(bare-webview PRIVATE PkgConfig::BARE_WEBKIT)

add_executable(bridge-host-work ${CMAKE_CURRENT_SOURCE_DIR}/webview/host-work.cpp)
target_link_libraries(bridge-host-work PRIVATE quibra_core)
target_include_directories(bridge-host-work PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
