# The release's date, from the last commit rather than the build's clock, so
# that every build of one commit writes the same dates: the metainfo's
# release date, the manual pages' month and the Debian changelog's line.
#
# In order: SOURCE_DATE_EPOCH from the environment (make dist sets it); the
# date `git archive` writes into cmake/source-date (a source archive has no
# history); the last commit's date from git. Sets ONDAVEL_SOURCE_DATE_EPOCH,
# ONDAVEL_RELEASE_DATE (2026-12-15), ONDAVEL_RELEASE_MONTH (December 2026)
# and ONDAVEL_RELEASE_CHANGELOG_DATE (Tue, 15 Dec 2026 12:00:00 +0000).
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/source-date epoch LIMIT_COUNT 1)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    # A new commit configures again, for its date.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND EXISTS "${git_dir}/logs/HEAD")
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                   ${git_dir}/logs/HEAD)
    endif()
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No release date: set SOURCE_DATE_EPOCH, or build from a git checkout "
                      "or a source archive made by git archive")
endif()

# string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH when it is set.
set(saved "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(ONDAVEL_SOURCE_DATE_EPOCH ${epoch})
string(TIMESTAMP ONDAVEL_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ONDAVEL_RELEASE_MONTH "%B %Y" UTC)
string(TIMESTAMP ONDAVEL_RELEASE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved}")
unset(saved)
unset(epoch)
