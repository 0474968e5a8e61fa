# The game: one library over shell/, game/ and frontend/, and the quorvane executable (main.cpp).

# The replay file format alone (no gameplay, no kit): the score server reads uploads with it.
find_package(ZLIB REQUIRED)
add_library(quorvane_replay_file STATIC replay/replay_file.cpp)
target_include_directories(quorvane_replay_file PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvane_replay_file PRIVATE project_warnings ZLIB::ZLIB)

add_library(quorvane_game STATIC
  shell/fader.cpp
  shell/hud.cpp
  shell/intro.cpp
  shell/loading_screen.cpp
  shell/lose_life.cpp
  shell/main_loop.cpp
  shell/controls.cpp
  shell/process_exit.cpp
  shell/settings.cpp
  shell/sound_bank.cpp
  shell/startup.cpp
  shell/timer.cpp
  shell/watch_screen.cpp
  game/aliens.cpp
  game/backgrounds.cpp
  game/bonuses.cpp
  game/degree_table.cpp
  game/explosions.cpp
  game/overlays.cpp
  game/looks.cpp
  game/pictures.cpp
  game/play_input.cpp
  game/play_state.cpp
  game/rocks.cpp
  game/ship.cpp
  game/shots.cpp
  game/trig.cpp
  game/world.cpp
  replay/recorder.cpp
  replay/state_hash.cpp
  replay/playback.cpp
  replay/verify.cpp
)
target_include_directories(quorvane_game PUBLIC ${PROJECT_SOURCE_DIR})
# Headless kit only: the program that shows the game adds the real platform (kit).
target_link_libraries(quorvane_game PUBLIC kit_headless quorvane_replay_file PRIVATE project_warnings ZLIB::ZLIB)
# Replays are played again on other machines and systems: every build must round alike, so no
# contraction of a*b+c into one rounding and no fast-math.
target_compile_options(quorvane_game PRIVATE -ffp-contract=off -fno-fast-math)
add_subdirectory(frontend)

add_executable(quorvane main.cpp)
target_link_libraries(quorvane PRIVATE quorvane_game kit project_warnings)
set_target_properties(quorvane PROPERTIES WIN32_EXECUTABLE ON)  # no console window on Windows
embed_assets(quorvane ${PROJECT_SOURCE_DIR}/assets)
if(WIN32)
  # The ship of the game's own sprite strip (its first cell), turned to point up.
  windows_resources(quorvane "Quorvane, a 2D space shooter" ${PROJECT_SOURCE_DIR}/assets/Player_Ship.png
    -crop 65x55+0+0 +repage -background none -rotate -90 -gravity center -extent 65x65)
endif()

# The replay verifier a score server runs on uploaded replays (one line out, see its source):
# headless only, no SDL, OpenGL or audio, and on Linux narrowed by a seccomp allow-list once it
# holds its replay (replay/confinement.h).
add_library(verifier_confinement STATIC replay/confinement.cpp)
target_include_directories(verifier_confinement PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(verifier_confinement PRIVATE project_warnings)
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBSECCOMP REQUIRED IMPORTED_TARGET libseccomp)
  target_link_libraries(verifier_confinement PRIVATE PkgConfig::LIBSECCOMP)
endif()
add_executable(quorvane-verify replay/verify_main.cpp)
target_link_libraries(quorvane-verify PRIVATE quorvane_game verifier_confinement kit_headless project_warnings)

# The programs' own sources and the replay libraries round like the game's (tests/build checks
# every compile line).
foreach(target quorvane quorvane-verify quorvane_replay_file verifier_confinement)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endforeach()
