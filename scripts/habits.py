#!/usr/bin/env python3
"""Holds the written habits of docs/CONTRIBUTING.md over the program's tracked sources.

Each check names the file and line of every offence; an accepted one is listed in
scripts/habit-exceptions.txt by check, file, count and reason: offences beyond the count fail. Exits 1
on any offence or on a listed exception whose count is more than what it matches (the list stays short
and true).
"""
import bisect
import re
import subprocess
import sys
from pathlib import Path

from cxxtext import COMMENT_OR_LITERAL, braced

ROOT = Path(__file__).resolve().parent.parent
PROGRAM = ("app/", "broker/", "columns/", "core/", "platform/", "treelist/", "ui/")
EXCEPTIONS = ROOT / "scripts" / "habit-exceptions.txt"
MESSAGE_TABLE = "core/messages/QelServerMessageTable.cpp"
# Where codes and clearance names are given their names.
CODE_HOMES = ("core/messages/", "broker/StoreKinds.h")
NAMES_HEADER = "broker/include/ClearanceNames.h"
COLUMN_NAMES_HEADER = "broker/include/ColumnNames.h"


def strip_comments(text):
    """The text with comments blanked (line breaks kept) and string literals kept."""
    def blank(m):
        token = m.group(0)
        return re.sub(r"[^\n]", " ", token) if token.startswith("/") else token
    return COMMENT_OR_LITERAL.sub(blank, text)


def block_after(text, start):
    """The braced block that begins at the first '{' from start (the whole rest when unbalanced)."""
    i = text.find("{", start)
    return text[i : braced(text, i)] if i >= 0 else ""


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


DESTRUCTOR = re.compile(r"^[ \t]*(?:virtual\s+)?~(\w+)\s*\(\s*\)\s*(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?(?:\{|;|=|$)",
                        re.M)
CATCH_ALL = re.compile(r"\bcatch\s*\(\s*\.\.\.\s*\)")
RETHROW = re.compile(r"\bthrow\s*;")
STATIC_FUNCTION = re.compile(r"\bstatic\s+(?:inline\s+)?(?:const\s+)?std::function\s*<")
FUNCTION_ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*std::function\s*<|\btypedef\s+std::function\s*<.*?>\s*(\w+)\s*;", re.S)
CLEARANCE_KEY = re.compile(r"CLEARANCE_LEVEL\w*")
# A bit as a number with any integer suffix or as a shift of one.
INTEGER_SUFFIX = r"(?:[uU](?:ll|LL|l|L|z|Z)?|(?:ll|LL|l|L|z|Z)[uU]?)?"
ONE = r"(?:0x0*)?1" + INTEGER_SUFFIX
# A one in any spelling: plain, cast (static_cast<T>(1), (T)1) or built (T(1), T{1}).
ONE_SHIFTED = (r"(?:\b" + ONE + r"|\bstatic_cast\s*<\s*[\w:]+\s*>\s*\(\s*" + ONE + r"\s*\)|\(\s*[\w:]+\s*\)\s*" + ONE
               + r"|\b\w+\s*(?:\(\s*" + ONE + r"\s*\)|\{\s*" + ONE + r"\s*\}))\s*<<\s*")
CLEARANCE_BIT_ANYWHERE = re.compile(r"\b(?:2097152|0x0*200000)" + INTEGER_SUFFIX + r"\b|" + ONE_SHIFTED + r"21\b", re.I)
CLEARANCE_BIT_NEAR = re.compile(r"\b(?:4096|0x0*1000)" + INTEGER_SUFFIX + r"\b|" + ONE_SHIFTED + r"12\b", re.I)
CLEARANCE_WORDS = re.compile(r"clearance|right|admin", re.I)
# The column names that have their named constant: every name the home header gives one.
COLUMN_CONSTANT = re.compile(r'\bconstexpr\s+QLatin1String\s+\w+\s*[({]\s*"(\w+)"')


def column_name_pattern(header_text):
    names = sorted(set(COLUMN_CONSTANT.findall(header_text)))
    return re.compile(r'"(?:' + "|".join(map(re.escape, names)) + r')"') if names else re.compile(r"(?!)")


COLUMN_NAME = column_name_pattern((ROOT / COLUMN_NAMES_HEADER).read_text(encoding="utf-8"))
TEST_CHECKS = ("qtest-macro",)
QTEST_CHECK = re.compile(r"\b(?:QTRY_\w+|QVERIFY\w*|QCOMPARE\w*|QFAIL|QSKIP|QEXPECT_FAIL)\s*\(")
NUMBER = re.compile(r"(?<![\w.])(\d{6})(?![\w.])")
# Conversions between numbers and text that follow the C library's LC_NUMERIC (QApplication sets it
# from the desktop); Qt's own QString::asprintf does not and is not matched.
C_CALL = r"(?:(?<![\w:.>])|(?<=std::)|(?<=(?<![\w:>])::))"
C_PRINTF = re.compile(C_CALL + r"(?:v?s?n?printf|v?fprintf|v?asprintf|v?sscanf|v?fscanf|v?scanf)\s*\(")
C_FLOAT_CONVERSION = re.compile(r"%[-+ #0'*\d.]*(?:L|l|ll)?[eEfFgGaA]")
C_PARSE = re.compile(C_CALL + r"(?:strto(?:d|f|ld)|atof|sto(?:d|f|ld)|to_string)\s*\(")
C_STREAM = re.compile(r"\bstd::w?(?:i|o)?stringstream\s+(\w+)")
# A stream made for one expression, which no imbue reaches: (std::ostringstream() << v).str().
C_STREAM_TEMPORARY = re.compile(r"\bstd::w?(?:i|o)?stringstream\s*(?:\((?:[^();]|\([^()]*\))*\)|\{[^;{}]*\})\s*(?:<<|>>)")


def server_codes():
    text = (ROOT / MESSAGE_TABLE).read_text(encoding="utf-8")
    return {int(m.group(1)) for m in re.finditer(r"^\s*\{(\d+),", text, re.M) if int(m.group(1)) >= 100000}


def top_level(block):
    """The declarations of a braced block with their own bodies left out."""
    out, depth = [], 0
    for c in block[1:-1]:
        if c == "{":
            depth += 1
            if depth == 1:
                out.append(";")
        elif c == "}":
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


def only_lifetime(name, body):
    """True when a class body declares no function but its constructors, destructor and assignment."""
    for declaration in top_level(body).split(";"):
        head = declaration.split("(", 1)
        if len(head) < 2:
            continue
        words = re.findall(r"[~\w]+|operator\s*=", head[0])
        declared = words[-1] if words else ""
        if declared.lstrip("~") != name and not declared.startswith("operator"):
            return False
    return True


def check_guard(path, text):
    """A struct or class of a .cpp file that only runs code at the end of its life: a guard by hand."""
    if not path.endswith(".cpp"):
        return
    for m in DESTRUCTOR.finditer(text):
        name = m.group(1)
        heads = list(re.finditer(r"\b(?:struct|class)\s+" + name + r"\b[^;{]*\{", text[: m.start()]))
        if heads and only_lifetime(name, block_after(text, heads[-1].start())):
            yield line_of(text, heads[-1].start()), f"hand-written guard {name}: use a guard of the house"


def check_rethrow(path, text):
    """catch (...) whose block rethrows: a cleanup a guard does."""
    for m in CATCH_ALL.finditer(text):
        if RETHROW.search(block_after(text, m.end())):
            yield line_of(text, m.start()), "catch (...) that rethrows: use qScopeGuard or a guard"


def blank_literals(text):
    """The text with the insides of string and character literals blanked, so that braces in them count
    for nothing."""
    def blank(m):
        token = m.group(0)
        return token if token.startswith("/") else token[0] + " " * (len(token) - 2) + token[-1]
    return COMMENT_OR_LITERAL.sub(blank, text)


NAMESPACE_OPENING = re.compile(r'(?:\bnamespace(?:\s+[\w:]+)?|\bextern\s*"C(?:\+\+)?")\s*$')


def namespace_scope(text):
    """A function that tells for a position of text whether it stands at namespace scope (every brace
    around it opens a namespace or a linkage block, and no parenthesis is open: a parameter is no
    variable)."""
    code = blank_literals(text)
    marks, states = [0], [True]
    stack, start, parens = [], 0, 0
    for m in re.finditer(r"[{}();]", code):
        i, c = m.start(), m.group(0)
        if c == "{":
            stack.append((bool(NAMESPACE_OPENING.search(code[start:i])), parens))
            start, parens = i + 1, 0
        elif c == "}":
            if stack:
                parens = stack.pop()[1]
            start = i + 1
        elif c == ";":
            start = i + 1
        elif c == "(":
            parens += 1
        else:
            parens = max(0, parens - 1)
        marks.append(i + 1)
        states.append(parens == 0 and all(kind for kind, _ in stack))
    return lambda pos: states[bisect.bisect_right(marks, pos) - 1]


def template_end(text, i):
    """The position after the '>' that closes the template argument list opened at text[i] ('<')."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] in "<([":
            depth += 1
        elif text[j] in ">)]":
            depth -= 1
            if depth == 0:
                return j + 1
        elif text[j] in ";{":
            break
    return -1


FUNCTION_TYPE = re.compile(r"\bstd::function\s*<")
FUNCTION_ALIAS_POINTER = re.compile(r"\busing\s+(\w+)\s*=\s*[\w:<>\s*&,]*\(\s*\*\s*\)\s*\(")
STORAGE_WORDS = re.compile(r"^(?:(?:static|inline|thread_local|extern|const|constexpr|constinit|mutable|volatile)\b\s*)*")
# The head of a declaration: a type (qualified, with its template arguments, const, pointers and
# references), then the first declarator's name and what follows it.
TYPE_NAME = re.compile(r"(?:typename\s+)?(?:::)?\w+(?:\s*::\s*\w+)*")


ACCESS_LABEL = re.compile(r"(?:\s*(?:(?:public|protected|private)(?:\s+(?:slots|Q_SLOTS))?|signals|Q_SIGNALS)\s*:(?!:))*")


def statements(code):
    """(start, text) of each statement of code (literals blanked): the text from the end of the previous
    statement or brace to the next ';' or '{' (a declaration's initializer braces end it)."""
    start = 0
    for m in re.finditer(r"[;{}]", code):
        # An access label before the statement is no part of it.
        label = ACCESS_LABEL.match(code, start, m.start())
        yield label.end(), code[label.end() : m.start()], m.group(0)
        start = m.end()


def declared_variable(statement, aliases):
    """(type, name, initializer) when statement declares a variable (not a function, alias or class);
    None otherwise. The type keeps its template arguments."""
    text = re.sub(r"\[\[[^\]]*\]\]", " ", statement).strip()
    text = re.sub(r"^(?:template\s*<[^;{]*?>\s*)", "", text)
    if re.match(r"(?:using|typedef|friend|return|namespace|class|struct|union|enum|public|private|protected|case|"
                r"goto|throw|delete|co_return|#)\b", text):
        return None
    head = STORAGE_WORDS.match(text).end()
    m = TYPE_NAME.match(text, head)
    if not m:
        return None
    end = m.end()
    if text[m.start() : end] == "auto" or text[end : end + 1].isspace() or text[end : end + 1] in "<*&(":
        pass
    rest_start = end
    k = end
    while k < len(text) and text[k].isspace():
        k += 1
    if k < len(text) and text[k] == "<":
        close = template_end(text, k)
        if close < 0:
            return None
        rest_start = close
    type_text = text[head:rest_start]
    rest = text[rest_start:]
    pointer = re.match(r"[\s*&]*\(\s*\*\s*(const\s+)?(\w+)\s*\)\s*\(", rest)
    if pointer:
        if pointer.group(1):
            return None
        return type_text + " (*)()", pointer.group(2), rest[pointer.end() :]
    d = re.match(r"\s*(?:const\b\s*)?(?:[*&]\s*(?:const\b\s*)?)*(\w+)\s*(\[[^\]]*\]\s*)?([=,{]|$)", rest)
    if not d or d.group(1) in ("operator", "const") or re.fullmatch(r"\d+", d.group(1)):
        return None
    if type_text.split()[0] in ("else", "do", "if", "while", "for", "switch", "new", "sizeof", "co_await"):
        return None
    return type_text, d.group(1), rest[d.end() - len(d.group(3)) :]


def holds_handler(type_text, initializer, aliases):
    """True when a variable of type_text (auto: its initializer's type) holds a std::function, one of its
    aliases, or a function pointer, also inside another template."""
    names = "|".join(sorted(map(re.escape, aliases))) if aliases else r"(?!)"
    handler = re.compile(r"\bstd::function\s*<|(?<![\w:])(?:" + names + r")\b|\(\s*\*\s*\)")
    if re.fullmatch(r"\s*auto\s*[*&]*\s*", type_text):
        return bool(re.match(r"\s*=\s*(?:std::function\s*<|(?:" + names + r")\b)", initializer))
    return bool(handler.search(type_text))


def function_aliases(texts):
    """The names the sources give to std::function types and to function pointer types."""
    found = {a or b for t in texts for a, b in FUNCTION_ALIAS.findall(t)}
    return found | {a for t in texts for a in FUNCTION_ALIAS_POINTER.findall(t)}


def check_static_function(path, text, aliases=frozenset()):
    """A process-wide handler seam, judged by the declaration: a variable holding a std::function (or one of
    its aliases, or a function pointer; also inside another template: a vector, an optional, a map of them)
    that is static (a class's, a function's, thread_local) or at namespace scope (global, extern, inline, in
    a namespace), a free or static Set…/Install… function that takes a handler, or a setter that hands back
    the one it replaced."""
    seam = "inject a hooks object with a restoring scope"
    found = {}
    code = blank_literals(text)
    scope = namespace_scope(code)
    for start, statement, _ in statements(code):
        if not FUNCTION_TYPE.search(statement) and "(" not in statement and not (
                aliases and re.search(r"\b(?:" + "|".join(map(re.escape, aliases)) + r")\b", statement)):
            continue
        lead = len(statement) - len(statement.lstrip())
        at = start + lead
        static = re.match(r"\s*(?:\[\[[^\]]*\]\]\s*)?(?:(?:inline|const|constexpr|constinit)\s+)*(?:static|thread_local)\b",
                          statement)
        if not static and not scope(at):
            continue
        declared = declared_variable(statement, aliases)
        if declared and holds_handler(declared[0], declared[2], aliases):
            where = "static" if static else "at namespace scope"
            found.setdefault(line_of(text, at), f"handler variable {declared[1]} {where}, a process-wide seam: " + seam)
    names = "|".join(sorted(map(re.escape, aliases))) if aliases else r"(?!)"
    handler = r"(?:const\s+)?(?:(?:" + names + r")\b|std::function\s*<|[\w:<>]+\s*\(\s*\*)"
    setter_params = r"\((?:[^();{}]|\([^()]*\))*?(?:" + handler + r"|\w+\s*<[^;{}]*?std::function\s*<)"
    free_setter = re.compile(r"^[ \t]*((?:static\s+)?)(?:inline\s+)?[\w:<>]+\s+(?:Set|Install)\w*\s*" + setter_params, re.M)
    for m in free_setter.finditer(code):
        if m.group(1) or scope(m.start()):
            what = "static setter" if m.group(1) else "free setter"
            found.setdefault(line_of(text, m.start()), f"{what} of a process-wide handler: " + seam)
    setter = re.compile(r"^\s*(?:static\s+)?(" + names + r"|std::function\s*<[^;{]*?>)\s+(?:\w+::)?(?:Set|Install)\w*"
                        r"\(\s*" + handler, re.M)
    for m in setter.finditer(code):
        found.setdefault(line_of(text, m.start()), "setter seam that returns the handler it replaced: use a hooks object with a restoring scope")
    yield from sorted(found.items())


def class_bodies(code):
    """(name, start, body, default access) of each class, struct and union of code (literals blanked)."""
    for m in re.finditer(r"\b(class|struct|union)\s+(?:alignas\s*\([^)]*\)\s*)?(\w+)\s*(?:final\s*)?(?::[^;{}()]*)?\{", code):
        if re.search(r"\benum\s*$", code[max(0, m.start() - 12) : m.start()]):
            continue
        start = m.end() - 1
        yield m.group(2), m.start(), code[start : braced(code, start)], "private" if m.group(1) == "class" else "public"


def check_static_setting(path, text):
    """A public static data member that is not const: process-wide state anyone may set (a test's setting
    belongs in a restoring scope, a program's state behind the class's members)."""
    code = blank_literals(text)
    for name, start, body, access in class_bodies(code):
        inner = top_level(body)
        pos = 0
        for m in re.finditer(r"\b(public|protected|private)\s*:(?!:)|;", inner):
            piece = inner[pos : m.start()]
            pos = m.end()
            if m.group(1):
                access = m.group(1)
                piece = ""
                continue
            statement = re.sub(r"\b(?:public|protected|private)\s*:(?!:)", "", piece)
            if access != "public" or not re.match(r"\s*(?:inline\s+)?static\b", statement):
                continue
            if re.search(r"\b(?:const|constexpr)\b", statement.split("=")[0]):
                continue
            declared = declared_variable(statement, frozenset())
            if declared:
                found = code.find(statement.strip(), start)
                yield line_of(text, found if found >= 0 else start), (f"public static {declared[1]} of {name}: process-wide state anyone may set; keep it behind "
                             "the class or give tests a restoring scope")


def check_server_code(path, text, codes):
    """A server message code written as a number (or its text) outside the code tables."""
    if path.startswith(CODE_HOMES):
        return
    for m in NUMBER.finditer(text):
        if int(m.group(1)) in codes:
            yield line_of(text, m.start()), f"server code {m.group(1)} as a literal: name it"


def check_clearance(path, text):
    """A clearance bit or clearance field key spelled outside the names header."""
    if path == NAMES_HEADER:
        return
    for lineno, line in enumerate(text.split("\n"), 1):
        if CLEARANCE_KEY.search(line):
            yield lineno, "clearance field key as a literal: use " + NAMES_HEADER
        elif CLEARANCE_BIT_ANYWHERE.search(line) or (CLEARANCE_BIT_NEAR.search(line) and (
                CLEARANCE_WORDS.search(line) or re.search(r'"(?:4096|0x1000)"', line))):
            yield lineno, "clearance bit as a literal: use " + NAMES_HEADER


def call_arguments(text, open_paren):
    """The arguments of the call whose '(' is text[open_paren], split at its top-level commas."""
    args, depth, start = [], 0, open_paren + 1
    code = blank_literals(text)
    for j in range(open_paren, len(code)):
        c = code[j]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:j].strip())
                return args
        elif c == "," and depth == 1:
            args.append(text[start:j].strip())
            start = j + 1
        elif c == ";":
            break
    return args


# Which argument of each printf-family call is its format.
FORMAT_ARGUMENT = {"printf": 0, "scanf": 0, "vprintf": 0, "vscanf": 0, "snprintf": 2, "vsnprintf": 2}
LITERALS = re.compile(r'\s*(?:(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"\s*)+$')
# In the broker, which writes and reads the server's own forms: the user's locale, a double's shortest text.
BROKER_LOCALE = re.compile(r"\bQLocale\s*(?:\(\s*(?!QLocale\s*::\s*C\b)|\{\s*(?!QLocale\s*::\s*C\b)|::\s*system\b)"
                           r"|\bQLocale\s+\w+\s*(?:;|[({]\s*(?!QLocale\s*::\s*C\b))|%L\d")
FLOATING_LITERAL = re.compile(r"^[-+]?(?:\d+\.\d*|\.\d+|\d+[eE][-+]?\d+)(?:[eE][-+]?\d+)?[fFlL]?$")


def floating_names(text):
    """The names text declares as floating (double, float, qreal, long double)."""
    return set(re.findall(r"\b(?:double|float|qreal)\s*(?:const\s*)?[&*]?\s*(\w+)\s*(?=[=;,){\[])", text))


def check_c_locale(path, text):
    """A number converted to or from text by the C library's locale (or, in the broker, by the user's)."""
    for m in C_PRINTF.finditer(text):
        name = re.sub(r"^(?:std)?::", "", m.group(0).rstrip("( "))
        args = call_arguments(text, m.end() - 1)
        index = FORMAT_ARGUMENT.get(name, 1)
        fmt = args[index] if index < len(args) else ""
        if not LITERALS.match(fmt):
            yield line_of(text, m.start()), (f"{m.group(0).rstrip('( ')} with a format that is not a literal: its "
                                             "conversions cannot be told; use a literal format or std::to_chars")
        elif C_FLOAT_CONVERSION.search(fmt):
            yield line_of(text, m.start()), (f"{m.group(0).rstrip('( ')} of a floating value follows the C library's "
                                             "locale: use std::to_chars, QByteArray::number or QString::number")
    for m in re.finditer(r"\boperator\s*<<\s*\(\s*std::w?ostream\s*&", text):
        yield line_of(text, m.start()), ("operator<< onto a caller's stream follows that stream's locale: write the "
                                         "text with std::to_chars or QString::number and hand it over")
    if path.startswith("broker/"):
        for m in BROKER_LOCALE.finditer(text):
            yield line_of(text, m.start()), ("the user's locale in the broker, which speaks the server's form: use "
                                             "QLocale::c(), std::to_chars or ScanNumberText's plain form")
        floating = floating_names(text)
        for m in re.finditer(r"\b(?:QString|QByteArray)\s*::\s*number\s*\(", text):
            args = call_arguments(text, m.end() - 1)
            value = args[0] if args else ""
            if (FLOATING_LITERAL.match(value) or re.match(r"(?:double|float|qreal)\s*\(|static_cast\s*<\s*(?:double|float)", value)
                    or re.fullmatch(r"[\w.>-]*?(\w+)", value) and re.fullmatch(r"[\w.>-]*?(\w+)", value).group(1) in floating
                    or len(args) > 1 and re.match(r"'[eEfFgG]'", args[1])):
                yield line_of(text, m.start()), ("a double's text in the broker: QString::number rounds it to six digits "
                                                 "or shortest form; write the server's plain form with std::to_chars")
    for m in C_PARSE.finditer(text):
        yield line_of(text, m.start()), (f"{m.group(0).rstrip('( ')} follows the C library's locale: use "
                                         "std::from_chars/std::to_chars, QString::toDouble or QString::number")
    for m in C_STREAM.finditer(text):
        if not re.search(r"\b" + m.group(1) + r"\s*\.\s*imbue\s*\(\s*std::locale::classic\s*\(",
                         block_after(text, m.end()) or text[m.end() :]):
            yield line_of(text, m.start()), f"string stream {m.group(1)} without imbue(std::locale::classic())"
    for m in C_STREAM_TEMPORARY.finditer(text):
        yield line_of(text, m.start()), ("temporary string stream follows the C++ global locale: use std::to_chars "
                                         "or a named stream with imbue(std::locale::classic())")
def check_column_name(path, text):
    """A column name that has its named constant, spelled as a literal outside its home."""
    if path == COLUMN_NAMES_HEADER:
        return
    for m in COLUMN_NAME.finditer(text):
        yield line_of(text, m.start()), "column name as a literal: use " + COLUMN_NAMES_HEADER


def check_qtest_macro(path, text):
    """A QtTest check in a GoogleTest test: it reports to QtTest, and a failing one passes the test."""
    if not path.startswith("tests/"):
        return
    for m in QTEST_CHECK.finditer(text):
        yield line_of(text, m.start()), (f"{m.group(0).rstrip('( ')} reports to QtTest, not GoogleTest: use "
                                         "ASSERT_TRUE(QTest::qWaitFor(...)), an ASSERT/EXPECT, FAIL() or GTEST_SKIP()")


def load_exceptions():
    """(check, file, count, line) for each accepted exception: count offences of that check in that file."""
    rows = []
    for lineno, raw in enumerate(EXCEPTIONS.read_text(encoding="utf-8").split("\n"), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 3)
        if len(parts) < 4 or not parts[2].isdigit() or int(parts[2]) < 1:
            sys.exit(f"{EXCEPTIONS.name}:{lineno}: needs a check, a file, a count of at least 1 and a reason")
        rows.append((parts[0], parts[1], int(parts[2]), lineno))
    return rows


# Each check against a planted offence and the nearest case it must let pass: (check, file, text, offends).
SELF_TEST = [
    ("guard", "a/x.cpp", "struct T {\n    T() { on(); }\n    ~T() { off(); }\n} t;\n", True),
    ("guard", "a/x.cpp", "struct T {\n    bool &flag;\n    ~T() { flag = false; }\n};\n", True),
    ("guard", "a/x.cpp", "class T\n{\npublic:\n    ~T() { off(); }\n    void Watch();\n};\n", False),
    ("guard", "a/x.h", "struct T {\n    ~T() { off(); }\n};\n", False),
    ("guard", "a/x.cpp", "void f()\n{\n    g(~TFlags(a));\n}\n", False),
    ("rethrow", "a/x.cpp", "try {\n    f();\n} catch (...) {\n    undo();\n    throw;\n}\n", True),
    ("rethrow", "a/x.cpp", "try {\n    f();\n} catch (...) {\n    if (a) {\n        throw;\n    }\n}\n", True),
    ("rethrow", "a/x.cpp", "try {\n    f();\n} catch (...) {\n    throw Other();\n}\n", False),
    ("rethrow", "a/x.cpp", "try {\n    f();\n} catch (const E &) {\n    throw;\n}\n", False),
    ("rethrow", "a/x.cpp", "try {\n    f();\n} catch (...) {\n    // throw;\n}\n", False),
    ("static-function", "a/x.h", "    static std::function<void()> OnClose;\n", True),
    ("static-function", "a/x.cpp", "    static const std::function<int()> source = f;\n", True),
    ("static-function", "a/x.h", "    static void Register(int id, std::function<void()> factory);\n", False),
    ("static-function", "a/x.h", "struct T {\n    std::function<void()> OnClose;\n};\n", False),
    ("static-function", "a/x.cpp", "std::function<QString()> UserName = [] { return QString(); };\n", True),
    ("static-function", "a/x.h", "extern std::function<void(TCustomdxTreeList *tree)> HideHint;\n", True),
    ("static-function", "a/x.cpp", "namespace\n{\nstd::function<void(int, const QString &)> g_help;\n}\n", True),
    ("static-function", "a/x.h", "namespace a::b\n{\ninline TTimerFactory factory;\n} // namespace a::b\n", True),
    ("static-function", "a/x.cpp", "const char *open = \"{\";\nstd::function<void()> onClose{};\n", True),
    ("static-function", "a/x.h", "void SetHelp(std::function<void(int context, const QString &file)> help);\n", True),
    ("static-function", "a/x.h", "void InstallFactory(int id, const TTimerFactory &factory);\n", True),
    ("static-function", "a/x.cpp", "void f()\n{\n    std::function<void()> done = [] {};\n}\n", False),
    ("static-function", "a/x.cpp", "namespace\n{\nstruct TLink {\n    std::function<bool(QObject *)> take;\n};\n}\n",
     False),
    ("static-function", "a/x.h", "std::function<void()> MakeHandler(int id);\n", False),
    ("static-function", "a/x.h", "void Run(std::function<void()> done = {}, TTimerFactory f = {});\n", False),
    ("static-function", "a/x.h", "using TTimerFactory = std::function<void()>;\n", False),
    ("static-function", "a/x.cpp", "void TFoo::SetOnClose(std::function<void()> handler)\n{\n}\n", False),
    ("static-function", "a/x.cpp", "    static TTimerFactory f;\n", True),
    ("static-function", "a/x.cpp", "    static const TTimerFactory open = [] {};\n", True),
    ("static-function", "a/x.h", "TTimerFactory SetTimerFactory(TTimerFactory factory);\n", True),
    ("static-function", "a/x.h", "std::function<void()> SetOnClose(std::function<void()> handler);\n", True),
    ("static-function", "a/x.h", "class T\n{\npublic:\n    void SetTimerFactory(TTimerFactory factory);\n};\n", False),
    ("static-function", "a/x.h", "    static TTimerFactory Defaults();\n", False),
    ("static-function", "a/x.cpp", "    static TTimerHooks hooks;\n", False),
    ("static-function", "a/x.cpp", "std::vector<std::function<void()>> g_listeners;\n", True),
    ("static-function", "a/x.cpp", "namespace\n{\nstd::optional<std::function<void()>> g_hook;\n}\n", True),
    ("static-function", "a/x.cpp", "void f()\n{\n    static std::map<int, std::function<void()>> handlers;\n}\n", True),
    ("static-function", "a/x.cpp", "    static thread_local std::function<void()> hook;\n", True),
    ("static-function", "a/x.cpp", "std::function<void()> first, second;\n", True),
    ("static-function", "a/x.h", "inline auto h = std::function<void(int)>();\n", True),
    ("static-function", "a/x.h", "struct T {\n    static void SetHook(std::function<void()> hook);\n};\n", True),
    ("static-function", "a/x.cpp", "void (*g_hook)(int) = nullptr;\n", True),
    ("static-function", "a/x.h", "void SetHook(void (*hook)(int));\n", True),
    ("static-function", "a/x.h", "class T\n{\npublic:\n    static std::vector<TTimerFactory> Factories;\n};\n", True),
    ("static-function", "a/x.h", "struct T {\n    std::vector<std::function<void()>> listeners;\n};\n", False),
    ("static-function", "a/x.cpp", "void f()\n{\n    std::optional<std::function<void()>> done;\n}\n", False),
    ("static-function", "a/x.h", "void Walk(int (*visit)(int));\nstatic int Count(std::vector<int> v);\n", False),
    ("static-function", "a/x.h", "inline auto n = std::vector<int>();\nstatic const char *const names[] = {\"a\"};\n", False),
    ("static-function", "a/x.cpp", "int (*const g_pick)(int) = &pick;\n", False),
    ("static-setting", "a/x.h", "class T\n{\npublic:\n    static QString FolderOverride;\n};\n", True),
    ("static-setting", "a/x.h", "struct T {\n    int a;\n    inline static bool Failed = false;\n};\n", True),
    ("static-setting", "a/x.h", "class T\n{\n    static QString folder;\n};\n", False),
    ("static-setting", "a/x.h", "class T\n{\npublic:\n    static const QString Name;\n    static constexpr int Count = 2;\n"
     "    static QString Folder();\n    QString Own;\n};\n", False),
    ("static-setting", "a/x.h", "class T\n{\nprivate:\n    static int n;\n\npublic:\n    void f();\n};\n", False),
    ("server-code", "a/x.cpp", "    ShowServerError(300074);\n", True),
    ("server-code", "a/x.cpp", "    if (e == QLatin1String(\"100012\"))\n", True),
    ("server-code", "a/x.cpp", "    ShowServerError(servercodes::ConnectionLost); // 300074\n", False),
    ("server-code", "a/x.cpp", "    const int iterations = 100000;\n", False),
    ("server-code", "a/x.cpp", "    const double x = 300074.5;\n", False),
    ("server-code", "core/messages/QelServerCodes.h", "constexpr qint32 ConnectionLost = 300074;\n", False),
    ("clearance", "a/x.cpp", "    call(\"CLEARANCE_LEVEL6\");\n", True),
    ("clearance", "a/x.cpp", "constexpr int ClearanceComplexWbs = 2097152;\n", True),
    ("clearance", "a/x.h", "    static constexpr quint32 AdministrationClearance = 0x1000;\n", True),
    ("clearance", "a/x.cpp", "    {\"KEY\", n ? \"4096\" : \"0\"},\n", True),
    ("clearance", "a/x.cpp", "constexpr quint32 ClearanceComplexWbs = 0x200000u;\n", True),
    ("clearance", "a/x.cpp", "    if (word & 2097152UL)\n", True),
    ("clearance", "a/x.cpp", "    const quint32 bit = 1u << 21;\n", True),
    ("clearance", "a/x.cpp", "    const auto bit = quint32(1) << 21;\n", True),
    ("clearance", "a/x.cpp", "    const quint32 bit = static_cast<quint32>(1) << 21;\n", True),
    ("clearance", "a/x.cpp", "    const auto bit = (quint32)1u << 21;\n", True),
    ("clearance", "a/x.h", "    static constexpr quint32 AdministrationClearance = 0x1000u;\n", True),
    ("clearance", "a/x.h", "    constexpr quint32 AdminRight = 1U << 12;\n", True),
    ("clearance", "a/x.h", "    aoStoreToIniFile = 1 << 12,\n", False),
    ("clearance", "a/x.cpp", "    const quint32 mask = 1u << 20 | 11u << 21;\n    const quint32 next = 0x2000000u;\n", False),
    ("clearance", "a/x.h", "    aoStoreToIniFile = 0x1000,\n", False),
    ("clearance", "a/x.cpp", "    if (known.size() >= 4096)\n", False),
    ("clearance", NAMES_HEADER, "constexpr int ExtendedRight = 0x200000;\n", False),
    ("c-locale", "a/x.cpp", "    std::snprintf(buf, sizeof buf, \"%.*e\", p, v);\n", True),
    ("c-locale", "a/x.cpp", "    snprintf(buf, n,\n             \"%5.2f h\", v);\n", True),
    ("c-locale", "a/x.cpp", "    std::sprintf(buf, \"%Lg\", v);\n", True),
    ("c-locale", "a/x.cpp", "    if (std::sscanf(s, \"%lf\", &v) == 1)\n", True),
    ("c-locale", "a/x.cpp", "    const double v = std::strtod(s, nullptr);\n", True),
    ("c-locale", "a/x.cpp", "    const double v = atof(s);\n", True),
    ("c-locale", "a/x.cpp", "    return std::stod(text.toStdString());\n", True),
    ("c-locale", "a/x.cpp", "    return std::to_string(v);\n", True),
    ("c-locale", "a/x.cpp", "    std::ostringstream out;\n    out << v;\n", True),
    ("c-locale", "a/x.cpp", "    ::snprintf(buf, sizeof buf, \"%g\", v);\n", True),
    ("c-locale", "a/x.cpp", "    const double v = ::strtod(s, nullptr);\n", True),
    ("c-locale", "a/x.cpp", "    return (std::ostringstream() << v).str();\n", True),
    ("c-locale", "a/x.cpp", "    return (std::ostringstream{} << std::setprecision(17) << v).str();\n", True),
    ("c-locale", "a/x.cpp", "    std::istringstream(text.toStdString()) >> v;\n", True),
    ("c-locale", "a/x.cpp", "    std::snprintf(buf, sizeof buf, format, v);\n", True),
    ("c-locale", "a/x.cpp", "std::ostream &operator<<(std::ostream &out, const TMoney &m)\n{\n    return out << m.value;\n}\n",
     True),
    ("c-locale", "broker/x.cpp", "    const double v = row.number();\n    return QString::number(v);\n", True),
    ("c-locale", "broker/x.cpp", "    return QString::number(0.5);\n", True),
    ("c-locale", "broker/x.cpp", "    return QLocale().toString(v, 'f', 2);\n", True),
    ("c-locale", "broker/x.cpp", "    const double v = QLocale().toDouble(text);\n", True),
    ("c-locale", "broker/x.cpp", "    return QStringLiteral(\"%L1\").arg(v);\n", True),
    ("c-locale", "broker/x.cpp", "    const int n = 3;\n    return QString::number(n) + QString::number(op.type);\n", False),
    ("c-locale", "broker/x.cpp", "    return QLocale::c().toString(v);\n", False),
    ("c-locale", "a/x.cpp", "    return QLocale().toString(v, 'f', 2) + QStringLiteral(\"%L1\").arg(v);\n", False),
    ("c-locale", "a/x.cpp", "    std::snprintf(buf, sizeof buf, \"%s:\" \"%d\", file, line);\n", False),
    ("c-locale", "a/x.cpp", "QDebug operator<<(QDebug d, const T &t);\n", False),
    ("c-locale", "a/x.cpp", "    ::snprintf(buf, sizeof buf, \"%s:%d\", file, line);\n", False),
    ("c-locale", "a/x.cpp", "    text = QString::asprintf(\"%.2f\", v);\n", False),
    ("c-locale", "a/x.cpp", "    void write(std::ostringstream &out, double v);\n", False),
    ("c-locale", "a/x.cpp", "    std::ostringstream out;\n    out.imbue(std::locale::classic());\n", False),
    ("c-locale", "a/x.cpp", "    std::snprintf(message, n, \"%s at %d\", text, line);\n", False),
    ("c-locale", "a/x.cpp", "    std::fprintf(stderr, \"100%% of %s\\n\", name);\n", False),
    ("c-locale", "a/x.cpp", "    text += QString::asprintf(\"%.1f\", v);\n", False),
    ("c-locale", "a/x.cpp", "    const double v = text.toDouble(&ok);\n", False),
    ("c-locale", "a/x.cpp", "    const qint64 n = std::strtoll(s, nullptr, 10);\n", False),
    ("c-locale", "a/x.cpp", "    std::to_chars(buf, end, v, std::chars_format::scientific, p);\n", False),
    ("qtest-macro", "tests/a/x.cpp", "    QTRY_VERIFY(edit->hasFocus());\n", True),
    ("qtest-macro", "tests/a/x.cpp", "    QCOMPARE(a, b);\n", True),
    ("qtest-macro", "tests/a/x.cpp", "    if (!edit)\n        QFAIL(\"no editor\");\n", True),
    ("qtest-macro", "tests/a/x.cpp", "    QSKIP(\"needs a display\");\n", True),
    ("qtest-macro", "tests/a/x.cpp", "    QEXPECT_FAIL(\"\", \"known\", Continue);\n", True),
    ("qtest-macro", "tests/a/x.cpp", "    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));\n", False),
    ("qtest-macro", "tests/a/x.cpp", "    GTEST_SKIP() << \"needs a display\";\n    FAIL() << \"no editor\";\n", False),
    ("qtest-macro", "tests/a/x.cpp", "    const bool QFAILED = false;\n", False),
    ("column-name", "a/x.cpp", "    colName->QelKey = QStringLiteral(\"ELEMENT_NAME\");\n", True),
    ("column-name", "a/x.cpp", "    if (key == u\"ELEMENT_NAME\")\n", True),
    ("column-name", "a/x.cpp", "    // the ELEMENT_NAME column\n    f(\"ELEMENT_NAME_X\");\n", False),
    ("column-name", "a/x.cpp", "    return r->value(QStringLiteral(\"ELEMENT_ID\"));\n", True),
    ("column-name", "a/x.cpp", "    row->cols = {{\"ELEMENT_ID\", op.uid}, {\"TYPE_ID\", \"0\"}};\n", True),
    ("column-name", "a/x.cpp", "    if (name == u\"ELEMENT_ID\")\n", True),
    ("column-name", "a/x.cpp", "    const int type = row->value(QStringLiteral(\"TYPE_ID\")).toInt();\n", True),
    ("column-name", "a/x.cpp", "    row->set(\"SUB_TYPE_ID\", sub);\n", False),
    ("column-name", "a/x.cpp", "    row->set(\"ELEMENT_IDS\", ids);\n    // ELEMENT_ID\n", False),
    ("column-name", COLUMN_NAMES_HEADER, "constexpr QLatin1String ElementId(\"ELEMENT_ID\");\n", False),
    ("column-name", COLUMN_NAMES_HEADER, "constexpr QLatin1String ElementName(\"ELEMENT_NAME\");\n", False),
]


def self_test(checks):
    failures = 0
    for name, path, text, offends in SELF_TEST:
        check = checks[name]
        if name == "static-function":
            check = lambda p, t: check_static_function(p, t, {"TTimerFactory"})
        found = bool(list(check(path, strip_comments(text))))
        if found != offends:
            failures += 1
            print(f"habits self-test: [{name}] {path} {'missed' if offends else 'wrongly refused'}:\n{text}",
                  file=sys.stderr)
    return failures


def main():
    files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "*.h", "*.cpp"], cwd=ROOT,
                           capture_output=True, text=True, check=True).stdout.split()
    files = [f for f in files if f.startswith(PROGRAM + ("tests/",))]
    codes = server_codes()
    texts = {}
    for path in files:
        full = ROOT / path
        if full.exists():
            texts[path] = strip_comments(full.read_text(encoding="utf-8", errors="replace"))
    aliases = function_aliases(texts.values())
    checks = {
        "guard": check_guard,
        "rethrow": check_rethrow,
        "static-function": lambda p, t: check_static_function(p, t, aliases),
        "static-setting": check_static_setting,
        "server-code": lambda p, t: check_server_code(p, t, codes),
        "clearance": check_clearance,
        "c-locale": check_c_locale,
        "column-name": check_column_name,
        "qtest-macro": check_qtest_macro,
    }
    if self_test(checks):
        return 1
    exceptions = load_exceptions()
    for name, _, _, lineno in exceptions:
        if name not in checks:
            sys.exit(f"{EXCEPTIONS.name}:{lineno}: unknown check '{name}'")
    accepted = {(name, path): count for name, path, count, _ in exceptions}
    found, offences, counts = {}, [], {name: 0 for name in checks}
    for path, text in texts.items():
        for name, check in checks.items():
            # Test sources keep only the test habits.
            if path.startswith("tests/") != (name in TEST_CHECKS):
                continue
            for lineno, what in check(path, text):
                counts[name] += 1
                found[(name, path)] = found.get((name, path), 0) + 1
                if found[(name, path)] > accepted.get((name, path), 0):
                    offences.append(f"{path}:{lineno}: [{name}] {what}")
    stale = [f"{EXCEPTIONS.name}:{lineno}: '{name} {path}' accepts {count} but {found.get((name, path), 0)} "
             f"match: lower the count or remove the line"
             for name, path, count, lineno in exceptions if found.get((name, path), 0) < count]
    if "--count" in sys.argv:
        for name, count in counts.items():
            print(f"{name}: {count}")
    for line in offences + stale:
        print(line, file=sys.stderr)
    if offences or stale:
        print(f"habits: {len(offences)} offence(s); fix them or list an accepted one in "
              f"scripts/{EXCEPTIONS.name} with its reason.", file=sys.stderr)
        return 1
    print(f"The program keeps the written habits ({sum(accepted.values())} accepted exception(s)).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
