# Every build is hardened as Debian hardens its packages (dpkg-buildflags with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all): the programs decode pictures that
# anyone on the LAN may send them.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# A sanitizer intercepts the C library's buffer calls itself, and misses the
# checked variants that fortify puts in their place: its builds turn this off.
option(TAMBLIN_FORTIFY "Build with _FORTIFY_SOURCE=2" ON)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES C CXX)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Stack-clash and control-flow protection exist only on some architectures.
foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "TAMBLIN_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()
# Our objects carry the control-flow marks, but the linker keeps a mark only
# when every input has it, and Debian 12's C start-up files have none. Those
# files only make ordinary calls and returns, which a shadow stack allows, and
# Linux enforces no indirect-branch tracking in user space, so the programs
# say what their own code is compiled for.
if(TAMBLIN_HAS_fcf_protection)
  add_link_options(LINKER:-z,ibt LINKER:-z,shstk)
endif()

if(TAMBLIN_FORTIFY)
  # Fortify works only with the optimiser on; without it glibc warns at every file.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
