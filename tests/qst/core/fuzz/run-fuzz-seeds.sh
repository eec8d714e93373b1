#!/bin/sh
# The seeding of run-fuzz.sh: a first run that dies while its target writes
# the seeds leaves no mark, and the next run seeds; a seeded corpus is not
# seeded again; the corpus a run reads holds the seeds from its first run
# on. TARGET (a seeding fuzz target) also has its seeds written before
# libFuzzer reads the folder they go to.
#   run-fuzz-seeds.sh TARGET
set -u
target=${1:?usage: run-fuzz-seeds.sh TARGET}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# A stand-in target: with HX_QST_FUZZ_SEEDS it writes one seed (and dies
# half-way when told to), otherwise it notes the corpus it was given.
fake=$tmp/fake_fuzz
cat >"$fake" <<'EOF'
#!/bin/sh
if [ -n "${HX_QST_FUZZ_SEEDS:-}" ]; then
    echo seeding >>"$FAKE_LOG"
    printf 'seed' >"$HX_QST_FUZZ_SEEDS/half"
    [ -z "${FAKE_DIE:-}" ] || kill -9 $$
    printf 'seed' >"$HX_QST_FUZZ_SEEDS/whole"
    exit 0
fi
for corpus; do :; done
echo "fuzzing $(ls "$corpus" | tr '\n' ' ')" >>"$FAKE_LOG"
EOF
chmod +x "$fake"
work=$tmp/work
export FAKE_LOG=$tmp/log HX_QST_FUZZ_BIN=$fake

FAKE_DIE=1 "$here/run-fuzz.sh" "$work" >/dev/null 2>&1 && fail "a run whose seeding died succeeded"
[ -e "$work/seeded" ] && fail "a run whose seeding died left the mark"
"$here/run-fuzz.sh" "$work" >/dev/null 2>&1 || fail "the run after it failed"
[ -e "$work/seeded" ] || fail "a run that seeded left no mark"
"$here/run-fuzz.sh" "$work" >/dev/null 2>&1 || fail "a seeded run failed"
expected="seeding
seeding
fuzzing half whole 
fuzzing half whole "
[ "$(cat "$FAKE_LOG")" = "$expected" ] || fail "the runs were: $(cat "$FAKE_LOG")"

# The real target from an empty folder: libFuzzer reads every seed it wrote.
seeds=$tmp/seeds
mkdir -p "$seeds"
HX_QST_FUZZ_SEEDS=$seeds QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$target" -runs=0 "$seeds" >"$tmp/target.log" 2>&1 || fail "$target failed: $(tail -5 "$tmp/target.log")"
count=$(ls "$seeds" | wc -l)
[ "$count" -gt 0 ] || fail "$target wrote no seed"
grep -q "seed corpus: files: $count " "$tmp/target.log" ||
    fail "$target read not its $count seeds: $(grep INFO "$tmp/target.log" | tail -3)"

[ "$failures" -eq 0 ]
