# SPDX-License-Identifier: GPL-2.0-or-later
# Debian's hardening flags, as dpkg-buildflags gives them (stack protector,
# _FORTIFY_SOURCE, read-only relocations bound at start), in the release
# builds and so in the package made from one. All of Debian's hardening
# features are asked for unless the packager's DEB_BUILD_MAINT_OPTIONS says
# otherwise. Debug builds stay without: fortified functions need the
# optimiser, and the sanitizers check more.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(hardening_default ON)
else()
  set(hardening_default OFF)
endif()
option(BRK2LNCH_HARDEN "Build with Debian's hardening flags from dpkg-buildflags" ${hardening_default})

# Fortified functions check some accesses themselves, and AddressSanitizer
# (under libFuzzer too) then misses the faults they let through: those
# builds have _FORTIFY_SOURCE off, whatever the compiler's own default.
if(BRK2LNCH_SANITIZE OR BRK2LNCH_FUZZ)
  set(fortify_off ON)
  add_compile_options(-U_FORTIFY_SOURCE)
else()
  set(fortify_off OFF)
endif()

if(BRK2LNCH_HARDEN)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  else()
    set(maint_options hardening=+all)
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${maint_options} ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(fortify_off)
      list(FILTER flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
    endif()
    if(kind STREQUAL LDFLAGS)
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
