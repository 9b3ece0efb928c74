#!/usr/bin/env bash
# ./run's commands against stand-in tools: where paths resolve, what each command
# builds and with which settings, and what the user sees.
# usage: run_commands_test.sh <path to ./run>
set -uo pipefail
RUN=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
user=$work/user
bin=$work/bin
mkdir -p "$repo/build" "$user" "$bin"
cp "$RUN" "$repo/run"
chmod +x "$repo/run"
log=$work/calls.log

# Stand-ins: every tool records how it was called.
cat >"$bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$CALLS"
for i in $(seq 100); do echo "[ $i%] Building CXX object something.o"; done
if [ -n "${FAIL_BUILD:-}" ] && [[ " $* " == *" --build "* ]]; then
  echo "error: the compiler stopped here"
  exit 1
fi
EOF
cat >"$bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo "ctest $*" >>"$CALLS"
if [[ " $* " == *" -N "* ]]; then
  echo "12: Test command: /r/build/tests/plugin/engine_concurrency_test \"--gtest_filter=A.B\""
  echo "13: Test command: /r/build/tests/plugin/engine_concurrency_test \"--gtest_filter=A.C\""
  echo "20: Test command: /r/build/tests/vst3/module_concurrency_test \"--gtest_filter=C.D\""
fi
EOF
printf '#!/usr/bin/env bash\necho "install ok installed"\n' >"$bin/dpkg-query"
printf '#!/usr/bin/env bash\n' >"$bin/git"
printf '#!/usr/bin/env bash\n' >"$bin/clang-format"
printf '#!/usr/bin/env bash\necho "npm $*" >>"$CALLS"\n' >"$bin/npm"
# The render tool says where it runs and what it got.
printf '#!/usr/bin/env bash\necho "tool in $PWD with $*"\n' >"$repo/build/umbergrove-render"
chmod +x "$bin"/* "$repo/build/umbergrove-render"
export PATH=$bin:$PATH CALLS=$log

# The built-in demo also gets the editor's picture beside its audio; a render of
# the user's own file or to a named output does not.
for args in "" "--preset BigKick --set Sub_Level=3" "--block=64 --float" "--scale 1.5"; do
  out=$(cd "$user" && "$repo/run" demo $args 2>/dev/null)
  [ "$out" = "tool in $user with ${args:+$args }--editor umbergrove-demo.png" ] ||
    fail "demo $args ran the tool as: $(tail -c 300 <<<"$out")"
done
for args in "-o x.wav" "--list-presets" "--editor e.png"; do
  out=$(cd "$user" && "$repo/run" demo $args 2>/dev/null)
  [ "$out" = "tool in $user with $args" ] || fail "demo $args ran the tool as: $(tail -c 300 <<<"$out")"
done

# Paths are the user's: the tool runs in the folder ./run was called from.
: >"$log"
out=$(cd "$user" && "$repo/run" demo bass.wav -o out.wav 2>"$work/err")
status=$?
[ $status -eq 0 ] || fail "demo exits $status"
[ "$out" = "tool in $user with bass.wav -o out.wav" ] || fail "demo ran the tool as: $(tail -c 300 <<<"$out")"
# Quiet: nothing but the tool's own output.
[ ! -s "$work/err" ] || fail "demo wrote to stderr: $(head -3 "$work/err")"
# It builds the render tool and the bundle, nothing else.
builds=$(grep -- "--build" "$log")
[ "$builds" = "cmake --build $repo/build -j $(nproc) --target umbergrove-render --target umbergrove_vst3" ] ||
  fail "demo builds: $builds"
demo_configure=$(grep -- "-B $repo/build " "$log" | grep -v -- "--build")

# A failed build shows its log and fails.
: >"$log"
out=$(cd "$user" && FAIL_BUILD=1 "$repo/run" demo 2>"$work/err")
status=$?
[ $status -ne 0 ] || fail "demo succeeds after a failed build"
grep -q "the compiler stopped here" "$work/err" || fail "the build log is not shown on failure"
[[ "$out" != *"tool in"* ]] || fail "the tool ran after a failed build"

# test configures build/ exactly as demo does, so neither rebuilds the other's work,
# and the ThreadSanitizer build makes only the concurrency tests.
: >"$log"
(cd "$user" && "$repo/run" test >"$work/out" 2>"$work/err") || fail "test exits non-zero: $(cat "$work/err")"
test_configure=$(grep -- "-B $repo/build " "$log" | grep -v -- "--build")
[ -n "$demo_configure" ] && [ "$test_configure" = "$demo_configure" ] ||
  fail "demo configures '$demo_configure', test '$test_configure'"
grep -q -- "-B $repo/build -DCMAKE_BUILD_TYPE=Release -DUMBERGROVE_WERROR=ON" <<<"$test_configure" ||
  fail "the shared build does not treat warnings as errors: $test_configure"
tsan_build=$(grep -- "--build $repo/build/tsan" "$log")
[ "$tsan_build" = "cmake --build $repo/build/tsan -j $(nproc) --target engine_concurrency_test --target module_concurrency_test" ] ||
  fail "the ThreadSanitizer phase builds: $tsan_build"
grep -q -- "--test-dir $repo/build/tsan .*-L concurrency" "$log" || fail "no concurrency run under ThreadSanitizer"

[ $failures -eq 0 ] && echo "all ./run checks passed"
exit $((failures > 0))
