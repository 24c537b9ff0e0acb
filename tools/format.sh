#!/usr/bin/env bash
# The layout check of the C++ sources against .clang-format, with Debian's clang-format 14 (the
# version matters: each release lays some code out differently).
#   tools/format.sh check   every C++ file of the tree must be laid out as clang-format lays it,
#                           except those in tools/format-pending.txt (files written before the
#                           check, still to be formatted once); exit status 1 names the others
#   tools/format.sh fix     formats every C++ file, pending ones included, and empties the list
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-check}
pending=tools/format-pending.txt

clang_format=
for c in clang-format-14 clang-format; do
  if command -v "$c" >/dev/null 2>&1 && "$c" --version | grep -q 'version 14\.'; then
    clang_format=$c
    break
  fi
done
if [ -z "$clang_format" ]; then
  echo "format: clang-format 14 is not installed (tools/setup-deps.sh installs clang-format-14)" >&2
  exit 1
fi

# The tree's C++ files: those git knows, and new ones not yet added (but not what .gitignore keeps out).
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc' | sort -u |
  while read -r f; do [ -f "$f" ] && echo "$f"; done)

case "$mode" in
  fix)
    printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" "$clang_format" -i
    : >"$pending"
    echo "format: ${#files[@]} files formatted; $pending is empty"
    ;;
  check)
    declare -A skip=()
    if [ -f "$pending" ]; then
      while read -r f; do [ -n "$f" ] && skip[$f]=1; done < <(grep -v '^#' "$pending")
    fi
    checked=()
    for f in "${files[@]}"; do [ -z "${skip[$f]:-}" ] && checked+=("$f"); done
    # Each file on its own, so that the report lists the files, not clang-format's diagnostics.
    bad=$(printf '%s\0' "${checked[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
      '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$clang_format" | sort)
    if [ -n "$bad" ]; then
      echo "format: these files differ from .clang-format (git clang-format formats the lines you changed):" >&2
      echo "$bad" | sed 's/^/  /' >&2
      exit 1
    fi
    echo "format: ${#checked[@]} files laid out as .clang-format says (${#skip[@]} still pending in $pending)"
    ;;
  *)
    echo "usage: tools/format.sh [check|fix]" >&2
    exit 2
    ;;
esac
