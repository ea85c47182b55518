"""Checks a package's copyright file against Debian's machine-readable format (DEP-5), read
with python3-debian's strict parser, and against LICENSE: one paragraph for all files, the
holder and year of LICENSE, and its licence text word for word under the DEP-5 name Expat.
    check-copyright.py COPYRIGHT LICENSE
"""
import re
import sys

from debian.copyright import Copyright

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def fail(message):
    sys.exit(f"FAIL: {sys.argv[1]}: {message}")


def main():
    copyright_path, license_path = sys.argv[1:3]
    with open(copyright_path, encoding="utf-8") as stream:
        try:
            copyright = Copyright(stream, strict=True)
        except Exception as error:  # the parser's errors share no base class
            fail(f"not machine-readable: {error}")
    with open(license_path, encoding="utf-8") as stream:
        license_text = stream.read()

    if copyright.header.format != FORMAT:
        fail(f"Format is {copyright.header.format!r}")
    if copyright.header.upstream_name != "Kestrel":
        fail(f"Upstream-Name is {copyright.header.upstream_name!r}")
    paragraphs = list(copyright.all_files_paragraphs())
    if len(paragraphs) != 1 or paragraphs[0].files != ("*",):
        fail("expected a single Files: * paragraph")
    files = paragraphs[0]

    holder = re.search(r"^Copyright \(c\) (.+)$", license_text, re.M).group(1)
    if files.copyright.strip() != holder:
        fail(f"Copyright is {files.copyright!r}, LICENSE says {holder!r}")
    if files.license.synopsis != "Expat":
        fail(f"License is {files.license.synopsis!r}, not Expat (the MIT licence)")
    grant = license_text[license_text.index("Permission is hereby granted"):].strip()
    if files.license.text.strip() != grant:
        fail("the licence text differs from LICENSE")
    print(f"{copyright_path}: DEP-5, Expat, {holder}")


main()
