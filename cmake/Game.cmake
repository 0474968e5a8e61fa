# The game: one library over shell/, game/ and frontend/, and the quorvane executable (main.cpp).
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
  replay/replay_file.cpp
  replay/state_hash.cpp
  replay/playback.cpp
  replay/verify.cpp
)
target_include_directories(quorvane_game PUBLIC ${PROJECT_SOURCE_DIR})
find_package(ZLIB REQUIRED)
target_link_libraries(quorvane_game PUBLIC kit PRIVATE project_warnings ZLIB::ZLIB)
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

# The replay verifier a score server runs on uploaded replays (one line out, see its source).
add_executable(quorvane-verify replay/verify_main.cpp)
target_link_libraries(quorvane-verify PRIVATE quorvane_game kit project_warnings)
