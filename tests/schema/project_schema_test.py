#!/usr/bin/env python3
"""docs/project.schema.json agrees with the project reader on every fixture.

Every file the reader accepts (tests/data/projects, resaved and screenshots) satisfies the
schema, and every file it refuses (tests/data/malformed) fails it, except the few refused for
what no schema can see, listed below with the reason. The folders are read whole, so a new
fixture is checked without being named here.

Usage: project_schema_test.py REPOSITORY_ROOT
"""
import glob
import json
import os
import sys
import unittest

import jsonschema

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "tests", "data")
DRAFT_2020_12 = "https://json-schema.org/draft/2020-12/schema"

# Files the reader accepts: sample projects, the same saved again by the editor, and the
# project the README's pictures are made from.
ACCEPTED_FOLDERS = ("projects", "resaved", "screenshots")

# Refused because the text is not JSON at all: a schema judges documents, not text.
NOT_JSON = {
    "bad_escape.json": "an unknown escape in a string",
    "bom.json": "a byte-order mark",
    "comment.json": "a comment",
    "empty.json": "no value",
    "nan.json": "NaN, which is not a JSON number",
    "raw_control_char.json": "a raw tab inside a string",
    "second_root.json": "a second value after the document",
    "single_quotes.json": "a string in single quotes",
    "text_after_root.json": "text after the document",
    "trailing_comma.json": "a trailing comma",
    "unterminated.json": "a document cut short",
    "whitespace_only.json": "only whitespace",
    "zero_byte_after_root.json": "a zero byte",
}

# JSON documents that the reader refuses for what a schema cannot express.
BEYOND_SCHEMA = {
    "lone_surrogate.json": "a \\ud800 escape without the second half of its surrogate pair; "
                           "the JSON grammar allows it, the reader refuses it, and a schema "
                           "sees only the decoded string",
    "tag_count_fraction.json": "TagCount written 2.0: a schema sees the number 2, not how it "
                               "is written; the reader takes integers without a fraction",
    "index_exponent.json": "Index written 1e2, which a schema sees as the integer 100",
}


# Files the reader accepts that are not JSON text to other tools.
ACCEPTED_BEYOND_SCHEMA = {
    "label_not_utf8.json": "a label in Latin-1: the editor keeps a label's bytes as they were "
                           "entered, but JSON text is UTF-8, and a schema judges only that",
}


def first_member_wins(pairs):
    """Of a member given twice, the reader takes the first; JSON leaves that to the reader."""
    members = {}
    for name, value in pairs:
        members.setdefault(name, value)
    return members


def refuse_constant(name):
    raise ValueError(name + " is not JSON")


def parse_json(path):
    """The document in the file, read as strict JSON (RFC 8259): UTF-8, no byte-order mark,
    no NaN or Infinity. Raises ValueError when the file is not JSON."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    return json.loads(text, parse_constant=refuse_constant, object_pairs_hook=first_member_wins)


def fixtures(*folders):
    paths = []
    for folder in folders:
        paths += sorted(glob.glob(os.path.join(DATA, folder, "*.json")))
    return paths


class ProjectSchemaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ROOT, "docs", "project.schema.json"), encoding="utf-8") as f:
            cls.schema = json.load(f)
        cls.validator = jsonschema.Draft202012Validator(cls.schema)

    def errors(self, document):
        return [e.message for e in self.validator.iter_errors(document)]

    def test_schema_is_a_valid_draft_2020_12_schema(self):
        self.assertEqual(self.schema["$schema"], DRAFT_2020_12)
        jsonschema.Draft202012Validator.check_schema(self.schema)

    def test_accepted_fixtures_satisfy_the_schema(self):
        accepted = [p for p in fixtures(*ACCEPTED_FOLDERS)
                    if os.path.basename(p) not in ACCEPTED_BEYOND_SCHEMA]
        self.assertGreater(len(accepted), 10)
        for path in accepted:
            with self.subTest(fixture=os.path.relpath(path, DATA)):
                self.assertEqual(self.errors(parse_json(path)), [])

    def test_refused_fixtures_fail_the_schema(self):
        refused = [p for p in fixtures("malformed")
                   if os.path.basename(p) not in NOT_JSON and
                   os.path.basename(p) not in BEYOND_SCHEMA]
        self.assertGreater(len(refused), 20)
        for path in refused:
            with self.subTest(fixture=os.path.relpath(path, DATA)):
                try:
                    document = parse_json(path)
                except ValueError as error:
                    self.fail("not JSON (%s): list it in NOT_JSON with the reason" % error)
                self.assertNotEqual(self.errors(document), [],
                                    "the schema accepts a file the reader refuses")

    def test_listed_refusals_are_refused_files(self):
        present = {os.path.basename(p) for p in fixtures("malformed")}
        for name in list(NOT_JSON) + list(BEYOND_SCHEMA):
            with self.subTest(fixture=name):
                self.assertIn(name, present, "listed here but not in tests/data/malformed")

    def test_files_listed_as_not_json_are_not_json(self):
        listed = [os.path.join("malformed", name) for name in NOT_JSON]
        listed += [os.path.join("projects", name) for name in ACCEPTED_BEYOND_SCHEMA]
        listed += [os.path.relpath(p, DATA) for p in fixtures(*ACCEPTED_FOLDERS)
                   if os.path.basename(p) in ACCEPTED_BEYOND_SCHEMA]
        for relative in listed:
            with self.subTest(fixture=relative):
                self.assertTrue(os.path.isfile(os.path.join(DATA, relative)), "missing")
                with self.assertRaises(ValueError):
                    parse_json(os.path.join(DATA, relative))

    def test_files_listed_as_beyond_the_schema_satisfy_it(self):
        # Should the schema come to refuse one, it no longer belongs in the list.
        for name, why in BEYOND_SCHEMA.items():
            with self.subTest(fixture=name, why=why):
                self.assertEqual(self.errors(parse_json(os.path.join(DATA, "malformed", name))),
                                 [])

    def test_limits_of_numbers_and_texts(self):
        node = {"NodeType": "Action", "NodeText": "", "Position": [0, 0],
                "HalfExtent": [100, 50], "IsHead": False, "Tag": 0, "ParentTag": -1}
        cases = [
            ("Tag", 4294967295, True), ("Tag", 4294967296, False), ("Tag", -1, False),
            ("ParentTag", -2147483648, True), ("ParentTag", -2147483649, False),
            ("ParentTag", 2147483647, True), ("ParentTag", 2147483648, False),
            ("Index", -2147483648, True), ("Index", -2147483649, False),
            ("Index", 4294967295, True), ("Index", 4294967296, False),
            ("Position", [-2147483648, 2147483647, "anything"], True),
            ("Position", [2147483648, 0], False), ("HalfExtent", [0, -2147483649], False),
            ("IsHead", None, True), ("IsHead", [True], True),
            ("NodeText", "\u00e9\u0000\U0001f600", True), ("NodeText", 7, False),
            # The editor's limits are 65536 and 4096 bytes of UTF-8. No text of more characters
            # than that has fewer bytes, but one of fewer characters may have more: 40000
            # times "\u00e9" is 80000 bytes, refused by the editor, and passes the schema.
            ("NodeText", "a" * 65536, True), ("NodeText", "a" * 65537, False),
            ("NodeText", "\u00e9" * 40000, True),
            ("NodeType", "a" * 4096, True), ("NodeType", "a" * 4097, False),
        ]
        for member, value, valid in cases:
            with self.subTest(member=member, value=value):
                document = {"TagCount": 1, "Nodes": [dict(node, **{member: value})]}
                self.assertEqual(self.errors(document) == [], valid)
        for tag_count, valid in [(0, True), (4294967295, True), (4294967296, False), (-1, False)]:
            with self.subTest(TagCount=tag_count):
                self.assertEqual(self.errors({"TagCount": tag_count, "Nodes": []}) == [], valid)


if __name__ == "__main__":
    unittest.main(verbosity=2)
