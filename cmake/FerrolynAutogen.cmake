# moc must rerun when a target's globbed file list changes: a header with
# Q_OBJECT that arrives in an existing build tree (a merge, a new file) is
# otherwise missed. Removing autogen's stamp makes the next build run it again.
function(ferrolyn_autogen_follows_sources target)
  set(sources ${ARGN})
  string(REPLACE ";" "\n" list_text "${sources}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL list_text)
    file(WRITE ${list_file} "${list_text}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
