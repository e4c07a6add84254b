# Assembles the web root: the app's own files plus PDFium, the engine the
# page loads. Run with cmake -P and -DSRC=, -DMODULES=, -DOUT=.
# Built in a fresh folder and then swapped in, so no stale file survives.

foreach(_var SRC MODULES OUT NODE WARMUP)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "assemble.cmake: ${_var} is not set")
  endif()
endforeach()

set(_tmp "${OUT}.new")
file(REMOVE_RECURSE "${_tmp}")
file(MAKE_DIRECTORY "${_tmp}")

# The app itself; editor and system leftovers stay out.
file(COPY "${SRC}/" DESTINATION "${_tmp}"
  PATTERN ".*" EXCLUDE
  PATTERN "*~" EXCLUDE)

set(_pdfium "${MODULES}/@embedpdf/pdfium")
foreach(_need "${_pdfium}/dist/index.browser.js" "${_pdfium}/dist/pdfium.wasm")
  if(NOT EXISTS "${_need}")
    message(FATAL_ERROR "assemble.cmake: ${_need} is missing; did npm ci run?")
  endif()
endforeach()

# Copies a script without its source-map comment: the maps are not shipped.
function(copy_script from to)
  file(READ "${from}" _text)
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" _text "${_text}")
  file(WRITE "${to}" "${_text}")
endfunction()

# PDFium in WebAssembly (the browser build of its loader) and its licences:
# the package's own and PDFium's with its third-party parts.
file(MAKE_DIRECTORY "${_tmp}/vendor/pdfium")
copy_script("${_pdfium}/dist/index.browser.js" "${_tmp}/vendor/pdfium/pdfium.js")
file(COPY_FILE "${_pdfium}/dist/pdfium.wasm" "${_tmp}/vendor/pdfium/pdfium.wasm")
file(COPY_FILE "${_pdfium}/LICENSE" "${_tmp}/vendor/pdfium/LICENSE.txt")
file(COPY_FILE "${_pdfium}/LICENSE.pdfium" "${_tmp}/vendor/pdfium/LICENSE-pdfium.txt")

# fflate writes the ZIP that holds several pages exported as images, and
# inflates for the engine's byte copy: its browser build as a module, and
# its licence.
set(_fflate "${MODULES}/fflate")
if(NOT EXISTS "${_fflate}/esm/browser.js")
  message(FATAL_ERROR "assemble.cmake: ${_fflate}/esm/browser.js is missing; did npm ci run?")
endif()
file(MAKE_DIRECTORY "${_tmp}/vendor/fflate")
copy_script("${_fflate}/esm/browser.js" "${_tmp}/vendor/fflate/fflate.js")
file(COPY_FILE "${_fflate}/LICENSE" "${_tmp}/vendor/fflate/LICENSE.txt")

# The engine's warm-up document, made once here rather than at every launch.
execute_process(COMMAND "${NODE}" "${WARMUP}/write.mjs" "${_tmp}/warmup.pdf" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "assemble.cmake: writing the warm-up document failed (${_rc})")
endif()

file(REMOVE_RECURSE "${OUT}")
file(RENAME "${_tmp}" "${OUT}")
# index.html is the build's output file; file(COPY) kept its source time.
file(TOUCH "${OUT}/index.html")
