# SOURCE_DATE_EPOCH, the one time every package carries: as given, else the
# time of the commit built, else (a tree without its history) that of the
# changelog's latest entry. Read when packing, so a new commit needs no new
# configuration. Reading a time from a checkout another user owns is safe.
set(source_date "$ENV{SOURCE_DATE_EPOCH}")
if(source_date STREQUAL "")
  execute_process(COMMAND git -c safe.directory=* -C "${CMAKE_CURRENT_LIST_DIR}/.." log -1 --format=%ct
                  OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    execute_process(COMMAND dpkg-parsechangelog -l "${CMAKE_CURRENT_LIST_DIR}/../packaging/changelog" -STimestamp
                    OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${source_date}")
endif()
