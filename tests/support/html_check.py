#!/usr/bin/python3
"""Parses an HTML page with html5lib and prints what the tests check of it, as JSON.

Usage: html_check.py [--lenient] FILE

Strict (the default): any parse error of the HTML5 parsing rules fails the check (exit status 1,
the errors on standard error). --lenient parses as a browser does (for a page a browser wrote back).
The summary on standard output: the body's text, every tag with its count, the ids, the links, the
classes with their counts, the index's entries, and for each section its heading, the file names of
its table and the text of the rows that follow a file.
"""
import collections
import json
import sys

import html5lib


def text(element):
    return "".join(element.itertext())


def classes(element):
    return element.get("class", "").split()


def main(argv):
    args = argv[1:]
    strict = True
    if args and args[0] == "--lenient":
        strict = False
        args = args[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], "rb") as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=strict, namespaceHTMLElements=False)
    try:
        document = parser.parse(data, transport_encoding="utf-8")
    except html5lib.html5parser.ParseError as error:
        print("parse error: %s" % error, file=sys.stderr)
        for position, code, values in parser.errors:
            print("  line %d, column %d: %s %s" % (position[0], position[1], code, values), file=sys.stderr)
        return 1

    tags = collections.Counter(e.tag for e in document.iter() if isinstance(e.tag, str))
    class_count = collections.Counter(c for e in document.iter() for c in classes(e))
    body = document.find("body")
    nav = document.find(".//nav")
    index = []
    if nav is not None:
        for a in nav.iter("a"):
            index.append({"href": a.get("href", ""), "text": text(a)})
    sections = []
    for section in document.iter("section"):
        heading = section.find("h2")
        names, more = [], []
        for row in section.iter("tr"):
            if "more" in classes(row):
                more.append({"after": names[-1] if names else "", "text": text(row)})
            for cell in row.iter("td"):
                if "name" in classes(cell):
                    names.append(cell.text or "")  # the name, before any mark after it
        sections.append({
            "id": section.get("id", ""),
            "heading": text(heading) if heading is not None else "",
            "text": text(section),
            "names": names,
            "more": more,
        })
    summary = {
        "title": text(document.find(".//title")) if document.find(".//title") is not None else "",
        "text": text(body) if body is not None else "",
        "tags": tags,
        "ids": [e.get("id") for e in document.iter() if e.get("id") is not None],
        "links": [e.get("href") for e in document.iter("a")],
        "classes": class_count,
        "index": index,
        "sections": sections,
    }
    json.dump(summary, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
