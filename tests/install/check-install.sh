#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks one side of what lands there:
#   tree     the three programs, the desktop entry, the icon, the manual pages and the
#            guide are where they belong, and the programs answer --version from there
#   desktop  the desktop entry passes desktop-file-validate
#   man      every manual page renders with man -l without a warning
#   package  cpack -G DEB makes the package; its control fields and contents are as intended,
#            and lintian (where present) finds no error in it and no missing hardening (its
#            hardening-* tags, shown among its infos)
# Usage: check-install.sh MODE BUILD_DIR VERSION. Exit 77 (skipped) when a tool is missing.
set -euo pipefail
mode=$1
build=$2
version=$3
programs=(mervo-edytor mervo-karta mervo-sim)

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null || skip "$1 is not installed (scripts/setup.sh installs it)"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
need cmake
# DESTDIR from the environment, so that the build's own settings stay untouched.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"

case "$mode" in
tree)
  for p in "${programs[@]}"; do
    [ -x "$root/bin/$p" ] || fail "bin/$p missing"
    out=$("$root/bin/$p" --version)
    [ "$out" = "$p $version" ] || fail "$p --version printed '$out'"
    help=$("$root/bin/$p" --help)
    grep -q '^Użycie: '"$p" <<<"$help" || fail "$p --help is not the Polish help"
    [ -f "$root/share/man/man1/$p.1.gz" ] || fail "man page of $p missing"
  done
  [ -f "$root/share/applications/mervo-edytor.desktop" ] || fail "desktop entry missing"
  [ -f "$root/share/icons/hicolor/scalable/apps/mervo-edytor.svg" ] || fail "icon missing"
  grep -q '^<svg' "$root/share/icons/hicolor/scalable/apps/mervo-edytor.svg" ||
    fail "icon is no SVG"
  for f in copyright changelog.Debian.gz podrecznik.md; do
    [ -f "$root/share/doc/mervo-edytor/$f" ] || fail "doc/$f missing"
  done
  # Every picture the guide shows is installed beside it.
  for picture in $(grep -o 'obrazy/[a-z0-9-]*\.png' "$root/share/doc/mervo-edytor/podrecznik.md" | sort -u); do
    [ -f "$root/share/doc/mervo-edytor/$picture" ] || fail "guide picture $picture missing"
  done
  # The editor's argument check and --porty run from the installed tree without a display.
  ports=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/mervo-edytor" --porty)
  grep -q '^COM9 = ' <<<"$ports" || fail "mervo-edytor --porty"
  ;;
desktop)
  need desktop-file-validate
  desktop-file-validate "$root/share/applications/mervo-edytor.desktop" ||
    fail "desktop entry not valid"
  grep -q '^Icon=mervo-edytor$' "$root/share/applications/mervo-edytor.desktop" ||
    fail "desktop entry names another icon"
  grep -q '^Exec=mervo-edytor$' "$root/share/applications/mervo-edytor.desktop" ||
    fail "desktop entry starts another program"
  ;;
man)
  need man
  for p in "${programs[@]}"; do
    page="$root/share/man/man1/$p.1.gz"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l --warnings "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $p: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
    grep -q '^NAZWA' <<<"$text" || fail "man -l $p shows no NAZWA section"
    grep -q "^ *$p - " <<<"$text" || fail "man -l $p: no name line"
    # Text right after an indented block (.RS ... .RE) inside a .TP or .IP item would fall
    # back to the section's margin: it needs a new .IP to stay in the item.
    dropped=$(zcat "$page" | awk '
      /^\.(TP|IP)/ { item = 1 } /^\.(PP|P|LP|SH|SS)( |$)/ { item = 0 }
      after && !/^\./ { print "line " NR ": " $0 } { after = 0 }
      /^\.RE/ && item { after = 1 }')
    [ -z "$dropped" ] || fail "man page $p: text after .RE leaves its item: $dropped"
  done
  ;;
package)
  need cpack
  need dpkg-deb
  need dpkg-shlibdeps
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >/dev/null
  deb=$(ls "$work"/pkg/mervo-edytor_*.deb)
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = mervo-edytor ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
  [ "$(field Section)" = utils ] || fail "Section: $(field Section)"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
  # Whole values first: a reader that stops early would break the pipe under pipefail.
  maintainer=$(field Maintainer)
  grep -q '<.*@.*>' <<<"$maintainer" || fail "Maintainer: $maintainer"
  description=$(field Description)
  grep -q MERVO <<<"${description%%$'\n'*}" || fail "Description: $description"
  depends=$(field Depends)
  for d in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins \
           qt6-translations-l10n fonts-dejavu-extra libpcsclite1; do
    grep -Eq "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
  done
  recommends=$(field Recommends)
  # The service, and the reader maker's CCID driver before the generic one.
  for r in pcscd "libacsccid1 [|] libccid"; do
    grep -Eq "(^|, )$r( |,|$)" <<<"$recommends" || fail "Recommends lacks $r: $recommends"
  done
  ! grep -q -- '-dev\b' <<<"$depends" || fail "Depends names a -dev package: $depends"
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for f in ./usr/bin/mervo-edytor ./usr/bin/mervo-karta ./usr/bin/mervo-sim \
           ./usr/share/applications/mervo-edytor.desktop \
           ./usr/share/icons/hicolor/scalable/apps/mervo-edytor.svg \
           ./usr/share/man/man1/mervo-edytor.1.gz ./usr/share/man/man1/mervo-karta.1.gz \
           ./usr/share/man/man1/mervo-sim.1.gz ./usr/share/doc/mervo-edytor/copyright \
           ./usr/share/doc/mervo-edytor/podrecznik.md; do
    grep -qx -- "$f" <<<"$contents" || fail "package lacks $f"
  done
  ! grep -q '^./usr/local' <<<"$contents" || fail "package installs under /usr/local"
  if command -v lintian >/dev/null; then
    report=$(lintian --no-tag-display-limit --display-info "$deb" 2>&1 || true)
    echo "$report"
    ! grep -q '^E: ' <<<"$report" || fail "lintian reports errors"
    # The programs are built with Debian's hardening flags (dpkg-buildflags): relro and
    # bind-now, stack protector, fortified functions.
    ! grep -q '^[A-Z]: .* hardening-' <<<"$report" || fail "lintian reports missing hardening"
  else
    echo "lintian is not installed: its check left out"
  fi
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "OK: $mode"
