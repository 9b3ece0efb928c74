#!/usr/bin/env bash
# Loads the bundle in a real Linux VST3 host: Ardour's scanner, then a headless
# Ardour session that runs audio through it. This is the one check of the
# binary interface that shares none of our headers, so a missing Ardour fails
# the test instead of skipping it (./run test installs Ardour).
set -euo pipefail
bundle=$1
script=$2

# The newest Ardour installed; its programs carry the major version.
libdir='' lua=''
for dir in $(printf '%s\n' /usr/lib/ardour[0-9]* | sort -rV); do
  version=${dir##*/ardour}
  if [ -x "$dir/ardour-vst3-scanner" ] && command -v "ardour$version-lua" >/dev/null; then
    libdir=$dir lua=ardour$version-lua
    break
  fi
done
if [ -z "$lua" ]; then
  echo "Ardour is not installed (no ardourN-lua with its ardour-vst3-scanner); ./run test installs it" >&2
  exit 1
fi
scanner=$libdir/ardour-vst3-scanner

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vst3"
cp -rp "$bundle" "$work/vst3/"
export HOME=$work VST3_PATH=$work/vst3 LD_LIBRARY_PATH=$libdir UMBERGROVE_SESSION_DIR=$work/session

scan=$("$scanner" -v -f "$work/vst3/$(basename "$bundle")" 2>&1)
echo "$scan"
grep -q "Found Plugin: Umbergrove" <<<"$scan"
grep -q 'uid="F2AEE70D00DE4F4E426B666E556D6267" name="Umbergrove" vendor="Brackfern" category="Fx" version="1.0.4"' <<<"$scan"

session=$(timeout 120 "$lua" "$script" 2>&1) || { echo "$session"; exit 1; }
echo "$session"
grep -qE "^latency[[:space:]]+8349$" <<<"$session"
grep -qE "^Fill Below[[:space:]]+80(\.0)?([[:space:]]|$)" <<<"$session"
grep -qE "^rolled to[[:space:]]+[1-9][0-9]*$" <<<"$session"
grep -qx "OK" <<<"$session"
