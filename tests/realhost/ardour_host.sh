#!/usr/bin/env bash
# Loads the bundle in a real Linux VST3 host (Ardour's scanner, then a headless
# Ardour session that runs audio through it). Exits 77 (skipped) without Ardour.
set -euo pipefail
bundle=$1
script=$2
libdir=/usr/lib/ardour7
scanner=$libdir/ardour-vst3-scanner
command -v ardour7-lua >/dev/null && [ -x "$scanner" ] || { echo "Ardour is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vst3"
cp -rp "$bundle" "$work/vst3/"
export HOME=$work VST3_PATH=$work/vst3 LD_LIBRARY_PATH=$libdir UMBERGROVE_SESSION_DIR=$work/session

scan=$("$scanner" -v -f "$work/vst3/$(basename "$bundle")" 2>&1)
echo "$scan"
grep -q "Found Plugin: Umbergrove" <<<"$scan"
grep -q 'uid="F2AEE70D00DE4F4E426B666E556D6267" name="Umbergrove" vendor="Brackfern" category="Fx" version="1.0.4"' <<<"$scan"

session=$(timeout 120 ardour7-lua "$script" 2>&1) || { echo "$session"; exit 1; }
echo "$session"
grep -qE "^latency[[:space:]]+8349$" <<<"$session"
grep -qE "^Fill Below[[:space:]]+80(\.0)?([[:space:]]|$)" <<<"$session"
grep -qE "^rolled to[[:space:]]+[1-9][0-9]*$" <<<"$session"
grep -qx "OK" <<<"$session"
