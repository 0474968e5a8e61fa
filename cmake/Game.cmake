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
  game/aliens.cpp
  game/backgrounds.cpp
  game/bonuses.cpp
  game/explosions.cpp
  game/overlays.cpp
  game/pictures.cpp
  game/play_state.cpp
  game/rocks.cpp
  game/ship.cpp
  game/shots.cpp
  game/world.cpp
)
target_include_directories(quorvane_game PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvane_game PUBLIC kit PRIVATE project_warnings)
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
