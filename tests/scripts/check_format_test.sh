#!/usr/bin/env bash
# scripts/check-format on a scratch repository: the whole tree without BASE, only the files
# changed since BASE with it (deleted files skipped), a difference fails with the file named.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
git init -q .
git config user.email test@vornix.invalid
git config user.name test
mkdir scripts
cp "$root/scripts/check-format" scripts/
cp "$root/.clang-format" .
printf 'int f() {\n    return 1;\n}\n' > good.cpp
git add -A
git commit -qm base

# expect CODE ARGS...: scripts/check-format ARGS exits with CODE.
expect() {
  local code=$1
  shift
  local got=0
  scripts/check-format "$@" > out 2>&1 || got=$?
  if [ "$got" -ne "$code" ]; then
    echo "check-format $*: expected exit $code, got $got"
    cat out
    exit 1
  fi
}

expect 0
printf 'int  g( ){return 2;}\n' > bad.h
git add bad.h
git commit -qm bad
expect 1
grep -q "bad.h" out || { echo "the unformatted file is not named"; cat out; exit 1; }
expect 1 HEAD~1
expect 0 HEAD
printf 'int f() {\n    return 3;\n}\n' > good.cpp
expect 0 HEAD
rm bad.h
expect 0 HEAD~1
echo "check-format: all cases passed"
