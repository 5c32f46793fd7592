# The whole-program tests read the screen through Xlib (and its shared
# memory extension).
if(TARGET test_game)
  find_package(X11 REQUIRED)
  target_link_libraries(test_game PRIVATE X11::X11 X11::Xext)
  # They run the built game from the game folder.
  add_dependencies(test_game vellrun game_data mksavegame)
  # The quest template tool, run on bad sources.
  target_compile_definitions(test_game PRIVATE VELL_MKSAVEGAME="$<TARGET_FILE:mksavegame>"
                                               VELL_GAME_RENDER_THREADS=${VELL_GAME_RENDER_THREADS})
endif()
# The prepared quests that whole-program tests start from: each
# tests/game/quests/<name>.txt made by the quest template tool into the
# quest file <NAME> (as the game names a quest's file), from the game folder,
# whose maps it builds. Its party is the ready-made one of the quest
# template, or the party source tests/game/quests/parties/<name>.txt when
# there is one.
if(TARGET test_game)
  set(_quests_dir ${CMAKE_CURRENT_BINARY_DIR}/game/quests)
  file(GLOB _quest_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/game/quests/*.txt)
  set(_quests)
  foreach(src IN LISTS _quest_srcs)
    get_filename_component(_name ${src} NAME_WE)
    string(TOUPPER ${_name} _file)
    set(_out ${_quests_dir}/${_file})
    set(_party ${CMAKE_CURRENT_SOURCE_DIR}/game/quests/parties/${_name}.txt)
    if(NOT EXISTS ${_party})
      set(_party ${PROJECT_SOURCE_DIR}/content/savegame/party.txt)
    endif()
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_quests_dir}
      COMMAND mksavegame ${VELL_GAME_DIR}/data/item.dat ${VELL_GAME_DIR}/data/class.dat
              ${VELL_GAME_DIR}/data/actions.dat ${_party} ${_out} ${src}
      WORKING_DIRECTORY ${VELL_GAME_DIR}
      DEPENDS mksavegame ${src} ${_party} ${VELL_GAME_DIR}/data/savegame.dat
              ${VELL_GAME_DIR}/data/monsters.dat
      VERBATIM)
    list(APPEND _quests ${_out})
  endforeach()
  add_custom_target(test_game_quests DEPENDS ${_quests})
  add_dependencies(test_game_quests game_data)
  add_dependencies(test_game test_game_quests)
  target_compile_definitions(test_game PRIVATE VELL_PREPARED_QUESTS="${_quests_dir}")
endif()
