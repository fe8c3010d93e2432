# cmake -DSTAGE=dir -DOUT_ZIP=file -DOUT_SETUP=file -DOUT_SUMS=file -DSTRIP=strip -DZIP=zip -DMAKENSIS=makensis
#       -DPROGRAMS="a.exe;b.exe" -DTEXTS="README.txt;LICENSE.txt" -DNSI=file -DVERSION=x.y -DICON=file
#       -DFINISH_BITMAP=file
#       -P pack_windows.cmake
# The zip and the installer of the stripped programs, the same bytes from
# every build of one commit: each file's time is SOURCE_DATE_EPOCH, its mode
# fixed, the zip's order fixed and its times written as UTC.
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)

file(REMOVE_RECURSE ${STAGE} ${OUT_ZIP} ${OUT_SETUP} ${OUT_SUMS})
file(MAKE_DIRECTORY ${STAGE})
set(names)
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} -o ${STAGE}/${name} ${program} COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                          WORLD_READ WORLD_EXECUTE)
  list(APPEND names ${name})
endforeach()
foreach(text IN LISTS TEXTS)
  get_filename_component(name ${text} NAME)
  file(COPY_FILE ${text} ${STAGE}/${name})
  file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND names ${name})
endforeach()
list(SORT names)
file(CHMOD ${STAGE} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(staged ${names})
list(TRANSFORM staged PREPEND ${STAGE}/)
execute_process(COMMAND touch --no-dereference -d @$ENV{SOURCE_DATE_EPOCH} ${STAGE} ${staged} COMMAND_ERROR_IS_FATAL ANY)

# The finish page's picture is a file the installer extracts, with its time:
# a copy stamped like the rest, outside the programs' folder.
get_filename_component(above ${STAGE} DIRECTORY)
file(COPY_FILE ${FINISH_BITMAP} ${above}/finish.bmp)
execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} ${above}/finish.bmp COMMAND_ERROR_IS_FATAL ANY)

get_filename_component(top ${STAGE} NAME)
list(TRANSFORM names PREPEND ${top}/)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -q -X ${OUT_ZIP} ${top}/ ${names}
                WORKING_DIRECTORY ${above} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DSOURCE=${STAGE} -DICON=${ICON} -DOUTFILE=${OUT_SETUP}
                        -DFINISH=${above}/finish.bmp ${NSI}
                COMMAND_ERROR_IS_FATAL ANY)

# Nothing is signed: the downloads' SHA-256 sums are published beside them,
# as sha256sum prints them ("HASH  NAME"), which "sha256sum -c" and
# PowerShell's Get-FileHash check.
set(lines "")
foreach(download ${OUT_ZIP} ${OUT_SETUP})
  file(SHA256 ${download} hash)
  get_filename_component(name ${download} NAME)
  string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE ${OUT_SUMS} "${lines}")
