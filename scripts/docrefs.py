#!/usr/bin/env python3
"""Holds docs/ to the tree: every backticked path, class, Class::member and Suite.Test there names
something that exists. Exits 1 and names each reference that does not."""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCES = ("*.h", "*.cpp")
PATH = re.compile(r"^\.?[\w.-]+(?:/[\w.*-]+)+/?$")
BARE_FILE = re.compile(r"^[\w-]+\.(?:h|cpp|py|sh|txt|cmake)$")
MEMBER = re.compile(r"^(~?[A-Z]\w*)::(~?\w+)\*?(?:\(\))?$")
TEST = re.compile(r"^([A-Z]\w*)\.(\*|[A-Z]\w*)$")
TEST_DECLARATION = re.compile(r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*(\w+)\s*,\s*(\w+)\s*\)")
QT_CLASS = re.compile(r"^Q(?!el)[A-Z]")
CLASS = re.compile(r"^[TIE][A-Z]\w*[a-z]\w*$")


def tracked():
    out = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=ROOT, capture_output=True,
                         text=True, check=True).stdout.split("\n")
    return [f for f in out if f and (ROOT / f).exists()]


def references(text):
    for token in re.findall(r"`([^`\n]+)`", text):
        token = token.strip()
        include = re.match(r'^#include "([^"]+)"$', token)
        yield include.group(1) if include else token


def main(argv):
    files = tracked()
    names = {Path(f).name for f in files}
    folders = {str(p) for f in files for p in Path(f).parents}
    sources = {f: (ROOT / f).read_text(encoding="utf-8", errors="replace")
               for f in files if f.endswith((".h", ".cpp"))}
    tests = {(m.group(1), m.group(2)) for f, t in sources.items() if f.startswith("tests/")
             for m in TEST_DECLARATION.finditer(t)}
    suites = {suite for suite, _ in tests}
    docs = sorted(argv[1:]) if len(argv) > 1 else sorted(str(p.relative_to(ROOT)) for p in (ROOT / "docs").rglob("*.md"))
    missing = []
    for doc in docs:
        for lineno, line in enumerate((ROOT / doc).read_text(encoding="utf-8").split("\n"), 1):
            for ref in references(line):
                what = None
                if PATH.match(ref) and not ref.startswith("build/"):
                    path = ref.rstrip("/")
                    if "*" in path:
                        ok = any(Path(f).match(path) for f in files) or any(
                            Path(d).match(path) for d in folders)
                    else:
                        # a source named without its extension stands for its header and source
                        ok = path in files or path in folders or f"{path}.h" in files or f"{path}.cpp" in files
                    what = None if ok else "no such file or folder"
                elif BARE_FILE.match(ref):
                    what = None if ref in names else "no file of that name"
                elif MEMBER.match(ref) and not QT_CLASS.match(ref):
                    cls, member = MEMBER.match(ref).groups()
                    declared = re.compile(r"\b(?:class|struct|using|namespace)\s+" + re.escape(cls) + r"\b")
                    used = re.compile(r"\b" + re.escape(member.lstrip("~")) + r"\b")
                    ok = any(declared.search(t) for t in sources.values()) and any(
                        cls in t and used.search(t) for t in sources.values())
                    what = None if ok else "no such class member"
                elif TEST.match(ref):
                    suite, test = TEST.match(ref).groups()
                    ok = suite in suites if test == "*" else (suite, test) in tests
                    what = None if ok else "no such test"
                elif CLASS.match(ref):
                    word = re.compile(r"\b" + ref + r"\b")
                    what = None if any(word.search(t) for t in sources.values()) else "named nowhere in the sources"
                if what:
                    missing.append(f"{doc}:{lineno}: `{ref}`: {what}")
    for line in missing:
        print(line, file=sys.stderr)
    if missing:
        print(f"docrefs: {len(missing)} reference(s) in the documents name nothing in the tree.", file=sys.stderr)
        return 1
    print("Every path, member and test the documents name exists.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
