#!/usr/bin/env bash
# Builds the Debian packages into dist/: quorvane (the game and the gallery), quorvane-scored (the
# score server and its systemd service) and liborbel-dev (the kit and Orbel for other programs).
#   build-packages.sh [build dir]      (default: build-deb/, a tree configured for /usr)
# Each package is one `cmake --install` component; dependencies on shared libraries come from
# dpkg-shlibdeps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-deb}
debian=$root/packaging/linux/debian
dist=$root/dist
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build" -DCMAKE_INSTALL_PREFIX=/usr -DQUORVANE_GAME_BINDIR:STRING=games \
  -DQUORVANE_SYSTEMD_UNIT_DIR:STRING=/lib/systemd/system \
  -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
maintainer="Quorvane developers <dev@quorvane.org>"
# The last commit's time dates the changelog, so the same tree gives the same packages.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$dist"

# The shared-library dependencies of the given ELF files, as a Depends value.
shlib_depends() {
  mkdir -p "$stage/shlibdeps/debian"
  printf 'Source: quorvane\n\nPackage: quorvane\nArchitecture: any\n' >"$stage/shlibdeps/debian/control"
  (cd "$stage/shlibdeps" && dpkg-shlibdeps -O "$@" 2>/dev/null) | sed -n 's/^shlibs:Depends=//p'
}

# The value of a field of a control file, its continuation lines joined.
control_field() {
  awk -v name="$1" '
    index($0, name ":") == 1 { value = substr($0, length(name) + 2); inside = 1; next }
    inside && /^ / { value = value $0; next }
    { inside = 0 }
    END { gsub(/ +/, " ", value); sub(/^ /, "", value); print value }' "$2"
}

# The control file on stdin without the named fields.
without_fields() {
  awk -v names=" $* " '
    /^[^ ]/ { field = substr($0, 1, index($0, ":") - 1); skip = index(names, " " field " ") > 0 }
    !skip' 
}

# make_package <package> <install component>
make_package() {
  local package=$1 component=$2
  local dir=$stage/$package
  DESTDIR=$dir cmake --install "$build" --component "$component" >/dev/null
  local doc=$dir/usr/share/doc/$package

  # As Debian ships them: programs and libraries without debug data, manuals compressed.
  local elf=()
  while IFS= read -r -d '' file; do
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file"
    elf+=("$file")
  done < <(find "$dir/usr/bin" "$dir/usr/games" -type f -print0 2>/dev/null)
  find "$dir" -name '*.a' -exec strip --strip-debug --remove-section=.comment --remove-section=.note \
    --enable-deterministic-archives {} +
  find "$dir/usr/share/man" -type f -exec gzip -9n {} + 2>/dev/null || true
  # The HTML reference uses Debian's jQuery (libjs-jquery) rather than a copy of its own.
  if [ -f "$doc/html/jquery.js" ]; then
    ln -sf ../../../javascript/jquery/jquery.js "$doc/html/jquery.js"
  fi
  {
    printf '%s (%s) unstable; urgency=medium\n\n  * Release %s.\n\n' "$package" "$version" "$version"
    printf ' -- %s  %s\n' "$maintainer" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")"
  } | gzip -9n >"$doc/changelog.gz"
  find "$dir" -type d -exec chmod 0755 {} +

  mkdir -p "$dir/DEBIAN"
  for script in postinst prerm postrm; do
    [ -f "$debian/$package.$script" ] && install -m 0755 "$debian/$package.$script" "$dir/DEBIAN/$script"
  done
  if [ -d "$dir/etc" ]; then
    (cd "$dir" && find etc -type f -printf '/%p\n' | sort) >"$dir/DEBIAN/conffiles"
  fi
  (cd "$dir" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) >"$dir/DEBIAN/md5sums"

  local depends listed
  depends=$([ ${#elf[@]} -eq 0 ] || shlib_depends "${elf[@]}")
  listed=$(control_field Depends "$debian/$package.control")
  depends=$(printf '%s\n' "$depends" "$listed" | sed '/^$/d' | paste -sd, | sed 's/,/, /g')
  {
    control_field Package "$debian/$package.control" | sed 's/^/Package: /'
    printf 'Version: %s\nArchitecture: %s\nMaintainer: %s\n' "$version" "$arch" "$maintainer"
    printf 'Installed-Size: %s\n' "$(du -sk --exclude=DEBIAN "$dir" | cut -f1)"
    [ -z "$depends" ] || printf 'Depends: %s\n' "$depends"
    printf 'Homepage: https://quorvane.org/\n'
    without_fields Package Depends <"$debian/$package.control"
  } >"$dir/DEBIAN/control"

  rm -f "$dist/${package}_"*.deb
  dpkg-deb --root-owner-group -Zxz --build "$dir" "$dist/${package}_${version}_${arch}.deb" >/dev/null
  echo "dist/${package}_${version}_${arch}.deb"
}

make_package quorvane game
make_package quorvane-scored server
make_package liborbel-dev dev
