#!/usr/bin/env python3
"""Lists the functions of the program's C++ sources whose bodies run past a number of lines.

  scripts/long-functions.py [--max N] [--except FILE]... [FOLDER...]

A function's length is counted as clang-tidy's readability-function-size counts it: the line of
its closing brace less the line of its opening one, blank lines and comments included. Lambdas and
blocks inside a function are part of it; a lambda outside any function (a static initializer) is
counted on its own. Tests are left out: a table of cases may run long. Prints one line a function,
"file:line: name: N lines", and exits with 1 when there is any, 0 when there is none. A file named
by --except is passed over.
"""
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".hpp", ".cc")
# Folders below the given ones that hold no program code.
LEFT_OUT = {"tests", "build", ".git"}
# A function whose body only declares its data and returns it (a table: two statements, no control
# flow) is data, however long.
CONTROL = {"if", "for", "while", "switch", "do", "goto", "catch"}
TABLE_STATEMENTS = 2
QUALIFIERS = {"const", "override", "final", "noexcept", "mutable", "volatile", "&", "&&", "try"}

TOKEN = re.compile(
    r"""(?P<raw>R"(?P<delim>[^()\\ ]{0,16})\()"""
    r"""|(?P<string>"(?:[^"\\\n]|\\.)*")"""
    r"""|(?P<char>'(?:[^'\\\n]|\\.)*')"""
    r"""|(?P<linecomment>//[^\n]*)"""
    r"""|(?P<blockcomment>/\*.*?\*/)"""
    r"""|(?P<newline>\n)"""
    r"""|(?P<word>[A-Za-z_][A-Za-z_0-9]*)"""
    r"""|(?P<number>[0-9][0-9A-Za-z_.']*)"""
    r"""|(?P<punct>->|::|&&|\|\||[{}()\[\];:,<>=&*~!?.+\-/%^|#])"""
    r"""|(?P<space>[ \t\r\f\v]+|\\\n|.)""",
    re.S,
)


def tokens(text):
    """The significant tokens of a C++ text as (kind, text, line); preprocessor lines are left out."""
    pos, line, at_line_start = 0, 1, True
    while pos < len(text):
        m = TOKEN.match(text, pos)
        kind = m.lastgroup if m.lastgroup != "delim" else "raw"
        value = m.group(0)
        if kind == "raw":
            end = text.find(")" + m.group("delim") + '"', m.end())
            end = len(text) if end < 0 else end + len(m.group("delim")) + 2
            value = text[pos:end]
            kind = "string"
        if kind == "punct" and value == "#" and at_line_start:
            # A directive runs to the end of its line, and on past each backslash at a line's end.
            end = pos
            while True:
                end = text.find("\n", end)
                if end < 0:
                    end = len(text)
                    break
                if text[end - 1] != "\\":
                    break
                end += 1
            value = text[pos:end]
            kind = "directive"
        pos += len(value)
        if kind not in ("space", "linecomment", "blockcomment", "newline", "directive"):
            yield kind, value, line
            at_line_start = False
        line += value.count("\n")
        if kind == "newline" or (kind in ("directive", "linecomment")):
            at_line_start = True
        elif kind == "space" and value == "\\\n":
            pass


def opens_function(prev):
    """Whether the brace after these tokens (most recent last) opens a function's body."""
    i = len(prev) - 1
    # What may stand between a parameter list and the body: qualifiers, a trailing return type.
    while i >= 0 and prev[i][1] in QUALIFIERS:
        i -= 1
    if i >= 0 and prev[i][1] in (")", "]"):
        return True
    # A trailing return type: "-> std::optional<int>" after the parameters.
    j = i
    while j >= 0 and (prev[j][0] == "word" or prev[j][1] in ("::", "<", ">", ",", "*", "&")):
        j -= 1
    if j >= 0 and j < i and prev[j][1] == "->":
        return True
    return False


def long_functions(path, limit):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    found = []
    # Each open brace: whether it opened a function, the line it stands on and the function's name.
    stack = []
    inside = 0          # how many of the open braces are functions' (nested ones count as one)
    prev = []           # the tokens since the last brace or semicolon outside functions
    paren = 0
    init_list = False   # between a constructor's ")" + ":" and its body
    init_name = None    # the constructor's name, read where its initializer list begins
    statements = 0      # the semicolons and the words of control flow in the outermost open function
    for kind, value, line in tokens(text):
        if inside:
            if value == ";" or value in CONTROL:
                statements += 1
            if value == "{":
                stack.append((False, line, None))
            elif value == "}":
                opened, first, name = stack.pop()
                if opened:
                    inside -= 1
                    if inside == 0:
                        if line - first > limit and statements > TABLE_STATEMENTS:
                            found.append((first, name, line - first))
                        statements = 0
                    elif line - first > limit:
                        found.append((first, name, line - first))
            continue
        if value == "(":
            paren += 1
        elif value == ")":
            paren -= 1
        if value == ":" and prev and prev[-1][1] == ")" and paren == 0:
            init_list = True
            init_name = function_name(prev)
        if value == "{":
            if init_list and prev and prev[-1][0] == "word":
                opens = False  # a member's braced initializer: m_{1}
            elif init_list and prev and prev[-1][1] in (")", "}"):
                opens = True
            else:
                opens = opens_function(prev)
            if init_list and prev and prev[-1][1] == "}" and not opens:
                opens = True
            if opens:
                stack.append((True, line, init_name if init_list else function_name(prev)))
                init_list = False
                inside += 1
                prev = []
                continue
            stack.append((False, line, None))
            prev = [] if paren == 0 else prev + [(kind, value, line)]
            continue
        if value == "}":
            if stack:
                stack.pop()
            prev = [] if paren == 0 else prev + [(kind, value, line)]
            continue
        if value == ";" and paren == 0:
            prev = []
            init_list = False
            continue
        prev.append((kind, value, line))
    return found


def function_name(prev):
    """The name before a function's parameter list, or "lambda"."""
    depth = 0
    for i in range(len(prev) - 1, -1, -1):
        v = prev[i][1]
        if v == ")":
            depth += 1
        elif v == "(":
            depth -= 1
            if depth == 0:
                if i > 0 and prev[i - 1][0] == "word":
                    name = prev[i - 1][1]
                    if i > 2 and prev[i - 2][1] == "::":
                        name = prev[i - 3][1] + "::" + name
                    if i > 1 and prev[i - 2][1] == "~":
                        name = "~" + name
                    return name
                if i > 0 and prev[i - 1][1] == "]":
                    return "lambda"
                if i > 1 and prev[i - 1][1] == ")" and prev[i - 2][1] == "(":
                    return "operator()"
                return "function"
    return "lambda"


def sources(folders):
    for folder in folders:
        if os.path.isfile(folder):
            yield folder
            continue
        for root, dirs, files in os.walk(folder):
            dirs[:] = sorted(d for d in dirs if d not in LEFT_OUT and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.join(root, name)


def main(argv):
    limit = 80
    folders = []
    passed_over = set()
    args = iter(argv)
    for a in args:
        if a == "--max":
            limit = int(next(args))
        elif a == "--except":
            passed_over.add(os.path.realpath(next(args)))
        elif a in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        else:
            folders.append(a)
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not folders:
        folders = [os.path.join(here, d) for d in ("framework", "host", "interest", "payorders")]
    count = 0
    for path in sources(folders):
        if os.path.realpath(path) in passed_over:
            continue
        for line, name, lines in long_functions(path, limit):
            print(f"{os.path.relpath(path)}:{line}: {name}: {lines} lines")
            count += 1
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
