# The dates a build writes, the same on every build of one commit.
#
# The release's date is the one CHANGELOG.md gives its version, in a heading
# "## [1.0.0] - 2026-12-15"; "## [Unreleased]" is the only other heading it
# may hold. The metainfo's releases, the manual pages' month, the Debian
# changelog's line and the Windows read-me take it from there. Sets
# ONDAVEL_RELEASE_DATE (2026-12-15), ONDAVEL_RELEASE_MONTH (December 2026),
# ONDAVEL_RELEASE_CHANGELOG_DATE (Tue, 15 Dec 2026 12:00:00 +0000) and
# ONDAVEL_METAINFO_RELEASES (a <release> line for every version there).
#
# The files' own dates (in the packages and zips) are the last commit's,
# ONDAVEL_SOURCE_DATE_EPOCH, in order: SOURCE_DATE_EPOCH from the environment
# (make dist sets it); the date `git archive` writes into cmake/source-date
# (a source archive has no history); the last commit's date from git.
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

set(ONDAVEL_SOURCE_DATE_EPOCH ${epoch})

set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} headings REGEX "^## ")
set(ONDAVEL_METAINFO_RELEASES "")
set(day "")
foreach(heading IN LISTS headings)
  if(heading MATCHES "^## \\[([0-9]+(\\.[0-9]+)*)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
    set(version ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_3})
    string(APPEND ONDAVEL_METAINFO_RELEASES
           "    <release version=\"${version}\" date=\"${date}\"/>\n")
    if(version STREQUAL PROJECT_VERSION)
      set(day ${date})
    endif()
  elseif(NOT heading STREQUAL "## [Unreleased]")
    message(FATAL_ERROR "CHANGELOG.md: the heading \"${heading}\" is neither "
                        "\"## [VERSION] - YYYY-MM-DD\" nor \"## [Unreleased]\"")
  endif()
endforeach()
if(day STREQUAL "")
  message(FATAL_ERROR "CHANGELOG.md dates no version ${PROJECT_VERSION}: add a heading "
                      "\"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for it")
endif()
string(STRIP "${ONDAVEL_METAINFO_RELEASES}" ONDAVEL_METAINFO_RELEASES)

# Noon UTC of that day, in seconds since 1970 (days from the civil date:
# March-based years, so that a leap day ends its year).
string(REGEX MATCH "^0*([0-9]+)-0*([0-9]+)-0*([0-9]+)$" unused ${day})
set(y ${CMAKE_MATCH_1})
set(m ${CMAKE_MATCH_2})
set(d ${CMAKE_MATCH_3})
if(m LESS_EQUAL 2)
  math(EXPR y "${y} - 1")
  math(EXPR m "${m} + 9")
else()
  math(EXPR m "${m} - 3")
endif()
math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
math(EXPR release_epoch "${days} * 86400 + 43200")

# string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH when it is set.
set(saved "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${release_epoch})
string(TIMESTAMP ONDAVEL_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ONDAVEL_RELEASE_MONTH "%B %Y" UTC)
string(TIMESTAMP ONDAVEL_RELEASE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved}")
unset(saved)
unset(epoch)
unset(release_epoch)
unset(changelog)
unset(headings)
unset(heading)
unset(version)
unset(date)
unset(day)
unset(days)
unset(unused)
unset(y)
unset(m)
unset(d)
