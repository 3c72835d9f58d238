# Workbook templates. Each folder under resources/templates holds the unzipped parts of one template,
# [Content_Types].xml at the folder's root, so that templates are edited and reviewed as text. At
# build time every folder is zipped into <folder name>.xltx beside the program.
function(mir_templates source_dir output_dir)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS "${source_dir}/*")
  set(outputs)
  foreach(entry IN LISTS entries)
    if(NOT IS_DIRECTORY "${entry}")
      continue()
    endif()
    get_filename_component(name "${entry}" NAME)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${entry}" CONFIGURE_DEPENDS "${entry}/*")
    # Editor and version-control leftovers are no parts of a package (".rels" files are).
    list(FILTER files EXCLUDE REGEX "(^|/)(\\.gitkeep|\\.gitignore|\\.DS_Store|Thumbs\\.db)$|~$|\\.sw[a-p]$")
    list(SORT files)
    if(NOT files)
      continue()
    endif()
    if(NOT "[Content_Types].xml" IN_LIST files)
      message(FATAL_ERROR "Template folder ${entry} has no [Content_Types].xml at its root")
    endif()
    set(deps)
    foreach(file IN LISTS files)
      list(APPEND deps "${entry}/${file}")
    endforeach()
    set(out "${output_dir}/${name}.xltx")
    # Files are named one by one (never a folder), so the archive holds no folder entries and its
    # names are the part names themselves.
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
      COMMAND ${CMAKE_COMMAND} -E remove -f "${out}"
      COMMAND ${CMAKE_COMMAND} -E tar cf "${out}" --format=zip -- ${files}
      WORKING_DIRECTORY "${entry}"
      DEPENDS ${deps}
      COMMENT "Packing template ${name}.xltx"
      VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(templates ALL DEPENDS ${outputs})
  set(MIR_TEMPLATE_FILES ${outputs} PARENT_SCOPE)
endfunction()

mir_templates("${PROJECT_SOURCE_DIR}/resources/templates" "${PROJECT_BINARY_DIR}/src")
