# The compiler flags of the project's own code, as one interface library that
# each of our targets links: warnings on, and Debian's hardening flags (fortify,
# stack protector, PIE, relro and bindnow) for what is built to be run or
# packaged. Third-party code (GoogleTest) gets neither. Sanitizers, which
# must see every piece of a program, stay global.
add_library(quarn2dif_flags INTERFACE)
target_compile_options(quarn2dif_flags INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
                                                 -Wold-style-cast)
# Off for a user's own build, whose newer compiler may know newer warnings;
# on in every build of make test, make sanitize, make tsan, make lint and the
# Windows build, so that CI lets none through.
option(QUARN2DIF_WERROR "Treat the project's warnings as errors" OFF)
if(QUARN2DIF_WERROR)
  target_compile_options(quarn2dif_flags INTERFACE -Werror)
endif()

option(QUARN2DIF_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(QUARN2DIF_HARDENING AND DPKG_BUILDFLAGS AND NOT QUARN2DIF_FUZZ AND NOT QUARN2DIF_SANITIZE AND NOT QUARN2DIF_TSAN
   AND NOT WIN32)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE deb_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(deb_${kind} UNIX_COMMAND "${deb_${kind}}")
  endforeach()
  target_compile_options(quarn2dif_flags INTERFACE ${deb_CPPFLAGS} ${deb_CXXFLAGS})
  target_link_options(quarn2dif_flags INTERFACE ${deb_LDFLAGS})
endif()

if(QUARN2DIF_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(QUARN2DIF_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
elseif(QUARN2DIF_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Two builds of one commit give the same bytes wherever they are made: the
# folders' paths stay out of the debug notes that a Linux program's build-id
# is made from, and a Windows program carries no time of linking.
if(NOT (QUARN2DIF_FUZZ OR QUARN2DIF_SANITIZE OR QUARN2DIF_TSAN))
  target_compile_options(quarn2dif_flags INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                                                   -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  if(WIN32)
    target_link_options(quarn2dif_flags INTERFACE -Wl,--no-insert-timestamp)
  endif()
endif()
