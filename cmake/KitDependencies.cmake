# The system libraries the game kit links, found through pkg-config as PkgConfig::<NAME> targets.
# Included by the kit's own build and by the installed Orbel package, whose exported kit names the
# same targets.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
if(NOT WIN32)
  # The X connection's loss is watched (sdl/display_loss.cpp); ALSA's own messages are quietened.
  # The render tests read the X server's screen too.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
  pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
endif()
