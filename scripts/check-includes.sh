#!/usr/bin/env bash
# Checks that every #include "…" in src/, tools/, bench/ and tests/ runs the way the folder
# table of README.md allows: its column "links" says which folders each folder may use, and a
# folder may use what those use in turn. The table is the one statement of that direction;
# this script only reads it.
#
#   - A file may include the files of its own folder (the longest folder of the table that
#     holds it) and of every folder its row links, directly or through another row.
#   - A folder in the links column is named as in the table (`tests/support`), below src/
#     (`platform/core`), or by its library (`mervo_shell`).
#   - tests/ mirrors the folders it tests: a file in tests/X may use src/X or tools/X (or, for
#     a folder such as tests/customer that holds the tests of several, what all of them may
#     use), the files of its own folder and of the folders above it inside tests/, and what the
#     tests row links. A folder below tests/ with a row of its own follows that row instead.
#   - An include is looked up beside the file first, then below src/, then in the folders
#     above the file's own, then in the folders of the table. ui_*.h and *.moc are made by
#     the build from the folder's own sources.
#
# Prints each offending include as FILE:LINE with the include and the rule it breaks, and fails.
# Usage: check-includes.sh [ROOT]   (ROOT: a checkout, the one holding this script by default)
# Exit code 0 all follow the table, 1 some do not, 2 the table cannot be read.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
[ -f README.md ] || {
  echo "check-includes.sh: no README.md in $PWD" >&2
  exit 2
}
files=$(mktemp)
trap 'rm -f "$files"' EXIT
for top in src tools bench tests; do
  [ ! -d "$top" ] || find "$top" -type f
done | LC_ALL=C sort >"$files"

LC_ALL=C awk -v files="$files" '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function die(msg) { print "README.md: " msg > "/dev/stderr"; broken = 1; exit 2 }
# The `quoted` names of a cell, into out[1..n]; returns n.
function quoted(cell, out,    n, rest) {
  n = 0; rest = cell
  while (match(rest, /`[^`]+`/)) {
    out[++n] = substr(rest, RSTART + 1, RLENGTH - 2)
    sub(/\/$/, "", out[n])
    rest = substr(rest, RSTART + RLENGTH)
  }
  return n
}
function dirname(p) { return p ~ /\// ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "" }
function basename(p) { sub(/.*\//, "", p); return p }
# a/b/../c -> a/c; "" when it climbs out of the checkout.
function normal(p,    n, parts, out, i, k) {
  n = split(p, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (k == 0) return ""; k--; continue }
    out[++k] = parts[i]
  }
  p = ""
  for (i = 1; i <= k; i++) p = p (i > 1 ? "/" : "") out[i]
  return p
}
# The folder of the table that holds path p (the longest), "" when none does.
function owner(p,    d) {
  for (d = dirname(p); d != ""; d = dirname(d))
    if (d in isFolder) return d
  return ""
}
function within(p, d) { return p == d || index(p, d "/") == 1 }
# Every folder f reaches through the links column, into reach[f, g].
function reachAll(f,    g, h) {
  if (f in closed) return
  if (f in closing) die("the links column goes round in a circle through `" f "`")
  closing[f] = 1
  for (g in isFolder)
    if ((f, g) in links) {
      reach[f, g] = 1
      reachAll(g)
      for (h in isFolder) if ((g, h) in reach) reach[f, h] = 1
    }
  delete closing[f]
  closed[f] = 1
}
# The folders of the table a tests/ folder stands for: src/X, tools/X and those below them.
function mirrored(d, out,    x, g, n) {
  x = substr(d, length("tests/") + 1); n = 0
  if (d == "tests" || x == "") return 0
  for (g in isFolder)
    if (within(g, x) || within(g, "src/" x)) out[++n] = g
  return n
}
# What a file in folder d owned by row folder o may use: allowed[g] = 1, the text in said.
function allowedFor(d, o, allowed,    g, m, mirror, i, ok, text) {
  for (g in allowed) delete allowed[g]
  for (g in isFolder) if ((o, g) in reach) allowed[g] = 1
  if (o != "tests") return
  m = mirrored(d, mirror)
  for (g in isFolder) {
    ok = m > 0
    for (i = 1; i <= m && ok; i++) ok = g == mirror[i] || (mirror[i], g) in reach
    if (ok) allowed[g] = 1
  }
}
function listOf(allowed, extra,    g, n, names, i, j, t, s) {
  n = 0
  for (g in allowed) names[++n] = g
  for (i = 2; i <= n; i++)
    for (j = i; j > 1 && names[j - 1] > names[j]; j--) { t = names[j]; names[j] = names[j - 1]; names[j - 1] = t }
  s = ""
  for (i = 1; i <= n; i++) s = s (i > 1 ? ", " : "") names[i]
  if (extra != "") s = s (s == "" ? "" : ", ") extra
  return s == "" ? "nothing outside itself" : s
}
# Where an include of file f lands: the path, "generated", or "".
function resolve(f, inc,    p, d, g, found, n) {
  p = normal(dirname(f) "/" inc)
  if (p in exists) return p
  p = normal("src/" inc)
  if (p in exists) return p
  for (d = dirname(dirname(f)); d != ""; d = dirname(d)) {
    p = normal(d "/" inc)
    if (p in exists) return p
  }
  n = 0
  for (g in isFolder) {
    p = normal(g "/" inc)
    if (p in exists) { found = p; n++ }
  }
  if (n == 1) return found
  if (n > 1) return "ambiguous"
  if (basename(inc) ~ /^ui_.*\.h$/ || inc ~ /\.moc$/) return "generated"
  return ""
}

BEGIN {
  while ((getline line < files) > 0) exists[line] = 1
  close(files)
}
# The folder table: the first table whose header has the columns folder and links.
!inTable && !done && /^\|/ {
  n = split($0, cell, "|")
  for (i = 2; i < n; i++) {
    h = trim(cell[i])
    if (h == "folder") folderCol = i
    if (h == "links") linksCol = i
    if (h ~ /^library/) libraryCol = i
  }
  if (folderCol && linksCol && libraryCol) { inTable = 1; next }
  folderCol = linksCol = libraryCol = 0
}
inTable && /^\|[ \t]*:?-/ { next }
inTable && /^\|/ {
  n = split($0, cell, "|")
  row++
  nf = quoted(cell[folderCol], fs)
  if (nf == 0) die("a row of the folder table names no folder: " $0)
  nl = quoted(cell[libraryCol], ls)
  nk = quoted(cell[linksCol], ks)
  for (i = 1; i <= nf; i++) {
    isFolder[fs[i]] = 1
    for (j = 1; j <= nl; j++) library[ls[j]] = fs[1]
    for (j = 1; j <= nk; j++) wanted[fs[i], j] = ks[j]
    wantedCount[fs[i]] = nk
  }
  next
}
inTable { inTable = 0; done = 1 }
END {
  if (broken) exit 2
  if (!row) die("no folder table (columns folder, library or program, links)")
  # The links column names folders by their path, their path below src/, or their library.
  for (f in isFolder)
    for (j = 1; j <= wantedCount[f]; j++) {
      t = wanted[f, j]
      if (t in isFolder) g = t
      else if (("src/" t) in isFolder) g = "src/" t
      else if (t in library) g = library[t]
      else die("`" t "` in the links of `" f "` names no folder or library of the table")
      links[f, g] = 1
    }
  for (f in isFolder) reachAll(f)
  if (broken) exit 2

  bad = 0; checked = 0
  while ((getline f < files) > 0) {
    if (f !~ /\.(h|hpp|cpp|cc|cxx)$/) continue
    d = dirname(f); o = owner(f)
    if (o == "") { print f ": lies in no folder of the folder table in README.md"; bad++; continue }
    allowedFor(d, o, allowed)
    lineNo = 0
    while ((getline line < f) > 0) {
      lineNo++
      if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
      inc = line; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
      checked++
      p = resolve(f, inc)
      if (p == "generated") continue
      where = f ":" lineNo ": #include \"" inc "\""
      if (p == "") { print where ": names no file of the tree"; bad++; continue }
      if (p == "ambiguous") { print where ": names files in several folders of the table"; bad++; continue }
      t = owner(p)
      if (t == o && (o != "tests" || within(d, dirname(p)))) continue
      if (t in allowed) continue
      who = o == "tests" ? d : o
      what = t == "" ? p : t == "tests" ? dirname(p) : t
      extra = o == "tests" ? "its own folder and those above it in tests/" : ""
      print where ": " who " uses " what ", which the folder table in README.md does not" \
            " allow (" who " may use: " listOf(allowed, extra) ")"
      bad++
    }
    close(f)
  }
  if (bad) { print bad " include(s) against the folder table in README.md"; exit 1 }
  print "OK: " checked " includes follow the folder table in README.md"
}
' README.md
