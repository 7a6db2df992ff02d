#!/usr/bin/env python3
"""The build step that rewrites console.cpp's Korean literals as CP949 escapes
(app/cp949_literals.py): what it writes for each kind of source text, and what it refuses.

usage: test_cp949_literals.py PATH/TO/cp949_literals.py
"""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else None


def load():
    module_source = importlib.util.spec_from_file_location("cp949_literals", SCRIPT)
    module = importlib.util.module_from_spec(module_source)
    module_source.loader.exec_module(module)
    return module


class Convert(unittest.TestCase):
    def test_rewrites_only_string_literals(self):
        convert = load().convert
        cases = [
            ('"가"', r'"\xb0\xa1"'),
            # A hex digit after an escape would extend it: the literal is split there.
            ('"값2 : 값a"', r'"\xb0\xaa" "2 : \xb0\xaa" "a"'),
            ('"값 2"', r'"\xb0\xaa 2"'),
            # Escapes and quotes inside literals, comments and character literals stay as written.
            (r'"a\"값\n"', r'"a\"\xb0\xaa\n"'),
            ("char q = '\"'; // say \"hi\"\nconst char* s = \"입력\";",
             "char q = '\"'; // say \"hi\"\nconst char* s = \"\\xc0\\xd4\\xb7\\xc2\";"),
            ('/* "x" */ "%d 번째"', r'/* "x" */ "%d \xb9\xf8\xc2\xb0"'),
            ("int x = 1;\n", "int x = 1;\n"),
            # Raw and prefixed literals in ASCII are copied as they are.
            ('R"x(a"b)x" u8"ok" "가"', r'R"x(a"b)x" u8"ok" "\xb0\xa1"'),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(convert(source, "t.cpp"), expected)

    def test_refuses_what_it_cannot_convert(self):
        convert = load().convert
        cases = [
            ("// 주석\n", "t.cpp:1: non-ASCII text outside a string literal"),
            ("int a;\n/* 주석 */", "t.cpp:2: non-ASCII text outside a string literal"),
            ("int 값 = 1;", "t.cpp:1: non-ASCII text outside a string literal"),
            ('\n\n"\U0001F600"', "t.cpp:3: '\U0001F600' has no CP949 code"),
            ('"가\n"', "t.cpp:1: unterminated string literal"),
            ('"가', "t.cpp:1: unterminated string literal"),
            # Escapes would change what these mean: refused, not rewritten.
            ('R"(가)"', "t.cpp:1: non-ASCII text in a raw string literal"),
            ('R"x(a)"', "t.cpp:1: unterminated raw string literal"),
            ('u8"가"', "t.cpp:1: non-ASCII text in a prefixed string literal"),
            ('L"가"', "t.cpp:1: non-ASCII text in a prefixed string literal"),
        ]
        for source, message in cases:
            with self.subTest(source=source):
                with self.assertRaises(ValueError) as caught:
                    convert(source, "t.cpp")
                self.assertEqual(str(caught.exception), message)


class CommandLine(unittest.TestCase):
    def run_script(self, *args):
        return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)

    def test_writes_the_copy_with_a_line_directive(self):
        with tempfile.TemporaryDirectory() as d:
            source, target = os.path.join(d, "in.cpp"), os.path.join(d, "out.cpp")
            with open(source, "w", encoding="utf-8") as f:
                f.write('const char* s = "역";\n')
            result = self.run_script(source, target)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(target, encoding="ascii") as f:
                self.assertEqual(f.read(), f'#line 1 "{source}"\nconst char* s = "\\xbf\\xaa";\n')

    def test_fails_clearly_and_writes_nothing(self):
        with tempfile.TemporaryDirectory() as d:
            source, target = os.path.join(d, "in.cpp"), os.path.join(d, "out.cpp")
            with open(source, "wb") as f:
                f.write(b'"\xff"\n')  # not UTF-8
            cases = [([source, target], 1, "cp949_literals: "),
                     ([os.path.join(d, "missing.cpp"), target], 1, "cp949_literals: "),
                     ([source], 2, "usage: ")]
            for args, status, message in cases:
                with self.subTest(args=args):
                    result = self.run_script(*args)
                    self.assertEqual(result.returncode, status)
                    self.assertTrue(result.stderr.startswith(message), result.stderr)
                    self.assertFalse(os.path.exists(target))


if __name__ == "__main__":
    if not SCRIPT:
        sys.exit("usage: test_cp949_literals.py PATH/TO/cp949_literals.py")
    unittest.main()
