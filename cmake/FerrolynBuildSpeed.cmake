# What keeps the build cheap per line of code:
#   - a precompiled header of outside headers (Qt, QCoro, nlohmann, std) for
#     the app, the dev backend and the benchmarks, and one shared by all tests;
#   - unity batches for the app and the dev backend's seed and server;
#   - line tables instead of full debug information in sanitizer builds;
#   - lld as the linker where it is installed (the newest of 14 to 16);
#   - the test programs' own sources under ASan only (the app, the dev backend
#     and the test support library they call stay under ASan and UBSan).
# Each can be switched off on the cmake command line.

# Set when this tree was configured before (see the batch size below).
if(DEFINED CACHE{FERROLYN_UNITY})
  set(_ferrolyn_configured_before ON)
endif()

option(FERROLYN_PCH "Precompile the outside headers every unit includes" ON)
option(FERROLYN_UNITY "Compile the app's sources in unity batches" ON)
# Files per unity batch (a batch holds sibling folders only, see
# ferrolyn_unity). File-local names (anonymous namespace, static) must be
# unique among sibling folders: a batch is one translation unit. Each batch
# fewer is the shared templates instantiated and compiled once less: the
# app's 65 batches of 16 became 42 of 32, a tenth less with gcc -O2 -g1 and
# an eighth less with clang and the sanitizers (16 against 8 had saved a
# fifth for folders of more than 8).
set(FERROLYN_UNITY_BATCH_SIZE 32 CACHE STRING "Source files per unity batch")
# A tree configured at an older default (8 or 16) moves to 32 once, so that
# no tree quietly keeps batches in which CI's clashes do not show.
if(NOT DEFINED CACHE{FERROLYN_UNITY_BATCH_SIZE_SEEN_32})
  if(_ferrolyn_configured_before AND FERROLYN_UNITY_BATCH_SIZE MATCHES "^(8|16)$")
    set_property(CACHE FERROLYN_UNITY_BATCH_SIZE PROPERTY VALUE 32)
  endif()
  set(FERROLYN_UNITY_BATCH_SIZE_SEEN_32 ON CACHE INTERNAL "The batch size default is 32")
endif()

# full: -g, everything a debugger shows.
# lines: -g1, function names and file:line only: enough for sanitizer reports,
# backtraces and crash reports, at a third less compile time with -O2 (the
# default).
set(_ferrolyn_debug_info_default lines)
set(FERROLYN_DEBUG_INFO ${_ferrolyn_debug_info_default} CACHE STRING "Debug information: full or lines")
set_property(CACHE FERROLYN_DEBUG_INFO PROPERTY STRINGS full lines)
if(FERROLYN_DEBUG_INFO STREQUAL "lines")
  foreach(config DEBUG RELWITHDEBINFO)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_${config} "${CMAKE_C_FLAGS_${config}}")
  endforeach()
elseif(NOT FERROLYN_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "FERROLYN_DEBUG_INFO must be full or lines, not ${FERROLYN_DEBUG_INFO}")
endif()

option(FERROLYN_LLD "Link with lld when it is installed" ON)
if(FERROLYN_LLD)
  include(CheckLinkerFlag)
  # lld 14, Debian's default, packs relative relocations without the
  # GLIBC_ABI_DT_RELR need that glibc then insists on; a newer lld installed
  # beside it is put first in the driver's search path for `ld.lld`.
  find_program(FERROLYN_LD_LLD_NEWER NAMES ld.lld-16 ld.lld-15)
  if(FERROLYN_LD_LLD_NEWER)
    set(_ferrolyn_lld_dir ${CMAKE_BINARY_DIR}/linker)
    file(MAKE_DIRECTORY ${_ferrolyn_lld_dir})
    file(CREATE_LINK ${FERROLYN_LD_LLD_NEWER} ${_ferrolyn_lld_dir}/ld.lld SYMBOLIC)
    set(CMAKE_REQUIRED_LINK_OPTIONS -B${_ferrolyn_lld_dir})
  endif()
  check_linker_flag(CXX -fuse-ld=lld FERROLYN_HAVE_LLD)
  if(FERROLYN_HAVE_LLD)
    if(FERROLYN_LD_LLD_NEWER)
      add_link_options(-B${_ferrolyn_lld_dir})
    endif()
    add_link_options(-fuse-ld=lld)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${CMAKE_REQUIRED_LINK_OPTIONS} -fuse-ld=lld)
    if(FERROLYN_LD_LLD_NEWER)
      check_linker_flag(CXX -Wl,-z,pack-relative-relocs FERROLYN_HAVE_RELR)
    endif()
  endif()
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

set(FERROLYN_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# The app's precompiled header on `target`; `donor` (optional) is a target
# with the same compile flags whose header is reused instead of compiling
# another. The app itself is no donor: its private flags (-pthread) differ.
function(ferrolyn_app_pch target)
  if(NOT FERROLYN_PCH)
    return()
  endif()
  if(ARGC GREATER 1)
    target_precompile_headers(${target} REUSE_FROM ${ARGV1})
  else()
    target_precompile_headers(${target} PRIVATE ${FERROLYN_PCH_DIR}/app_pch.h)
  endif()
endfunction()

# Unity batches for `target`, folder by folder in path order: sibling
# folders (those directly inside one folder) are packed together into batches
# of up to FERROLYN_UNITY_BATCH_SIZE files; a folder starts a new batch where
# it would not fit in the current one, and one larger than a batch is split.
# A batch never mixes folders of different parents, so a new file changes
# only batches of its own folder and its siblings (the others stay in the
# compiler cache), and file-local names need only be unique among sibling
# folders. Top-level folders each keep their own files with their children's.
# `ferrolyn_unity(target BATCH_SIZE n)` sets another batch size for `target`.
function(ferrolyn_unity target)
  if(NOT FERROLYN_UNITY)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "BATCH_SIZE" "")
  set(_batch_size ${FERROLYN_UNITY_BATCH_SIZE})
  if(_arg_BATCH_SIZE)
    set(_batch_size ${_arg_BATCH_SIZE})
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_base ${target} SOURCE_DIR)
  # "folder<TAB>file": sorted, a folder's files stay together and come before
  # those of its subfolders.
  set(_entries "")
  foreach(_src IN LISTS _sources)
    if(NOT _src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(_abs "${_src}" ABSOLUTE BASE_DIR "${_base}")
    get_filename_component(_folder "${_abs}" DIRECTORY)
    file(RELATIVE_PATH _rel "${_base}" "${_folder}")
    string(MAKE_C_IDENTIFIER "f_${_rel}" _fkey)
    if(NOT DEFINED _size_${_fkey})
      set(_size_${_fkey} 0)
    endif()
    math(EXPR _size_${_fkey} "${_size_${_fkey}} + 1")
    list(APPEND _entries "${_rel}\t${_src}")
  endforeach()
  list(SORT _entries)
  set(_area "<none>")
  set(_folder "<none>")
  set(_filled 0)
  foreach(_entry IN LISTS _entries)
    string(FIND "${_entry}" "\t" _tab)
    string(SUBSTRING "${_entry}" 0 ${_tab} _rel)
    math(EXPR _start "${_tab} + 1")
    string(SUBSTRING "${_entry}" ${_start} -1 _src)
    # The parent of a nested folder; a top-level folder is its own.
    set(_entry_area "${_rel}")
    if(_rel MATCHES "/")
      get_filename_component(_entry_area "${_rel}" DIRECTORY)
    endif()
    string(MAKE_C_IDENTIFIER "f_${_rel}" _fkey)
    if(NOT _entry_area STREQUAL _area)
      # Subfolders come between a folder's siblings, so a parent is met again:
      # its numbering goes on.
      if(DEFINED _akey)
        math(EXPR _next_${_akey} "${_batch} + 1")
      endif()
      set(_area "${_entry_area}")
      string(MAKE_C_IDENTIFIER "u_${_area}" _akey)
      set(_batch 0)
      if(DEFINED _next_${_akey})
        set(_batch ${_next_${_akey}})
      endif()
      set(_filled 0)
    elseif(NOT _rel STREQUAL _folder)
      math(EXPR _after "${_filled} + ${_size_${_fkey}}")
      if(_filled GREATER 0 AND _after GREATER _batch_size)
        math(EXPR _batch "${_batch} + 1")
        set(_filled 0)
      endif()
    elseif(_filled GREATER_EQUAL _batch_size)
      math(EXPR _batch "${_batch} + 1")
      set(_filled 0)
    endif()
    set(_folder "${_rel}")
    math(EXPR _filled "${_filled} + 1")
    set_source_files_properties("${_src}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${_akey}_${_batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # gcc takes the batched .cpp files for headers and warns about every
  # coroutine frame that holds a file-local type.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A precompiled header that gcc rejects is silently parsed as text: say so.
if(FERROLYN_PCH)
  add_compile_options(-Winvalid-pch)
endif()

# UBSan's checks are a fifth of the compile time of a test program's own
# sources (69 -> 53 CPU-s over ten test files of every size). The code under test is the app and
# the dev backend, both compiled with UBSan; the test programs still link the
# UBSan runtime, so every check in that code fires as before. Only the test
# files' own statements (and inline code instantiated there) go unchecked.
option(FERROLYN_TEST_UBSAN "Also compile the test programs' own sources with UBSan" OFF)

# In the calling directory: drops UBSan from the compile flags of the targets
# defined after it (the link flags keep both runtimes).
function(ferrolyn_test_sources_asan_only)
  if(NOT FERROLYN_SANITIZE OR FERROLYN_TEST_UBSAN)
    return()
  endif()
  get_property(_options DIRECTORY PROPERTY COMPILE_OPTIONS)
  list(TRANSFORM _options REPLACE "^-fsanitize=address,undefined$" "-fsanitize=address")
  list(REMOVE_ITEM _options -fno-sanitize-recover=undefined -fno-sanitize=function)
  set_property(DIRECTORY PROPERTY COMPILE_OPTIONS ${_options})
endfunction()
