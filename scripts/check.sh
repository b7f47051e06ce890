#!/usr/bin/env bash
# Checks that every C++ source, tracked or new and not ignored, follows .clang-format (Debian's
# clang-format 14; other versions format differently), that the program keeps the written habits
# (scripts/habits.py; accepted exceptions in scripts/habit-exceptions.txt) and that every path, class,
# member (in its class or bases) and test the documents name exists (scripts/docrefs.py). Fails and names the lines that differ. To reformat the
# whole tree:
#   git ls-files '*.h' '*.cpp' | xargs clang-format-14 -i
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$format" ]; then
  echo "check.sh: clang-format 14 is not installed (scripts/deps.sh installs it)." >&2
  exit 2
fi
version=$("$format" --version | grep -o 'version [0-9]*' | cut -d' ' -f2)
if [ "$version" != 14 ]; then
  echo "check.sh: $format is version $version; the formatting rules are checked with version 14." >&2
  exit 2
fi
if ! git ls-files -z -co --exclude-standard '*.h' '*.cpp' | xargs -0 -r "$format" --dry-run -Werror; then
  echo "check.sh: the lines above differ from .clang-format ('git clang-format' reformats changed lines)." >&2
  exit 1
fi
echo "Every C++ source follows .clang-format."
python3 scripts/habits.py
python3 scripts/docrefs.py
