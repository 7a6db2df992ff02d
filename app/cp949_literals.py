#!/usr/bin/env python3
"""Copies a C++ source file, rewriting every non-ASCII character inside its string literals as
CP949 hex escapes, so that any compiler (clang has no CP949 execution charset) puts the same
bytes in the program. Only ordinary literals are rewritten: non-ASCII text anywhere else (comments,
names, character literals, raw or prefixed string literals) is refused.

usage: cp949_literals.py IN.cpp OUT.cpp
"""
import sys

HEX_DIGITS = "0123456789abcdefABCDEF"


def literal_prefix(text, i):
    """The identifier characters just before position i (a literal's prefix, if any)."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i]


def convert(text, name):
    out = []
    i = 0
    n = len(text)
    line = 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
        if c == "/" and text.startswith(("//", "/*"), i):
            # A comment, to the end of its line or to its "*/".
            if text[i + 1] == "/":
                end = text.find("\n", i)
                end = n if end < 0 else end
            else:
                end = text.find("*/", i + 2)
                end = n if end < 0 else end + 2
            chunk = text[i:end]
            if not chunk.isascii():
                raise ValueError(f"{name}:{line}: non-ASCII text outside a string literal")
            line += chunk.count("\n")
            out.append(chunk)
            i = end
            continue
        if c == "'":
            # A character literal: copied as it is (the ASCII check below covers it).
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            chunk = text[i : j + 1]
            if not chunk.isascii():
                raise ValueError(f"{name}:{line}: non-ASCII character literal")
            out.append(chunk)
            i = j + 1
            continue
        if c == '"' and literal_prefix(text, i) in ("R", "u8R", "uR", "UR", "LR"):
            # A raw string literal: no escapes inside, so nothing could be rewritten.
            open_paren = text.find("(", i)
            closing = ")" + text[i + 1 : open_paren] + '"'
            end = text.find(closing, open_paren) if open_paren >= 0 else -1
            if end < 0:
                raise ValueError(f"{name}:{line}: unterminated raw string literal")
            end += len(closing)
            chunk = text[i:end]
            if not chunk.isascii():
                raise ValueError(f"{name}:{line}: non-ASCII text in a raw string literal")
            line += chunk.count("\n")
            out.append(chunk)
            i = end
            continue
        if c == '"':
            # The text of u8, u, U and L literals is not the execution charset's: left alone.
            prefixed = literal_prefix(text, i) in ("u8", "u", "U", "L")
            j = i + 1
            body = []
            after_escape = False  # the previous output ended in a \x escape
            while j < n and text[j] != '"':
                ch = text[j]
                if ch == "\n":
                    raise ValueError(f"{name}:{line}: unterminated string literal")
                if ch == "\\":
                    body.append(text[j : j + 2])
                    after_escape = False
                    j += 2
                    continue
                if ord(ch) < 128:
                    if after_escape and ch in HEX_DIGITS:
                        body.append('" "')  # end the literal so the digit is not read into the escape
                    body.append(ch)
                    after_escape = False
                elif prefixed:
                    raise ValueError(f"{name}:{line}: non-ASCII text in a prefixed string literal")
                else:
                    try:
                        encoded = ch.encode("cp949")
                    except UnicodeEncodeError:
                        raise ValueError(f"{name}:{line}: {ch!r} has no CP949 code")
                    body.append("".join(f"\\x{b:02x}" for b in encoded))
                    after_escape = True
                j += 1
            if j >= n:
                raise ValueError(f"{name}:{line}: unterminated string literal")
            out.append('"' + "".join(body) + '"')
            i = j + 1
            continue
        if ord(c) >= 128:
            raise ValueError(f"{name}:{line}: non-ASCII text outside a string literal")
        out.append(c)
        i += 1
    return "".join(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: cp949_literals.py IN.cpp OUT.cpp\n")
        return 2
    source, target = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            text = f.read()
        converted = convert(text, source)
    except (OSError, UnicodeDecodeError, ValueError) as e:
        sys.stderr.write(f"cp949_literals: {e}\n")
        return 1
    # Diagnostics in the copy point at the original lines.
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write(f'#line 1 "{source}"\n')
        f.write(converted)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
