#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a temporary root and checks
# that the program, its desktop entry, metainfo, icon and manual page are where Debian
# expects them, and that the dependencies were computed.
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[[ -f "${debs[0]}" ]] || { echo "no package was made"; cat "$out/cpack.log"; exit 1; }
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6widgets6 libqt6sql6 libc6 libqt6sql6-sqlite libqt6svg6; do
  [[ "$depends" == *"$lib"* ]] || { echo "Depends lacks $lib"; exit 1; }
done

dpkg -x "$deb" "$out/root"
for file in usr/bin/vistrelle \
            usr/share/applications/vistrelle.desktop \
            usr/share/metainfo/vistrelle.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/vistrelle.svg \
            usr/share/man/man1/vistrelle.1.gz; do
  [[ -f "$out/root/$file" ]] || { echo "missing /$file"; exit 1; }
done
[[ -x "$out/root/usr/bin/vistrelle" ]] || { echo "the program is not executable"; exit 1; }
gzip -t "$out/root/usr/share/man/man1/vistrelle.1.gz"
# Nothing of the build or the tests comes along.
extra=$(cd "$out/root" && find . -type f | grep -v -E '^\./usr/(bin/vistrelle|share/(applications|metainfo|icons|man)/)' || true)
[[ -z "$extra" ]] || { echo "unexpected files: $extra"; exit 1; }

# No display needed for the version, as on a console.
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$out/root/usr/bin/vistrelle" --version)
[[ "$said" == "Vistrelle $version" ]] || { echo "the packaged program says: $said"; exit 1; }
# Software centres show the newest release of the metainfo as the installed version.
grep -q "<release version=\"$version\"" "$out/root/usr/share/metainfo/vistrelle.metainfo.xml" ||
  { echo "the metainfo has no release $version"; exit 1; }
[[ "$(dpkg-deb -f "$deb" Description)" != *";"* ]] || { echo "the description is a CMake list"; exit 1; }
echo "package ok: $(basename "$deb")"
