#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what a desktop needs;
# then builds the two .deb files and checks them as a distribution would:
# lintian, the dependencies, the manual pages, the AppStream metadata.
#   install_test.sh BUILD_DIR BATCH_PROGRAM
set -u
build=$1 batch=$2
fail() { echo "FAILED: $*"; exit 1; }
id=org.quarn2dif.quarn2dif
work=$(mktemp -d /tmp/quarn2dif-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
root="$work/root/usr"
for f in bin/quarn2dif bin/quarn2dif-batch share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/quarn2dif.1.gz share/man/man1/quarn2dif-batch.1.gz \
         share/doc/quarn2dif/copyright share/doc/quarn2dif-batch/copyright; do
  [ -e "$root/$f" ] || fail "missing $f"
done
for size in 16 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -e "$png" ] || fail "missing the ${size}x${size} icon"
  identify -format '%wx%h' "$png" | grep -qx "${size}x${size}" || fail "the ${size}x${size} icon has another size"
done
# The README in each package's doc folder, with every file it links to.
for doc in "$root/share/doc/quarn2dif" "$root/share/doc/quarn2dif-batch"; do
  [ -e "$doc/README.md" ] || fail "missing $doc/README.md"
  for link in $(grep -o '](docs/[^)]*)' "$doc/README.md" | sed 's/^](//; s/)$//; s/#.*//' | sort -u); do
    [ -e "$doc/$link" ] || fail "$doc/README.md links to $link, which is not installed"
  done
done
desktop-file-validate "$root/share/applications/$id.desktop" || fail "the desktop entry does not validate"
# Offered for CSV files ("Open With", one log or several in one run), their default nowhere.
grep -qx 'Exec=quarn2dif %F' "$root/share/applications/$id.desktop" || fail "Exec does not take files"
grep -qx 'MimeType=text/csv;' "$root/share/applications/$id.desktop" || fail "the entry does not name text/csv"
grep -q '<mediatype>text/csv</mediatype>' "$root/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not say it opens CSV"
[ -z "$(find "$work/root" -name 'mimeapps.list' -o -name 'defaults.list')" ] || fail "the install sets a default application"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "the metainfo does not validate: $(cat "$work/appstream.log")"

# The manual pages: no warnings from man, and every option of --help in the batch page.
for page in quarn2dif quarn2dif-batch; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page.1: $warnings"
done
for program in "$batch" "$build/quarn2dif"; do
  name=$(basename "$program")
  page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/share/man/man1/$name.1.gz" 2>/dev/null)
  for option in $("$program" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "the manual page of $name lacks $option of --help"
  done
done

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$work/cpack.log")"
window=$(ls "$work"/quarn2dif_*.deb 2>/dev/null | head -n 1)
batch_deb=$(ls "$work"/quarn2dif-batch_*.deb 2>/dev/null | head -n 1)
[ -n "$window" ] && [ -n "$batch_deb" ] || fail "not both .deb files were built: $(ls "$work")"

depends=$(dpkg-deb -f "$window" Depends)
for p in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  case "$depends" in *"$p"*) ;; *) fail "quarn2dif does not depend on $p: $depends" ;; esac
done
batch_depends=$(dpkg-deb -f "$batch_deb" Depends)
case "$batch_depends" in *qt*|*Qt*) fail "quarn2dif-batch pulls in Qt: $batch_depends" ;; esac
case "$batch_depends" in *libc6*) ;; *) fail "quarn2dif-batch lacks its libc6 dependency: $batch_depends" ;; esac
window_files=$(dpkg-deb -c "$window")
batch_files=$(dpkg-deb -c "$batch_deb")
grep -q './usr/bin/quarn2dif$' <<<"$window_files" || fail "quarn2dif lacks /usr/bin/quarn2dif"
grep -q './usr/bin/quarn2dif-batch$' <<<"$window_files" && fail "quarn2dif holds the batch converter too"
grep -q './usr/bin/quarn2dif-batch$' <<<"$batch_files" || fail "quarn2dif-batch lacks its program"

# lintian: no error and no warning, pedantic included.
for deb in "$window" "$batch_deb"; do
  # lintian leaves files in the temporary folder: in ours, which goes.
  mkdir -p "$work/tmp"
  TMPDIR="$work/tmp" lintian -I -E --pedantic --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
  if grep -E '^(E|W): ' "$work/lintian.log"; then fail "lintian on $(basename "$deb")"; fi
  grep -E '^[IPX]: ' "$work/lintian.log" | sed "s/^/  lintian says: /"
done
echo "install and package: as expected"
