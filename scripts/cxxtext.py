"""What the source checks read C++ text by: its comments and literals, and the end of a braced block."""
import re

# A comment, or a string or character literal (an unclosed one runs to the end of its line).
COMMENT_OR_LITERAL = re.compile(r"//[^\n]*|/\*.*?(?:\*/|$)|\"(?:\\.|[^\"\\\n])*\"?|(?<!\w)'(?:\\.|[^'\\\n])*'?", re.S)


def braced(text, i):
    """The end of the braced block that opens at text[i] (the end of text when it stays open)."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j + 1
    return len(text)
