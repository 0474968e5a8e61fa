#!/usr/bin/env bash
# Checks of the Debian packages that scripts/build-packages.sh puts in dist/:
#   check_packages.sh <check> <dist dir> <source tree>
# lintian:  lintian finds no errors in any of the three (its warnings are shown);
# contents: each holds its files, and the programs' dependencies come from their libraries;
# metadata: the desktop entry and the AppStream metadata validate, the icons have their sizes;
# service:  systemd-analyze accepts the score server's unit, with the sandboxing it promises;
# example:  examples/orbel-hello, configured on its own, builds against the unpacked liborbel-dev
#           with find_package(Orbel) and runs headless;
# notes:    the packaged examples/orbel-notes builds the same way and, run headless, opens a notes
#           file through its file requester, adds a note, saves, and the file holds it.
set -euo pipefail
check=$1 dist=$2 tree=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

package() {
  local found
  found=$(ls "$dist/$1"_*.deb 2>/dev/null | tail -n 1)
  [ -n "$found" ] || fail "no $1 package in $dist (scripts/build-packages.sh makes it)"
  echo "$found"
}

# Unpacks a package into $work/<name> and prints that folder.
unpack() {
  dpkg-deb -x "$(package "$1")" "$work/$1"
  echo "$work/$1"
}

expect_files() {
  local deb=$1
  shift
  local listing
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
  for file in "$@"; do
    grep -qxF "$file" <<<"$listing" || fail "$(basename "$deb") lacks $file"
  done
}

expect_depends() {
  local deb=$1
  shift
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for name in "$@"; do
    grep -qE "(^|, )$name( |,|$)" <<<"$depends" || fail "$(basename "$deb") does not depend on $name: $depends"
  done
}

# No dependency on any SDL, OpenGL or sound library: a program that shows and plays nothing.
expect_no_display_depends() {
  local deb=$1 depends
  depends=$(dpkg-deb -f "$deb" Depends)
  ! grep -qiE "(^|, )(libsdl|libepoxy|libgl|libegl|libx11|libasound|libpulse)" <<<"$depends" ||
    fail "$(basename "$deb") depends on display or sound libraries: $depends"
}

case $check in
  lintian)
    for name in quorvane quorvane-scored liborbel-dev; do
      echo "== lintian $name"
      lintian --fail-on error --tag-display-limit 0 "$(package $name)" || fail "lintian reports errors in $name"
    done
    ;;

  contents)
    arch=$(dpkg --print-architecture)
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    game=$(package quorvane)
    expect_files "$game" /usr/games/quorvane /usr/games/orbel-gallery /usr/share/applications/quorvane.desktop \
      /usr/share/metainfo/org.quorvane.Quorvane.metainfo.xml /usr/share/icons/hicolor/256x256/apps/quorvane.png \
      /usr/share/icons/hicolor/16x16/apps/quorvane.png /usr/share/man/man6/quorvane.6.gz \
      /usr/share/doc/quorvane/copyright /usr/share/doc/quorvane/changelog.gz
    expect_depends "$game" libsdl2-2.0-0 libcurl4 libfreetype6 libpng16-16 libvorbisfile3 libepoxy0 libc6
    server=$(package quorvane-scored)
    expect_files "$server" /usr/bin/quorvane-scored /usr/bin/quorvane-verify /lib/systemd/system/quorvane-scored.service \
      /etc/quorvane-scored/quorvane-scored.conf /usr/share/man/man8/quorvane-scored.8.gz \
      /usr/share/doc/quorvane-scored/copyright /usr/share/man/man8/quorvane-verify.8.gz
    expect_depends "$server" libsqlite3-0 libpq5 libseccomp2 adduser
    expect_no_display_depends "$server"
    [ "$(dpkg-deb --ctrl-tarfile "$server" | tar -xO ./conffiles)" = /etc/quorvane-scored/quorvane-scored.conf ] ||
      fail "the server's configuration file is not a conffile"
    dev=$(package liborbel-dev)
    expect_files "$dev" "/usr/lib/$multiarch/libkit.a" "/usr/lib/$multiarch/libkit_headless.a" "/usr/lib/$multiarch/liborbel.a" /usr/include/orbel/orbel.h \
      /usr/include/kit/kit.h "/usr/lib/$multiarch/cmake/Orbel/OrbelConfig.cmake" \
      /usr/share/orbel/skin/glint.fon /usr/share/orbel/skin/ORB_Graphics/OrbelLogo.png \
      /usr/share/doc/liborbel-dev/html/index.html /usr/share/doc/liborbel-dev/html/getting_started.html \
      /usr/share/doc/liborbel-dev/html/catalogue.html /usr/share/doc/liborbel-dev/html/button-normal.png \
      /usr/share/doc/liborbel-dev/examples/orbel-hello/main.cpp /usr/share/doc/liborbel-dev/examples/orbel-notes/main.cpp
    expect_depends "$dev" libsdl2-dev cmake libjs-jquery
    for deb in "$game" "$server" "$dev"; do
      [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$(basename "$deb") is not for $arch"
    done
    # The game's programs are stripped and find every library they link on this system.
    root=$(unpack quorvane)
    for program in "$root/usr/games/quorvane" "$root/usr/games/orbel-gallery"; do
      file "$program" | grep -q ", stripped" || fail "$program is not stripped"
      ! ldd "$program" | grep -q "not found" || fail "$program misses libraries: $(ldd "$program" | grep 'not found')"
    done
    ;;

  metadata)
    root=$(unpack quorvane)
    desktop-file-validate "$root/usr/share/applications/quorvane.desktop" || fail "desktop-file-validate"
    grep -qx "Categories=Game;ArcadeGame;" "$root/usr/share/applications/quorvane.desktop" || fail "not in the Game category"
    appstreamcli validate --no-net --explain "$root/usr/share/metainfo/org.quorvane.Quorvane.metainfo.xml" ||
      fail "appstreamcli validate"
    for size in 16 24 32 48 64 128 256; do
      icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png
      file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "$icon: $(file -b "$icon")"
    done
    ;;

  service)
    root=$(unpack quorvane-scored)
    unit=$root/lib/systemd/system/quorvane-scored.service
    # verify looks the program up where the unit names it: on the unpacked root.
    sed "s|ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|; s|EnvironmentFile=/etc/|EnvironmentFile=$root/etc/|" \
      "$unit" >"$work/quorvane-scored.service"
    SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --man=no "$work/quorvane-scored.service" 2>&1 | tee "$work/verify.txt"
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "systemd-analyze verify rejects the unit"
    ! grep -q "quorvane-scored.service" "$work/verify.txt" || fail "systemd-analyze verify warns about the unit"
    for setting in "User=quorvane-scored" "StateDirectory=quorvane-scored" "NoNewPrivileges=yes" \
      "ProtectSystem=strict" "ProtectHome=yes" "PrivateTmp=yes" "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX" \
      "EnvironmentFile=/etc/quorvane-scored/quorvane-scored.conf" "WantedBy=multi-user.target" \
      "ProcSubset=pid" "MemoryMax=2G" "TasksMax=256" "LoadCredential=db-password:quorvane-scored.db-password" \
      "SystemCallFilter=~io_uring_setup io_uring_enter io_uring_register process_vm_readv process_vm_writev"; do
      grep -qxF "$setting" "$unit" || fail "the unit lacks $setting"
    done
    # The server serves with the configured options, from its state folder (a free port instead
    # of the configured one, since other tests run beside this one).
    eval "$(grep '^QUORVANE_SCORED_OPTIONS=' "$root/etc/quorvane-scored/quorvane-scored.conf")"
    # shellcheck disable=SC2086
    (cd "$work" && exec "$root/usr/bin/quorvane-scored" $QUORVANE_SCORED_OPTIONS --port 0) 2>"$work/server.log" &
    server=$!
    for _ in $(seq 600); do
      grep -q "listening on" "$work/server.log" && break
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    grep -q "listening on" "$work/server.log" || fail "the server does not start with the configured options: $(cat "$work/server.log")"
    ! grep -q "replays are not verified" "$work/server.log" || fail "the server cannot run its replay verifier: $(cat "$work/server.log")"
    kill "$server"
    wait "$server" || fail "the server did not stop cleanly: $(cat "$work/server.log")"
    ;;

  example)
    root=$(unpack liborbel-dev)
    cmake -S "$tree/examples/orbel-hello" -B "$work/build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null || fail "the example does not configure against $root/usr"
    grep -q "^Orbel_DIR:PATH=$root/" "$work/build/CMakeCache.txt" || fail "the example found another Orbel"
    cmake --build "$work/build" -j2 >/dev/null || fail "the example does not build"
    output=$("$work/build/orbel-hello" --headless) || fail "the example ended with an error"
    expected=$(printf 'Ceres\nVesta\nPallas\nItem 4')
    [ "$output" = "$expected" ] || fail "the example listed '$output', expected '$expected'"
    ;;

  notes)
    root=$(unpack liborbel-dev)
    example=$root/usr/share/doc/liborbel-dev/examples/orbel-notes
    cmake -S "$example" -B "$work/build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null || fail "orbel-notes does not configure against $root/usr"
    grep -q "^Orbel_DIR:PATH=$root/" "$work/build/CMakeCache.txt" || fail "orbel-notes found another Orbel"
    cmake --build "$work/build" -j2 >/dev/null || fail "orbel-notes does not build"
    mkdir "$work/papers"
    printf 'Call the dentist\r\nWater the plants\n' >"$work/papers/notes.txt"
    output=$("$work/build/orbel-notes" --headless "$work/papers/notes.txt") || fail "orbel-notes ended with an error"
    expected=$(printf 'Call the dentist\nWater the plants\nBuy milk')
    [ "$output" = "$expected" ] || fail "orbel-notes listed '$output', expected '$expected'"
    [ "$(cat "$work/papers/notes.txt")" = "$expected" ] || fail "the saved file holds '$(cat "$work/papers/notes.txt")'"
    [ ! -e "$work/papers/notes.txt.new" ] || fail "the save left its temporary file"
    ;;

  *) fail "unknown check $check" ;;
esac
echo "ok: $check"
