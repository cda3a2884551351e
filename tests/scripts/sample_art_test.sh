#!/usr/bin/env bash
# The checked-in sample art is what content/tools/make_art.py writes: the script run into a
# scratch folder, every file it writes compared with the one below content/Assets/AssetsPackage.
# Usage: sample_art_test.sh PYTHON SOURCE_DIR
set -euo pipefail
python=$1
root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$python" "$root/content/tools/make_art.py" --out "$tmp/art"
stale=0
count=0
while IFS= read -r -d '' f; do
  rel=${f#"$tmp/art/"}
  count=$((count + 1))
  if ! cmp -s "$f" "$root/content/Assets/AssetsPackage/$rel"; then
    echo "stale: content/Assets/AssetsPackage/$rel is not what make_art.py writes"
    stale=1
  fi
done < <(find "$tmp/art" -type f -print0)
if [ "$count" -eq 0 ]; then
  echo "make_art.py wrote nothing"
  exit 1
fi
if [ "$stale" -ne 0 ]; then
  echo "regenerate with: /usr/bin/python3 content/tools/make_art.py   (in $root)"
  exit 1
fi
