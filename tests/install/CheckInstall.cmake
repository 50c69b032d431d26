# Installs the build into a DESTDIR with the package's prefix and compares what
# lands there with installed-files.txt; the programs must be hardened.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
file(STRINGS ${EXPECTED} expected)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed "${installed}")
  message(FATAL_ERROR "installed files differ from ${EXPECTED}:\n  ${installed}")
endif()

# The sanitizer builds leave out fortify (cmake/Hardening.cmake).
set(marks "Type: +DYN" "GNU_RELRO" "BIND_NOW" "__stack_chk_fail")
if(FORTIFY)
  list(APPEND marks "__[a-z]+_chk@")
endif()
foreach(program IN ITEMS tamblin tamblin1024)
  execute_process(COMMAND ${READELF} --wide --file-header --dynamic --program-headers --dyn-syms
                          ${STAGE}/usr/bin/${program} OUTPUT_VARIABLE elf)
  foreach(mark IN LISTS marks)
    if(NOT elf MATCHES "${mark}")
      message(FATAL_ERROR "${program} is not hardened: no ${mark} in its ELF headers and symbols")
    endif()
  endforeach()
endforeach()
