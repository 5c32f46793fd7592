# Assembles the folder the game runs from: ${VELL_GAME_DIR} with data/, maps/,
# pics/ and savegame/ beside vellrun.
#
# Every content/<part>/rules.cmake adds what its part contributes, with
#   vell_game_copy(<source file> <path inside the game folder>)
# for a file taken as it is, or a command producing files inside the game
# folder,
#   vell_game_command(OUTPUT <file>... COMMAND ... <add_custom_command's rest>)
# followed by
#   vell_game_output(<absolute path of the produced file>)
# and vell_game_pack_pictures(<source folder> <name>...) for pictures packed
# into texture containers.
# All of them, and vellrun and vellconf, are built by the target game_data
# (part of "all"), which makes the folder whole again whatever was removed
# from it since: every command makes the folders of its outputs itself.

set_property(GLOBAL PROPERTY VELL_GAME_FILES "")

function(vell_game_output path)
  set_property(GLOBAL APPEND PROPERTY VELL_GAME_FILES ${path})
endfunction()

# add_custom_command(OUTPUT <file>... COMMAND ...) that first makes the
# folders of its outputs.
function(vell_game_command)
  list(FIND ARGN COMMAND first_command)
  math(EXPR output_count "${first_command} - 1")
  list(SUBLIST ARGN 1 ${output_count} outs)
  list(SUBLIST ARGN ${first_command} -1 rest)
  set(dirs)
  foreach(out IN LISTS outs)
    get_filename_component(dir ${out} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  add_custom_command(OUTPUT ${outs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dirs}
    ${rest})
endfunction()

function(vell_game_copy src dest)
  set(out ${VELL_GAME_DIR}/${dest})
  vell_game_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${out}
    DEPENDS ${src} VERBATIM)
  vell_game_output(${out})
endfunction()

# Copies every file below a content folder into the game folder, keeping the
# relative paths.
function(vell_game_copy_tree srcdir destdir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${srcdir} ${srcdir}/*)
  foreach(f IN LISTS files)
    if(NOT f MATCHES "(^|/)(rules\\.cmake|README\\.md)$")
      vell_game_copy(${srcdir}/${f} ${destdir}/${f})
    endif()
  endforeach()
endfunction()

# Packs pictures into texture containers pics/other/<name>.dat with
# tools/mkdattex, each from <srcdir>/<name>.jpg (high quality) and
# <srcdir>/<name>-low.jpg (low quality).
function(vell_game_pack_pictures srcdir)
  foreach(name IN LISTS ARGN)
    set(hi ${srcdir}/${name}.jpg)
    set(lo ${srcdir}/${name}-low.jpg)
    set(out ${VELL_GAME_DIR}/pics/other/${name}.dat)
    vell_game_command(OUTPUT ${out}
      COMMAND mkdattex ${out} ${hi} ${lo}
      DEPENDS mkdattex ${hi} ${lo}
      COMMENT "Packing pics/other/${name}.dat"
      VERBATIM)
    vell_game_output(${out})
  endforeach()
endfunction()

file(GLOB content_rules CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*/rules.cmake)
foreach(r IN LISTS content_rules)
  include(${r})
endforeach()

# The programs, copied again whenever they are linked again or gone.
foreach(p vellrun vellconf)
  if(TARGET ${p})
    vell_game_command(OUTPUT ${VELL_GAME_DIR}/${p}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${p}> ${VELL_GAME_DIR}/${p}
      DEPENDS ${p} VERBATIM)
    vell_game_output(${VELL_GAME_DIR}/${p})
  endif()
endforeach()

# savegame/, where the quests go, is made by the target's own command, which
# runs at every build: as the output of a command it would be removed, with
# the quests in it, by a clean.
get_property(game_files GLOBAL PROPERTY VELL_GAME_FILES)
add_custom_target(game_data ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELL_GAME_DIR}/savegame
  DEPENDS ${game_files} VERBATIM)
