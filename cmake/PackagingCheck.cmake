# Run by CPack on the staged tree before it is packed: a package is made only
# from a distribution build, and never carries a key file or the web root in
# the clear.
if(NOT CPACK_QUIBRA_DISTRIBUTION)
  message(FATAL_ERROR "the package is made from a distribution build (-DQUIBRA_DISTRIBUTION=ON)")
endif()
if(NOT CPACK_QUIBRA_SEAL)
  message(FATAL_ERROR "the package carries the sealed app.pak only (-DQUIBRA_SEAL=ON)")
endif()
file(GLOB_RECURSE _files LIST_DIRECTORIES true RELATIVE ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
foreach(f ${_files})
  if(f MATCHES "(^|/)share/quibra/app(/|$)" OR f MATCHES "\\.key$" OR f MATCHES "(^|/)private(/|$)"
     OR f MATCHES "(^|/)quibra-pack$")
    message(FATAL_ERROR "not for the package: ${f}")
  endif()
endforeach()
