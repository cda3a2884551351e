#!/usr/bin/env bash
# The checked-in Lua API files are what the built client writes: vornix --write-lua-api into a
# scratch folder, compared with docs/lua/ and with the reference part of docs/lua-api.md.
# Usage: lua_api_files_test.sh VORNIX SOURCE_DIR
set -euo pipefail
vornix=$1
root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$root/docs/lua-api.md" "$tmp/lua-api.md"
"$vornix" --write-lua-api "$tmp/out" --lua-api-doc "$tmp/lua-api.md"
stale=0
for pair in "out/vornix.d.lua:docs/lua/vornix.d.lua" "out/lua-api-reference.md:docs/lua/lua-api-reference.md" \
            "lua-api.md:docs/lua-api.md"; do
  written=$tmp/${pair%%:*}
  checked=$root/${pair#*:}
  if [ ! -f "$checked" ] || ! cmp -s "$written" "$checked"; then
    echo "stale: ${pair#*:} is not what the client writes"
    diff -u "$checked" "$written" 2>/dev/null | head -20 || true
    stale=1
  fi
done
if [ "$stale" -ne 0 ]; then
  echo "regenerate with: scripts/lua-api   (or: $vornix --write-lua-api docs/lua --lua-api-doc docs/lua-api.md, in $root)"
  exit 1
fi
