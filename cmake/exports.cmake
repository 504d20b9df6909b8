# zarvo_read_exports(<var>): the export names of src/tr1/exports.def, in its order, into <var>; the
# calling directory is reconfigured when the file changes. The one place that parses the export list.
function(zarvo_read_exports var)
  set(def ${PROJECT_SOURCE_DIR}/src/tr1/exports.def)
  file(STRINGS ${def} lines REGEX "^ZARVO_EXPORT\\(")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^ZARVO_EXPORT\\(([a-z0-9_]+),.*" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  set(${var} ${names} PARENT_SCOPE)
endfunction()
