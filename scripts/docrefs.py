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
MEMBER = re.compile(r"^(~?[A-Za-z_]\w*)::(~?\w+)\*?(?:\(\))?$")
# Scopes the tree does not declare: the standard library's, Qt's and GoogleTest's.
OUTSIDE_SCOPES = {"std", "Qt", "QTest", "testing", "benchmark"}
TEST = re.compile(r"^([A-Z]\w*)\.(\*|[A-Z]\w*\*?)$")
TEST_DECLARATION = re.compile(r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*(\w+)\s*,\s*(\w+)\s*\)")
QT_CLASS = re.compile(r"^Q(?!el)[A-Z]")
CLASS = re.compile(r"^[TIE][A-Z]\w*[a-z]\w*$")
# Any other name of code: a class, function or constant in CamelCase or camelCase, called or not.
CODE_NAME = re.compile(r"^(?=\w*[a-z])(?=\w*[A-Z])[A-Za-z_]\w*(?:\(\))?$")
SCOPE_HEAD = re.compile(r"\b(class|struct|union|namespace|enum(?:\s+class|\s+struct)?)\s+(?:alignas\([^)]*\)\s*)?(\w+)"
                        r"\s*(?:final\s*)?(?::\s*([^{;]*))?\{")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*(?:typename\s+)?([\w:]+)")


def code_literals(text):
    """The text with comments blanked and literals kept."""
    return COMMENT_OR_LITERAL.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)) if m.group(0).startswith("/") else m.group(0),
                                  text)


def code_of(text):
    """The text with comments and literals blanked, line breaks kept."""
    return COMMENT_OR_LITERAL.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def without_parameters(text):
    """The text with what parentheses hold left out: a parameter's name is no member."""
    previous = None
    while previous != text:
        previous, text = text, re.sub(r"\([^()]*\)", "()", text)
    return text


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
                own = body if kind == "namespace" else without_parameters(declarations(body))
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


class Tree:
    """What the documents may name: the files and folders, the sources' scopes, tests and words."""

    def __init__(self, files, sources, build_texts=()):
        self.files = set(files)
        self.names = {Path(f).name for f in files}
        self.folders = {str(p) for f in files for p in Path(f).parents}
        self.tests = {(m.group(1), m.group(2)) for f, t in sources.items() if f.startswith("tests/")
                      for m in TEST_DECLARATION.finditer(t)}
        self.suites = {suite for suite, _ in self.tests}
        self.scopes = Scopes(sources.values())
        # Every word of the sources' code and literals (a late-bound name is a literal), comments left out.
        self.words = {w for t in sources.values() for w in re.findall(r"\w+", code_literals(t))}
        self.late_bound = {w.lower() for t in sources.values()
                           for m in re.finditer(r'"(?:\\.|[^"\\\n])*"', code_literals(t))
                           for w in re.findall(r"\w+", m.group(0))}
        # The build's own names (its types and options) count as the tree's.
        self.words |= {w for t in build_texts for w in re.findall(r"\w+", t)}

    def judge(self, ref):
        """Why ref names nothing in the tree; None when it names something (or is no name of the tree)."""
        if PATH.match(ref) and not ref.startswith("build/"):
            path = ref.rstrip("/")
            if "*" in path:
                ok = any(Path(f).match(path) for f in self.files) or any(Path(d).match(path) for d in self.folders)
            else:
                # a source named without its extension stands for its header and source
                ok = path in self.files or path in self.folders or f"{path}.h" in self.files or f"{path}.cpp" in self.files
            return None if ok else "no such file or folder"
        if BARE_FILE.match(ref):
            return None if ref in self.names else "no file of that name"
        member = MEMBER.match(ref)
        if member and not QT_CLASS.match(ref) and member.group(1) not in OUTSIDE_SCOPES:
            cls, name = member.groups()
            if not self.scopes.known(cls):
                return "no such class or namespace"
            found = self.scopes.resolve(cls, name)
            return None if found else (f"{cls} and its bases declare no {name}" if found is False else
                                       f"{cls} and its own bases declare no {name}; its Qt bases are not read")
        test = TEST.match(ref)
        if test:
            suite, name = test.groups()
            if name == "*":
                ok = suite in self.suites
            elif name.endswith("*"):
                ok = any(s == suite and t.startswith(name[:-1]) for s, t in self.tests)
            else:
                ok = (suite, name) in self.tests
            return None if ok else "no such test"
        if CLASS.match(ref) or CODE_NAME.match(ref):
            name = ref[:-2] if ref.endswith("()") else ref
            # A late-bound name is found without regard to case; a short one may name a prefix.
            ok = name in self.words or name.lower() in self.late_bound or (
                len(name) <= 3 and any(w.startswith(name) for w in self.words))
            return None if ok else "named nowhere in the sources' code or build"
        return None


# Planted references and whether they name something in the planted tree.
SELF_TEST_REFS = [
    ("names::Count", True), ("names::Other", False), ("TEditing::watched", False), ("TEditing::event", False),
    ("Suite.Prefix*", True), ("Suite.Other*", False), ("Suite.*", True), ("Suite.PrefixedCase", True),
    ("Other.*", False), ("EmbeddedThing", True), ("EmbeddedStore", False), ("scanNumber()", False),
    ("BrokerCore", False), ("getAssigned", True), ("GetAssigned", True), ("TTree", True), ("TGone", False),
    ("tests/a/x.cpp", True), ("tests/a/y.cpp", False),
]
SELF_TEST_TESTS = """
TEST(Suite, PrefixedCase) {}
class EmbeddedThing {};
void call() { invoke("getAssigned"); } // BrokerCore, EmbeddedStore
"""


def self_test_references():
    tree = Tree(["tests/a/x.cpp", "a/y.h"], {"tests/a/x.cpp": SELF_TEST_TESTS, "a/y.h": SELF_TEST_SOURCE})
    failures = [f"docrefs self-test: `{ref}` {'refused' if want else 'passed'}"
                for ref, want in SELF_TEST_REFS if (tree.judge(ref) is None) != want]
    for line in failures:
        print(line, file=sys.stderr)
    return len(failures)


def main(argv):
    if self_test() or self_test_references():
        return 1
    files = tracked()
    sources = {f: (ROOT / f).read_text(encoding="utf-8", errors="replace")
               for f in files if f.endswith((".h", ".cpp"))}
    build = [(ROOT / f).read_text(encoding="utf-8", errors="replace")
             for f in files if f.endswith(("CMakeLists.txt", ".cmake", ".sh"))]
    tree = Tree(files, sources, build)
    docs = sorted(argv[1:]) if len(argv) > 1 else sorted(str(p.relative_to(ROOT)) for p in (ROOT / "docs").rglob("*.md"))
    missing = []
    for doc in docs:
        for lineno, line in enumerate((ROOT / doc).read_text(encoding="utf-8").split("\n"), 1):
            for ref in references(line):
                what = tree.judge(ref)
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
