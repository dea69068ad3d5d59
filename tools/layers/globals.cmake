cmake_minimum_required(VERSION 3.25)
# Fails when a library holds writable data that is not on the list of what is still there:
# - process-wide variables and hooks (external data symbols), by name;
# - file-local state (file-scope statics, statics inside functions), by file and name, in the
#   list's "[file-local]" section.
# Objects are handed what they need when they are made; each conversion takes its names off the
# list. A name listed but no longer defined only gets a notice.
# Run: cmake -DNM=<nm> -DLIBS=<lib|lib|...> [-DALLOWED=<list file>] -P globals.cmake
string(REPLACE "|" ";" LIBS "${LIBS}")

# A static's name without what changes with unrelated edits: anonymous namespaces, parameter
# lists and const of the function it is in, ABI tags.
function(plain_name out name)
  string(REPLACE "(anonymous namespace)::" "" name "${name}")
  string(REGEX REPLACE "\\[abi:[a-z0-9]+\\]" "" name "${name}")
  foreach(round RANGE 8)
    string(REGEX REPLACE "\\([^()]*\\)" "<args>" next "${name}")
    if(next STREQUAL name)
      break()
    endif()
    set(name "${next}")
  endforeach()
  string(REPLACE "<args>" "()" name "${name}")
  string(REPLACE "() const::" "()::" name "${name}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

set(lines "")
if(ALLOWED)
  file(STRINGS ${ALLOWED} lines)
endif()
set(allowed "")
set(allowed_local "")
set(section global)
foreach(line IN LISTS lines)
  # A comment starts a line or follows a blank; '#' inside a name (a lambda's) stays.
  string(REGEX REPLACE "(^|[ \t])#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "[file-local]")
    set(section local)
  elseif(line AND section STREQUAL "global")
    list(APPEND allowed "${line}")
  elseif(line)
    # "<file> <name>"
    string(REGEX REPLACE "^([^ \t]+)[ \t]+" "\\1 " line "${line}")
    list(APPEND allowed_local "${line}")
  endif()
endforeach()

# One nm run over every library; only the lines of writable data and the object headers are read.
string(RANDOM LENGTH 12 tag)
set(symbols "${CMAKE_CURRENT_BINARY_DIR}/globals-${tag}.sym")
execute_process(COMMAND ${NM} -C --defined-only -f sysv ${LIBS} OUTPUT_FILE ${symbols} RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${symbols})
  message(FATAL_ERROR "${NM} could not read the libraries: ${err}")
endif()
file(STRINGS ${symbols} out REGEX "^Symbols from |\\| +[BDVubd] +\\|")
file(REMOVE ${symbols})

set(found "")
set(found_local "")
set(faults "")
set(object "")
set(libname "")
foreach(line IN LISTS out)
  if(line MATCHES "^Symbols from (.+):$")
    # "lib.a[file.cpp.o]" for a library's member, a path for an object file.
    set(from "${CMAKE_MATCH_1}")
    if(from MATCHES "^(.*)\\[(.+)\\]$")
      get_filename_component(libname "${CMAKE_MATCH_1}" NAME)
      set(object "${CMAKE_MATCH_2}")
    else()
      get_filename_component(object "${from}" NAME)
      set(libname "${object}")
    endif()
    string(REGEX REPLACE "\\.o(bj)?$" "" object "${object}")
    continue()
  endif()
  # name|value|class|type|size|line|section
  if(NOT line MATCHES "^(.*[^ ]) *\\|[0-9a-f]*\\| +([BDVubd]) +\\|[^|]*\\|[^|]*\\|[^|]*\\|(.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(class "${CMAKE_MATCH_2}")
  set(section "${CMAKE_MATCH_3}")
  # What the compiler and Qt's meta-object system make.
  if(name MATCHES "^std::|staticMetaObject|^vtable for |^construction vtable for |^VTT for |^typeinfo |^guard variable |^DW\\.ref\\.|^QtPrivate::|^QMetaTypeId2?<|qt_meta_|^qt_incomplete_metaTypeArray<|^qt_version_tag|^__|^_GLOBAL__")
    continue()
  endif()
  plain_name(name "${name}")
  if(class MATCHES "[BDVu]")
    # Writable data visible outside its file: B (zero-initialised), D (initialised), V (weak),
    # u (one per process: inline variables and statics of inline functions).
    list(APPEND found "${name}")
    if(NOT name IN_LIST allowed)
      list(APPEND faults "process-wide variable or hook: ${name} (${libname})")
    endif()
  elseif(NOT section MATCHES "^\\.data\\.rel\\.ro")
    # File-local writable data; a constant that holds addresses lands in .data.rel.ro, written
    # once by the loader and read-only after.
    set(key "${object} ${name}")
    list(APPEND found_local "${key}")
    if(NOT key IN_LIST allowed_local)
      list(APPEND faults "file-local mutable state: ${key} (${libname})")
    endif()
  endif()
endforeach()

foreach(name IN LISTS allowed)
  if(NOT name IN_LIST found)
    message(STATUS "No longer defined, take it off the list: ${name}")
  endif()
endforeach()
foreach(key IN LISTS allowed_local)
  if(NOT key IN_LIST found_local)
    message(STATUS "No longer defined, take it off the file-local list: ${key}")
  endif()
endforeach()
if(faults)
  list(REMOVE_DUPLICATES faults)
  list(SORT faults)
  foreach(f IN LISTS faults)
    message(STATUS "New ${f}")
  endforeach()
  message(FATAL_ERROR
    "Writable data that tools/layers/globals-allowed.txt does not list. Hand the object to whoever "
    "needs it when it is made, instead of a process-wide variable, a hook or a static. A constant: "
    "make it constexpr, or const all the way down (a table of pointers: const pointers). A constant "
    "or a cache of fixed inputs built at first use that has to stay: list it in the group that "
    "gives its reason, as printed above without the library in parentheses (file-local state as "
    "\"<file> <name>\" below [file-local]).")
endif()
message(STATUS "Writable data: none but the listed")
