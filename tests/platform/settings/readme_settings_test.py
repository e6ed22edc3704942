#!/usr/bin/env python3
"""The README's settings table names every setting the code reads, and
nothing else.

Reads are calls of platform::settings' get and get_or_empty (through
`settings::` or a namespace alias of it, declared in any file: a header's
alias serves every file that includes it). A `using` declaration or
directive of the store would hide its reads among every other get(): it
fails the test, as a read to be written qualified. A name given as a literal counts
at once; one given as a constant is looked up where the constant is
defined; one passed in as a parameter makes the enclosing function a reader
of its own, whose callers are read the same way. A read whose name cannot
be told this way fails the test, so that no setting escapes the table.

Usage: readme_settings_test.py SOURCE_DIR   (runs the cases below too)
"""
import os
import re
import sys
import unittest

SOURCE_EXTS = (".cc", ".h", ".cpp", ".c")
SKIPPED_TOP = {"build", "tests", ".git", ".ci"}
# The store itself: its own get() and get_or_empty() are no reads.
STORE = os.path.join("platform", "settings")

IDENT = re.compile(r"[A-Za-z_]\w*$")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"$')
DECLARATION = re.compile(r"^(?:const\s+)?[\w:<>]+(?:\s*[*&]+\s*|\s+)(?:const\s+)?\w+$")


def strip_comments(text):
    """Comments become blanks (literals kept), so positions stay put."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def call_arguments(text, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren."""
    depth, start, args, i = 0, open_paren + 1, [], open_paren
    while i < len(text):
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i].strip())
                return [a for a in args if a]
        elif c == "," and depth == 1:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    return []


def enclosing_function(text, pos):
    """Name and parameter names of the last function opened before pos."""
    found = None
    for m in re.finditer(r"\b(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?\{", text[:pos]):
        if m.group(1) not in ("if", "for", "while", "switch", "catch"):
            found = m
    if not found:
        return None, []
    params = [re.sub(r"=.*", "", p).strip() for p in found.group(2).split(",")]
    return found.group(1), [re.findall(r"\w+", p)[-1] if re.findall(r"\w+", p) else "" for p in params]


class Tree:
    """Source files by relative path, comments removed."""

    def __init__(self, files):
        self.files = files
        self.constants = {}
        for text in files.values():
            for m in re.finditer(r"\bconst(?:expr)?\b[^;=(){}]*?\b(\w+)\s*(?:\[\s*\])?\s*=\s*\"((?:[^\"\\]|\\.)*)\"\s*;", text):
                self.constants.setdefault(m.group(1), set()).add(m.group(2))

    @classmethod
    def read(cls, root):
        files = {}
        for top, dirs, names in os.walk(root):
            rel = os.path.relpath(top, root)
            if rel == ".":
                dirs[:] = [d for d in dirs if d not in SKIPPED_TOP]
            if rel == STORE or rel.startswith(STORE + os.sep):
                continue
            for name in names:
                if name.endswith(SOURCE_EXTS):
                    with open(os.path.join(top, name), encoding="utf-8", errors="replace") as f:
                        files[os.path.normpath(os.path.join(rel, name))] = strip_comments(f.read())
        return cls(files)

    def store_names(self):
        """The names the store's namespace goes by: its own and every alias
        of it (or of an alias) declared in any file."""
        names = {"settings"}
        declared = [m.groups() for text in self.files.values()
                    for m in re.finditer(r"\bnamespace\s+(\w+)\s*=\s*(?:::)?((?:\w+::)*\w+)\s*;", text)]
        while True:
            more = {alias for alias, target in declared
                    if alias not in names and (target in names or target == "platform::settings")}
            if not more:
                return names
            names |= more

    def store_qualifier(self):
        """A pattern of a qualifier naming the store's namespace."""
        return r"(?<![\w:])(?:::)?(?:platform::)?(?:%s)" % "|".join(sorted(self.store_names()))

    def store_calls(self):
        """(path, position of '(') of every get/get_or_empty of the store."""
        pattern = r"\b(?:%s)::(?:get|get_or_empty)\s*\(" % "|".join(sorted(self.store_names()))
        for path, text in self.files.items():
            for m in re.finditer(pattern, text):
                yield path, m.end() - 1

    def store_usings(self):
        """Where a using declaration or directive brings in the store."""
        qualifier = self.store_qualifier()
        pattern = r"\busing\s+(?:namespace\s+%s|%s::(?:get|get_or_empty))\s*;" % (qualifier, qualifier)
        for path, text in self.files.items():
            for m in re.finditer(pattern, text):
                yield "%s:%d: %s" % (path, text.count("\n", 0, m.start()) + 1, " ".join(m.group(0).split()))

    def calls_of(self, function, skip):
        for path, text in self.files.items():
            for m in re.finditer(r"(?<![\w.>])(?:\w+::)*%s\s*\(" % re.escape(function), text):
                if (path, m.end() - 1) != skip:
                    yield path, m.end() - 1

    def names_read(self):
        """Setting names read, and the reads whose name cannot be told."""
        names, unknown, seen = {}, list(self.store_usings()), set()
        work = [(path, pos, 0) for path, pos in self.store_calls()]
        while work:
            path, pos, index = work.pop()
            if (path, pos, index) in seen:
                continue
            seen.add((path, pos, index))
            text = self.files[path]
            args = call_arguments(text, pos)
            where = "%s:%d" % (path, text.count("\n", 0, pos) + 1)
            if index >= len(args):
                continue
            arg = args[index]
            if LITERAL.match(arg):
                names.setdefault(LITERAL.match(arg).group(1), where)
            elif IDENT.match(arg):
                function, params = enclosing_function(text, pos)
                if arg in params:
                    header = re.search(r"\b%s\s*\(" % re.escape(function), text[:pos])
                    definition = (path, header.end() - 1) if header else None
                    for call_path, call_pos in self.calls_of(function, definition):
                        work.append((call_path, call_pos, params.index(arg)))
                elif arg in self.constants:
                    for value in self.constants[arg]:
                        names.setdefault(value, where)
                else:
                    unknown.append("%s: %s" % (where, arg))
            elif not DECLARATION.match(arg):
                unknown.append("%s: %s" % (where, arg))
        return names, unknown


def readme_settings(readme_text):
    """The names in the first column of the table under '## Settings'."""
    section = re.search(r"^## Settings\n(.*?)(?=^## |\Z)", readme_text, re.M | re.S)
    if not section:
        return set()
    names = set()
    for line in section.group(1).splitlines():
        cells = line.split("|")
        if line.startswith("|") and len(cells) > 2:
            names.update(re.findall(r"`([^`]+)`", cells[1]))
    return names


class Cases(unittest.TestCase):
    def names(self, files):
        return Tree({p: strip_comments(t) for p, t in files.items()}).names_read()

    def test_reads_are_found_through_constants_aliases_and_wrappers(self):
        cases = [
            ({"a.cc": 'x = settings::get_or_empty("Plain");'}, {"Plain"}),
            ({"a.cc": 'auto v = platform::settings::get("Optional").value_or("1");'}, {"Optional"}),
            ({"a.h": 'inline constexpr const char* kName = "Constant";',
              "a.cc": "x = settings::get_or_empty(kName);"}, {"Constant"}),
            ({"a.cc": 'void f() {\n  namespace st = platform::settings;\n  st::get_or_empty("Aliased");\n}'}, {"Aliased"}),
            ({"a.cc": 'int wrap(const char* name, int missing) {\n  return settings::get_or_empty(name).size();\n}\n'
                      'int g() { return wrap("ByWrapper", 1); }',
              "a.h": "int wrap(const char* name, int missing);",
              "b.cc": 'int h() { return ns::wrap("ByQualifiedWrapper", 2); }'}, {"ByWrapper", "ByQualifiedWrapper"}),
            ({"a.cc": 'long inner(const char* n) { return settings::get(n).has_value(); }\n'
                      'long outer(int, const char* which) { return inner(which); }\n'
                      'long u() { return outer(0, "TwoDeep"); }'}, {"TwoDeep"}),
            ({"a.cc": 'int wrap(const char* name) {\n  return settings::get_or_empty(name).size();\n}\nint g() { return wrap("Param"); }',
              "b.cc": 'const char* name = "NotASetting";\nchar kBuffer[] = "Mutable";'}, {"Param"}),
            ({"a.cc": '// settings::get_or_empty("InAComment");\nx = std::get(t);'}, set()),
            ({"a.h": "namespace ps = ::platform::settings;\nnamespace cfg = ps;",
              "b.cc": '#include "a.h"\nx = ps::get_or_empty("HeaderAlias") + cfg::get("AliasOfAlias").value_or("");'},
             {"HeaderAlias", "AliasOfAlias"}),
        ]
        for files, expected in cases:
            names, unknown = self.names(files)
            self.assertEqual(set(names), expected, files)
            self.assertEqual(unknown, [], files)

    def test_a_name_that_cannot_be_told_is_reported(self):
        for call in ['settings::get_or_empty(std::string("Smtp") + kind)', "settings::get_or_empty(picked)",
                     "settings::get(names[i])"]:
            names, unknown = self.names({"a.cc": "void f() {\n  x = %s;\n}" % call})
            self.assertEqual(len(unknown), 1, call)
            self.assertTrue(unknown[0].startswith("a.cc:2: "), unknown)

    def test_a_using_of_the_store_is_reported_wherever_it_stands(self):
        cases = [
            ("declaration", {"a.cc": 'using platform::settings::get_or_empty;\nx = get_or_empty("Hidden");'}, "a.cc:1: "),
            ("directive", {"a.h": "namespace platform {\nusing namespace settings;\n}",
                           "b.cc": 'x = platform::get("Hidden");'}, "a.h:2: "),
            ("through an alias", {"a.h": "namespace ps = platform::settings;",
                                  "b.cc": 'using namespace ps;\nx = get("Hidden");'}, "b.cc:1: "),
        ]
        for form, files, where in cases:
            names, unknown = self.names(files)
            self.assertEqual(len(unknown), 1, form)
            self.assertTrue(unknown[0].startswith(where), (form, unknown))

    def test_the_first_column_of_the_settings_table_names_the_settings(self):
        readme = ("## Layout\n\n| `Nope` | x |\n\n## Settings\n\ntext `NotInTable`\n\n| setting | what |\n|---|---|\n"
                  "| `One` | the `Inline` word is no name |\n| `Two`, `Three` | both |\n\n## Next\n\n| `Later` | x |\n")
        self.assertEqual(readme_settings(readme), {"One", "Two", "Three"})


class Readme(unittest.TestCase):
    root = None

    def test_every_setting_read_is_in_the_table_and_every_row_is_read(self):
        with open(os.path.join(self.root, "README.md"), encoding="utf-8") as f:
            listed = readme_settings(f.read())
        read, unknown = Tree.read(self.root).names_read()
        self.assertEqual(unknown, [], "reads whose setting name cannot be told")
        self.assertGreater(len(read), 10)
        missing = sorted("%s (%s)" % (n, w) for n, w in read.items() if n not in listed)
        self.assertEqual(missing, [], "settings the code reads that the README's table does not list")
        self.assertEqual(sorted(listed - set(read)), [], "settings the README lists that no code reads")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    Readme.root = sys.argv.pop(1)
    unittest.main(verbosity=2)
