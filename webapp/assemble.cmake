# Assembles the web root: the app's own files plus the parts of pdf-lib and
# pdf.js that the page loads. Run with cmake -P and -DSRC=, -DMODULES=, -DOUT=.
# Built in a fresh folder and then swapped in, so no stale file survives.

foreach(_var SRC MODULES OUT)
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

set(_pdflib "${MODULES}/pdf-lib")
set(_pdfjs "${MODULES}/pdfjs-dist")
foreach(_need "${_pdflib}/dist/pdf-lib.esm.min.js" "${_pdfjs}/legacy/build/pdf.min.mjs"
              "${_pdfjs}/legacy/build/pdf.worker.min.mjs")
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

file(MAKE_DIRECTORY "${_tmp}/vendor/pdfjs")
copy_script("${_pdflib}/dist/pdf-lib.esm.min.js" "${_tmp}/vendor/pdf-lib.esm.min.js")
file(COPY_FILE "${_pdflib}/LICENSE.md" "${_tmp}/vendor/LICENSE-pdf-lib.txt")

# The legacy build carries its own polyfills, so it does not depend on how
# recent the web view's engine is.
copy_script("${_pdfjs}/legacy/build/pdf.min.mjs" "${_tmp}/vendor/pdfjs/pdf.min.mjs")
copy_script("${_pdfjs}/legacy/build/pdf.worker.min.mjs" "${_tmp}/vendor/pdfjs/pdf.worker.min.mjs")
file(COPY_FILE "${_pdfjs}/LICENSE" "${_tmp}/vendor/pdfjs/LICENSE.txt")
# Character maps and the standard fonts for PDFs that do not embed theirs;
# WebAssembly decoders for JPEG 2000, JBIG2 and colour profiles.
foreach(_dir cmaps standard_fonts wasm iccs)
  if(EXISTS "${_pdfjs}/${_dir}")
    file(COPY "${_pdfjs}/${_dir}" DESTINATION "${_tmp}/vendor/pdfjs" PATTERN ".*" EXCLUDE)
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT}")
file(RENAME "${_tmp}" "${OUT}")
# index.html is the build's output file; file(COPY) kept its source time.
file(TOUCH "${OUT}/index.html")
