#!/usr/bin/env bash
# Every picture the README and the files of docs/ show is committed: each image a Markdown
# link names exists beside the file that names it. (tests/shell/tst_obrazy checks that each
# picture the program makes is in docs/obrazy/ and of the current size.)
# Usage: check-doc-pictures.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0
count=0
for doc in README.md docs/*.md; do
  while IFS= read -r picture; do
    count=$((count + 1))
    if [ ! -f "$(dirname "$doc")/$picture" ]; then
      echo "FAIL: $doc shows $picture, which is missing" >&2
      status=1
    fi
  done < <(grep -o '!\[[^]]*\]([^)]*\.png)' "$doc" | sed 's/.*(\(.*\))/\1/')
done
[ "$count" -gt 0 ] || { echo "FAIL: no pictures shown at all" >&2; exit 1; }
[ "$status" -eq 0 ] && echo "OK: $count picture links"
exit "$status"
