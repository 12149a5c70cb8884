#!/usr/bin/python3
"""Parses a page with a strict HTML5 parser and prints what a test looks at:
check_html.py FILE.

Lines: "h1 <text>", "scripts <n>", "fetches <n>" (elements with src or href,
stylesheets linked), "hour-rows <n>", "rects <class>=<n> ..." (the SVG rectangles
by class), "sections <n>" and "sections-without-table <n>" (a section is a part
of the page under an h2 heading; each holds a table), "lang <value>".
Status 1 on a parse error, 77 when the parser is not installed."""
import sys

try:
    import html5lib
except ImportError:
    print("python3-html5lib is not installed")
    sys.exit(77)

with open(sys.argv[1], "rb") as f:
    data = f.read()
parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
try:
    tree = parser.parse(data, transport_encoding="utf-8")
except Exception as problem:  # html5lib.html5parser.ParseError
    print("parse error:", problem, parser.errors[:3])
    sys.exit(1)


def local(tag):
    return tag.rsplit("}", 1)[-1]


elements = list(tree.iter())
h1 = [e for e in elements if local(e.tag) == "h1"]
print("h1", "".join(h1[0].itertext()) if h1 else "")
print("scripts", sum(1 for e in elements if local(e.tag) == "script"))
print("fetches", sum(1 for e in elements
                     if "src" in e.attrib or "href" in e.attrib or local(e.tag) == "link"))
rows = [e for e in elements if local(e.tag) == "table" and "hours" in e.get("class", "")]
print("hour-rows", sum(1 for t in rows for r in t.iter() if local(r.tag) == "tr") - len(rows))
classes = {}
for e in elements:
    if local(e.tag) == "rect":
        classes[e.get("class", "")] = classes.get(e.get("class", ""), 0) + 1
print("rects", " ".join("%s=%d" % item for item in sorted(classes.items())))
sections = [e for e in elements if local(e.tag) == "section"]
print("sections", len(sections))
print("sections-without-table", sum(
    1 for s in sections
    if not any(local(e.tag) == "h2" for e in s.iter())
    or not any(local(e.tag) == "table" for e in s.iter())))
print("lang", tree.get("lang", ""))
