#!/usr/bin/env bash
# Installs the build into a scratch root and checks the desktop integration files there: the
# desktop entry and the AppStream metainfo pass their validators, the icon the entry names is
# installed, and the man pages format without warnings.
#   installed-files.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
share="$root/usr/share"
id=org.kestreleditor.Kestrel
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop="$share/applications/$id.desktop"
metainfo="$share/metainfo/$id.metainfo.xml"
[[ -f "$desktop" ]] || fail "no desktop entry at $desktop"
[[ -f "$metainfo" ]] || fail "no metainfo at $metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

# The entry starts the installed editor and names the installed icon.
grep -qx 'Exec=kestrel' "$desktop" || fail "Exec is not kestrel"
[[ -x "$root/usr/bin/kestrel" && -x "$root/usr/bin/kestrel-cli" ]] || fail "programs missing"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ "$icon" == "$id" ]] || fail "Icon=$icon, expected $id"
[[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "icon $icon.svg not installed"
xmllint --noout "$share/icons/hicolor/scalable/apps/$icon.svg" || fail "the icon is not XML"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $id.desktop"

# One release everywhere: the newest changelog entry gives the version and the date that the
# program, the metainfo's release and the man pages show.
version=$("$root/usr/bin/kestrel-cli" --version | sed -n 's/^kestrel-cli //p')
[[ -n "$version" ]] || fail "kestrel-cli --version printed no version"
zcat "$share/doc/kestrel/changelog.gz" >"$root/changelog"
[[ $(dpkg-parsechangelog -l "$root/changelog" -S Version) == "$version" ]] ||
    fail "the newest changelog entry is not for $version"
# The day as written in the entry, whatever its time zone.
day=$(dpkg-parsechangelog -l "$root/changelog" -S Date | sed 's/ [0-9:]* [-+][0-9]*$//')
date=$(date -d "$day" +%F)
grep -q "<release version=\"$version\" date=\"$date\"/>" "$metainfo" ||
    fail "metainfo release is not $version of $date"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "metainfo names no MIT licence"

for page in kestrel kestrel-cli; do
    man="$share/man/man1/$page.1.gz"
    [[ -f "$man" ]] || fail "no man page $man"
    text=$(zcat "$man")
    warnings=$(groff -man -ww -z -Tutf8 <<<"$text" 2>&1)
    [[ -z "$warnings" ]] || fail "$page.1: $warnings"
    grep -q "^\.TH [^ ]* 1 \"$date\" \"Kestrel $version\"" <<<"$text" ||
        fail "$page.1 is not for $version of $date"
done
# Every option the help lists is in the man page.
page=$(zcat "$share/man/man1/kestrel-cli.1.gz")
for option in $("$root/usr/bin/kestrel-cli" --help | grep -o -- '--[a-z]\+' | sort -u); do
    grep -qF -- "${option//-/\\-}" <<<"$page" || fail "kestrel-cli.1 does not mention $option"
done
echo "installed files: ok"
