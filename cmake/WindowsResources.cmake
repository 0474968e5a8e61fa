# Windows programs carry an icon and version information, so Explorer shows them properly. The
# icons are made at build time with ImageMagick from the game's own pictures.
enable_language(RC)
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
set(QUORVANE_PUBLISHER "The Quorvane developers")

# windows_resources(<target> <description> <picture> <ImageMagick operations...>): the operations
# turn the picture into a square one, which becomes the icon at every size Explorer asks for.
function(windows_resources target description picture)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${IMAGEMAGICK_CONVERT} ${picture} ${ARGN} -define icon:auto-resize=256,128,64,48,32,24,16 ${icon}
    DEPENDS ${picture}
    COMMENT "Making ${target}.ico"
    VERBATIM)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon})
  target_sources(${target} PRIVATE ${rc} ${icon})
endfunction()
