#!/usr/bin/env python3
"""Holds docs/ to the tree: every backticked path, class, Class::member and Suite.Test there names
something that exists. Exits 1 and names each reference that does not."""
import re
import subprocess
import sys
from pathlib import Path

from cxxtext import COMMENT_OR_LITERAL, braced

ROOT = Path(__file__).resolve().parent.parent
SOURCES = ("*.h", "*.cpp")
PATH = re.compile(r"^\.?[\w.-]+(?:/[\w.*-]+)+/?$")
BARE_FILE = re.compile(r"^[\w-]+\.(?:h|cpp|py|sh|txt|cmake)$")
MEMBER = re.compile(r"^(~?[A-Z]\w*)::(~?\w+)\*?(?:\(\))?$")
TEST = re.compile(r"^([A-Z]\w*)\.(\*|[A-Z]\w*)$")
TEST_DECLARATION = re.compile(r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*(\w+)\s*,\s*(\w+)\s*\)")
QT_CLASS = re.compile(r"^Q(?!el)[A-Z]")
CLASS = re.compile(r"^[TIE][A-Z]\w*[a-z]\w*$")
SCOPE_HEAD = re.compile(r"\b(class|struct|union|namespace|enum(?:\s+class|\s+struct)?)\s+(?:alignas\([^)]*\)\s*)?(\w+)"
                        r"\s*(?:final\s*)?(?::\s*([^{;]*))?\{")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*(?:typename\s+)?([\w:]+)")


def code_of(text):
    """The text with comments and literals blanked, line breaks kept."""
    return COMMENT_OR_LITERAL.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def declarations(body):
    """A class body's own declarations: nested blocks left out but for enums, whose values are the
    class's names too."""
    out, depth, i = [], 0, 0
    while i < len(body):
        c = body[i]
        if c == "{":
            head = body[max(0, i - 200) : i]
            if re.search(r"\benum\b[^;{}()]*$", head):
                end = braced(body, i)
                out.append(body[i:end])
                i = end
                continue
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0:
            out.append(c)
        i += 1
    return "".join(out)


class Scopes:
    """The classes, structs, enums and namespaces of the sources with their own declarations and bases."""

    def __init__(self, sources):
        self.bodies, self.bases, self.aliases = {}, {}, {}
        for text in sources:
            code = code_of(text)
            for m in SCOPE_HEAD.finditer(code):
                kind, name, bases = m.groups()
                start = m.end() - 1
                body = code[start + 1 : braced(code, start) - 1]
                own = body if kind == "namespace" else declarations(body)
                self.bodies.setdefault(name, []).append(own)
                for base in re.split(r",(?![^<]*>)", bases or ""):
                    base = re.sub(r"<.*", "", base, flags=re.S)
                    base = re.sub(r"\b(?:public|protected|private|virtual)\b", "", base).strip()
                    if base:
                        self.bases.setdefault(name, set()).add(base.split("::")[-1])
            for m in ALIAS.finditer(code):
                self.aliases.setdefault(m.group(1), m.group(2).split("::")[-1])

    def known(self, name):
        return name in self.bodies or name in self.aliases

    def resolve(self, cls, member, seen=None):
        """True when member is declared in cls or one of its bases; None when a base outside the sources
        (a Qt class) might declare it."""
        seen = seen if seen is not None else set()
        if cls in seen:
            return False
        seen.add(cls)
        if cls not in self.bodies and cls in self.aliases:
            return self.resolve(self.aliases[cls], member, seen)
        word = re.compile(r"(?<![\w~])" + re.escape(member) + r"\b" if not member.startswith("~")
                          else r"~\s*" + re.escape(member[1:]) + r"\b")
        if any(word.search(body) for body in self.bodies.get(cls, [])):
            return True
        outside = False
        for base in self.bases.get(cls, ()):
            if not self.known(base):
                outside = True
                continue
            found = self.resolve(base, member, seen)
            if found:
                return True
            outside = outside or found is None
        return None if outside else False


# Planted sources and the member references that must resolve in them or be refused.
SELF_TEST_SOURCE = """
template <class Hooks> class THooksScope
{
public:
    static const Hooks &InForce();
};
class TBase : public QObject
{
public:
    void Shown();
    enum TKind { kOne, kTwo };
    // void Commented();
};
class TTree final : public TBase, private THooksScope<int>
{
    void paint() { helper(); }
    int m_count{0};
};
class TEditing
{
    bool filterWhileEditing(QObject *watched, QEvent *event);
    ~TEditing();
};
using TEditingScope = THooksScope<TEditing>;
namespace names
{
constexpr int Count = 1;
}
"""
SELF_TEST = [
    ("TTree", "Shown", True), ("TTree", "kTwo", True), ("TTree", "InForce", True), ("TTree", "m_count", True),
    ("TEditing", "filterWhileEditing", True), ("TEditing", "~TEditing", True), ("TEditingScope", "InForce", True),
    ("names", "Count", True),
    ("TTree", "filterWhileEditing", False), ("TTree", "helper", False), ("TBase", "Commented", False),
    ("TBase", "paint", False), ("TEditing", "Shown", False), ("names", "Other", False),
]


def self_test():
    scopes = Scopes([SELF_TEST_SOURCE])
    failures = [f"docrefs self-test: {cls}::{member} {'not found' if want else 'wrongly found'}"
                for cls, member, want in SELF_TEST if bool(scopes.resolve(cls, member)) != want]
    for line in failures:
        print(line, file=sys.stderr)
    return len(failures)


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
    if self_test():
        return 1
    files = tracked()
    names = {Path(f).name for f in files}
    folders = {str(p) for f in files for p in Path(f).parents}
    sources = {f: (ROOT / f).read_text(encoding="utf-8", errors="replace")
               for f in files if f.endswith((".h", ".cpp"))}
    tests = {(m.group(1), m.group(2)) for f, t in sources.items() if f.startswith("tests/")
             for m in TEST_DECLARATION.finditer(t)}
    suites = {suite for suite, _ in tests}
    scopes = Scopes(sources.values())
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
                    if not scopes.known(cls):
                        what = "no such class"
                    else:
                        found = scopes.resolve(cls, member)
                        what = None if found else (
                            f"{cls} and its bases declare no {member}" if found is False else
                            f"{cls} and its own bases declare no {member}; its Qt bases are not read")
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
