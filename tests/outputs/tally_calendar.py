#!/usr/bin/python3
"""Tallies a caller log by the record rules, on its own, and holds a run's JSON
object against it: tally_calendar.py LOG JSON [NODE [SINCE UNTIL]].

NODE is the node text of a one-node run ("0" or absent: all nodes); SINCE and
UNTIL the window's ISO dates. Prints "ok", or one line per figure that differs.
The log is read as the board writes it: lines end in CR LF, none is longer than
255 characters, no byte 26, and every record holds its lines of error correction
and ANSI, so that a record is its header and the line after it."""
import datetime
import json
import re
import sys

log_path, json_path = sys.argv[1], sys.argv[2]
node_text = sys.argv[3] if len(sys.argv) > 3 else "0"
window = None
if len(sys.argv) > 5:
    window = (datetime.date.fromisoformat(sys.argv[4]), datetime.date.fromisoformat(sys.argv[5]))

with open(log_path, "rb") as f:
    lines = f.read().decode("latin-1").split("\r\n")
with open(json_path) as f:
    got = json.load(f)


def after(line, mark):
    at = line.find(mark)
    return line[at + len(mark):] if at >= 0 else line[len(mark) - 1:]


def day_of(piece):
    m = re.fullmatch(r"(\d\d).(\d\d).(\d\d)", piece[:8])
    if not m:
        return None
    month, day, yy = (int(g) for g in m.groups())
    try:
        return datetime.date((2000 if yy <= 68 else 1900) + yy, month, day)
    except ValueError:
        return None


def hour_of(line):
    """The two characters after " at " as a number (leading spaces skipped; a
    sign or a "$" and hex digits allowed), 0 when they are none; None for a
    number outside 0 to 23."""
    piece = after(line, " at ")[:2].lstrip(" ")
    if re.fullmatch(r"[+-]?\d+", piece):
        hour = int(piece)
    elif re.fullmatch(r"\$[0-9A-Fa-f]", piece):
        hour = int(piece[1:], 16)
    else:
        hour = 0
    return hour if 0 <= hour < 24 else None


def connect_of(line):
    if " on " not in line:
        return "unknown"
    words = re.split(r"[ \t]+", after(line, " on ")[8:].lstrip(" \t"))
    word = words[0] if words else ""
    if word == "" or word == "Node":
        return "unknown"
    if re.fullmatch(r"\d+", word):
        rate = str(int(word))
        return rate if len(rate) <= 15 else "other"
    if re.fullmatch(r"[A-Za-z]+", word):
        if word.upper() == "LOCAL":
            return "local"
        return word.upper() if len(word) <= 15 else "other"
    return "other"


def node_of(line):
    m = re.match(r"Node (\d+)", line[line.find("Node "):]) if "Node " in line else None
    if not m or len(m.group(1).lstrip("0") or "0") > 9:
        return "unknown"
    number = int(m.group(1))
    return str(number) if number < 256 else "other"


calls = []  # (detail, day) of the counted calls
outside = []  # days of the calls outside the window
for i, line in enumerate(lines):
    if "CALLER #" not in line or i + 1 >= len(lines):
        continue
    detail = lines[i + 1].lstrip("\b\n\f\r ")
    if node_text != "0" and not re.search("Node " + re.escape(node_text) + r"(?!\d)", detail):
        continue
    day = day_of(after(detail, " on "))
    if window and (day is None or not window[0] <= day <= window[1]):
        if day is not None:
            outside.append((detail, day))
        continue
    calls.append((detail, day))

problems = []


def expect(what, value, wanted):
    if value != wanted:
        problems.append("%s: %r, the tally says %r" % (what, value, wanted))


expect("counted", got["counted"], len(calls))
days = sorted(d for _, d in calls if d is not None)
daily = {}
for d in days:
    daily[d.isoformat()] = daily.get(d.isoformat(), 0) + 1
if days:
    span = [days[0] + datetime.timedelta(n) for n in range((days[-1] - days[0]).days + 1)]
    expect("daily", got["daily"], [[d.isoformat(), daily.get(d.isoformat(), 0)] for d in span])
else:
    expect("daily", got["daily"], [])
expect("undated", got["undated"], sum(1 for _, d in calls if d is None))
expect("daily and undated", sum(n for _, n in got["daily"]) + got["undated"], got["counted"])

week = [[0] * 24 for _ in range(7)]
undated_hours = [0] * 24
for detail, d in calls:
    h = hour_of(detail)
    if h is None:
        continue
    if d is None:
        undated_hours[h] += 1
    else:
        week[(d.weekday() + 1) % 7][h] += 1  # Sunday first
expect("weekday_hours", got["weekday_hours"], week)
for weekday in range(7):
    expect("weekday %d" % weekday, sum(got["weekday_hours"][weekday]),
           sum(1 for detail, d in calls
               if d is not None and (d.weekday() + 1) % 7 == weekday and hour_of(detail) is not None))
expect("hours less the undated", [sum(row[h] for row in got["weekday_hours"]) for h in range(24)],
       [got["hours"][h] - undated_hours[h] for h in range(24)])

connects = {}
for detail, _ in calls:
    connects[connect_of(detail)] = connects.get(connect_of(detail), 0) + 1
expect("connects", got["connects"], connects)
expect("connects in all", sum(got["connects"].values()), got["counted"])

if node_text == "0":
    nodes = {}
    for detail, _ in calls:
        entry = nodes.setdefault(node_of(detail), {"calls": 0, "hours": [0] * 24})
        entry["calls"] += 1
        if hour_of(detail) is not None:
            entry["hours"][hour_of(detail)] += 1
    expect("nodes", got["nodes"], nodes)
    expect("nodes in all", sum(n["calls"] for n in got["nodes"].values()), got["counted"])

if window:
    length = (window[1] - window[0]).days + 1
    first = window[0] - datetime.timedelta(length)
    before = [(detail, d) for detail, d in outside if first <= d < window[0]]
    if outside and min(d for _, d in outside) <= first:
        wanted = {"since": first.isoformat(),
                  "until": (window[0] - datetime.timedelta(1)).isoformat(),
                  "days": length, "counted": len(before),
                  "hours": [sum(1 for detail, _ in before if hour_of(detail) == h)
                            for h in range(24)]}
        classes = {}
        for detail, _ in before:
            classes[connect_of(detail)] = classes.get(connect_of(detail), 0) + 1
        wanted["connects"] = classes
        previous = dict(got["previous"] or {})
        previous.pop("speeds", None)
        expect("previous", previous, wanted)
    else:
        expect("previous", got["previous"], None)
else:
    expect("previous", got["previous"], None)

print("\n".join(problems) if problems else "ok")
sys.exit(1 if problems else 0)
