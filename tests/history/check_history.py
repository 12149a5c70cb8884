#!/usr/bin/env python3
"""The history (--history) in whole runs of the program, on random logs.

  check_history.py PROGRAM DIR property SEED CASES
      Random boards' logs fed in random pieces (appends, records cut while the
      board writes them, rotations by rename and by copy-truncate, packs keeping
      the last N records, the same log named twice, an old log through standard
      input), a run with the history after each. Each run's report, JSON and page
      must equal those of one run without history over the calls seen so far (each
      in the longest form any run saw), and the JSON a count of this script's own.
  check_history.py PROGRAM DIR crash SEED RUNS
      Runs killed with SIGKILL at random instants while they add to a history:
      afterwards the history is the one before or the one after, and a further
      run completes it.
  check_history.py PROGRAM DIR together SEED ROUNDS
      Two runs at once on one history, each round: every call once.

The history is read with the sqlite3 shell. Exit status 0 when every check holds.
"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time

SPEEDS = ["LOCAL", "300", "1200", "2400", "4800", "9600", "14400", "16800"]
CONNECTS = SPEEDS + ["TELNET", "38400", "28800", "31200", "12000", "Local", "SSH"]
NAMES = ["JOHN SMITH", "MARY JONES", "SYSOP", "ED WOOD", "ANN LEE"]
CITIES = ["MACON, GA", "TULSA, OK", "BOISE, ID"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


# ---- The board's records ----

def make_records(rng, count, line_end):
    """The bytes of `count` records as a board writes them, one after the other."""
    records = []
    caller = rng.randint(100, 5000)
    year, month, day = rng.choice([(94, 1, 1), (26, 11, 1), (99, 12, 20)])
    for _ in range(count):
        if rng.random() < 0.03 and records:
            records.append(records[-1])  # the same record again: it counts once
            continue
        caller += 1
        if rng.random() < 0.3:
            day += 1
            if day > 28:
                day, month = 1, month + 1
                if month > 12:
                    month, year = 1, (year + 1) % 100
        hour = rng.randint(0, 23)
        date = "%02d-%02d-%02d" % (month, day, year)
        shape = rng.random()
        if shape < 0.03:
            date = "02-30-%02d" % year  # no day of the calendar
        elif shape < 0.05:
            date = "??-??-??"
        elif shape < 0.10:
            date = "%02d-%02d-%02d" % (rng.randint(1, 12), rng.randint(1, 28), year)
        time_text = "%02d:%02d" % (hour if rng.random() > 0.02 else 27, rng.randint(0, 59))
        node = rng.choice([1, 2, 2, 3, 12])
        detail = "%s from %s at %s on %s %s Node %d" % (
            rng.choice(NAMES), rng.choice(CITIES), time_text, date, rng.choice(CONNECTS), node)
        lines = [(" " if rng.random() < 0.1 else "") + "CALLER # %d" % caller, detail]
        if rng.random() < 0.5:
            lines.append("     Error Correction (V.42)")
        lines.append("     Graphics: " + rng.choice(["ANSI", "ASCII"]))
        lines.append("     Time on: %d min" % rng.randint(1, 60))
        lines.append("")
        if rng.random() < 0.05:
            lines.append("---------- junk between records ##### ----------")
        records.append("".join(line + line_end for line in lines).encode("ascii"))
    return records


# ---- The count of this script ----

def hour_of(text):
    """The hour of two characters: a number when all of them make one, else 0."""
    text = text.lstrip(" ")
    negative = text[:1] == "-"
    if text[:1] in ("-", "+"):
        text = text[1:]
    if text[:1] == "$" and len(text) > 1 and all(c in "0123456789abcdefABCDEF" for c in text[1:]):
        return int(text[1:], 16)
    if text and all(c in "0123456789" for c in text):
        return -int(text) if negative else int(text)
    return 0


def count_log(data, node=None):
    """What the pass counts in a log of the shapes above: a count of its own."""
    text = data.decode("latin-1")
    if "\n" in text and ("\r" not in text or text.index("\n") < text.index("\r")):
        lines = [line[:-1] if line.endswith("\r") else line for line in text.split("\n")]
    else:
        lines = text.replace("\r\n", "\r").split("\r")
    lines = [line[:255] for line in lines]
    tally = {"counted": 0, "hours": [0] * 24, "speeds": dict.fromkeys(SPEEDS, 0),
             "ec": 0, "ansi": 0, "first": None, "last": None}
    i = 0
    while i < len(lines):
        if "CALLER #" not in lines[i]:
            i += 1
            continue
        # The lines of a record, up to the next header, which is the next record's.
        j = i + 1

        def record_line():
            nonlocal j
            if j >= len(lines) or "CALLER #" in lines[j]:
                return ""
            j += 1
            return lines[j - 1]

        detail = record_line().lstrip(" \b\n\f\r")
        if node is not None:
            marker = "Node %d" % node
            at = detail.find(marker)
            while at >= 0 and at + len(marker) < len(detail) and \
                    detail[at + len(marker)].isdigit():
                at = detail.find(marker, at + 1)
            if at < 0:
                i = j
                continue
        tally["counted"] += 1
        at = detail.find(" at ")
        hour = hour_of(detail[at + 4:at + 6] if at >= 0 else detail[3:5])
        if 0 <= hour < 24:
            tally["hours"][hour] += 1
        on = detail.find(" on ")
        piece = detail[on + 4:on + 12] if on >= 0 else detail[3:11]
        century = "20" if len(piece) >= 8 and piece[6:8].isdigit() and int(piece[6:8]) <= 68 \
            else "19"
        date = piece[:6] + century + piece[6:8]
        if tally["first"] is None:
            tally["first"] = date
        tally["last"] = date
        for token in SPEEDS:
            if token in detail:
                tally["speeds"][token] += 1
        third = record_line()
        if "Error Correction" in third:
            tally["ec"] += 1
            third = record_line()
        if "ANSI" in third:
            tally["ansi"] += 1
        i = j
    return tally


def check_count(json_text, tally, what):
    out = json.loads(json_text)
    mine = {"counted": out["counted"], "hours": out["hours"],
            "speeds": {k.upper() if k == "local" else k: v for k, v in out["speeds"].items()},
            "ec": out["error_correction"], "ansi": out["ansi"],
            "first": out["first_date_text"] if out["counted"] else None,
            "last": out["last_date_text"] if out["counted"] else None}
    if mine != tally:
        fail("%s: the JSON says %s, the count of this script %s" % (what, mine, tally))


# ---- Runs ----

def write_settings(board, node):
    with open(os.path.join(board, "CALLBAR.CFG"), "wb") as f:
        f.write(b"Test Board\r\n%d\r\nCALLBAR.RPT\r\n" % node)
    with open(os.path.join(board, "CALLBAR.COL"), "wb") as f:
        f.write(b"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nN\r\n")


def run(program, board, arguments, stdin_bytes=None):
    result = subprocess.run([program] + arguments + ["CALLBAR.CFG"], cwd=board,
                            input=stdin_bytes if stdin_bytes is not None else b"",
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return result


def outputs(board):
    """The report, the JSON without the logs it names, and the page."""
    def read(name):
        with open(os.path.join(board, name), "rb") as f:
            return f.read()
    data = json.loads(read("out.json"))
    del data["logs"]
    return read("CALLBAR.RPT"), data, read("out.html")


def sqlite(database, query):
    return subprocess.run(["sqlite3", database, query], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True).stdout.decode()


# ---- The property ----

class Files:
    """The board's log files, each a list of pieces of records: [record, from, to]."""

    def __init__(self):
        self.files = {"CALLERS.LOG": []}
        self.rotated = []  # oldest first

    @staticmethod
    def add(pieces, record, start, end):
        if start == end:
            return
        if pieces and pieces[-1][0] == record and pieces[-1][2] == start:
            pieces[-1][2] = end
        else:
            pieces.append([record, start, end])

    def bytes_of(self, name, records):
        return b"".join(records[r][a:b] for r, a, b in self.files[name])

    def names(self):
        return self.rotated + ["CALLERS.LOG"]


def property_case(program, work, rng, case):
    board = os.path.join(work, "board%d" % case)
    reference_board = os.path.join(work, "reference%d" % case)
    for directory in (board, reference_board):
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
    node = rng.choice([0, 0, 2])
    write_settings(board, node)
    write_settings(reference_board, node)
    line_end = rng.choice(["\r\n", "\n"])
    records = make_records(rng, rng.randint(30, 400), line_end)
    files = Files()
    open(os.path.join(board, "CALLERS.LOG"), "wb").close()
    written = 0      # records the board has begun
    partial = None   # [record, bytes written] of one being written
    seen = {}        # record -> the longest piece of it from its start a run saw
    order = []
    steps = []

    def write(name, record, start, end):
        path = os.path.join(board, name)
        with open(path, "ab") as f:
            f.write(records[record][start:end])
        Files.add(files.files[name], record, start, end)

    def finish():
        nonlocal partial
        if partial is not None:
            write("CALLERS.LOG", partial[0], partial[1], len(records[partial[0]]))
            partial = None

    def shift():
        keep = rng.randint(1, 3)
        while len(files.rotated) >= keep:
            oldest = files.rotated.pop(0)
            os.remove(os.path.join(board, oldest))
            del files.files[oldest]
        renamed = {}
        for index, name in enumerate(reversed(files.rotated)):
            new = "CALLERS.LOG.%d" % (len(files.rotated) - index + 1)
            os.rename(os.path.join(board, name), os.path.join(board, new))
            renamed[new] = files.files.pop(name)
        files.files.update(renamed)
        files.rotated = sorted(renamed, key=lambda n: -int(n.rsplit(".", 1)[1]))

    for step in range(rng.randint(4, 12)):
        op = rng.choice(["append", "append", "append", "grow", "rename", "copytruncate", "pack"])
        if written >= len(records) and partial is None:
            op = rng.choice(["rename", "pack", "grow"])
        steps.append(op)
        if op == "append" or op == "grow":
            if partial is not None:
                end = rng.randint(partial[1], len(records[partial[0]]))
                write("CALLERS.LOG", partial[0], partial[1], end)
                partial = None if end == len(records[partial[0]]) else [partial[0], end]
            if op == "append" and partial is None:
                for _ in range(rng.randint(0, 60)):
                    if written >= len(records):
                        break
                    write("CALLERS.LOG", written, 0, len(records[written]))
                    written += 1
                # A record and its copy right after it are never cut: the copy of a
                # cut record would be the record grown.
                if written < len(records) and rng.random() < 0.6 and \
                        records[written] not in records[written - 1:written] + \
                        records[written + 1:written + 2]:
                    # Never inside its header: a header cut short grows only in its
                    # own log (history_test.cc has its cases), and the rest of a
                    # record cut by a copy-truncate is then no record of its own.
                    header = records[written].index(line_end.encode()) + 1
                    cut = rng.randint(header, len(records[written]) - 1)
                    write("CALLERS.LOG", written, 0, cut)
                    partial = [written, cut]
                    written += 1
        elif op == "rename":
            finish()
            shift()
            files.rotated.append("CALLERS.LOG.1")
            os.rename(os.path.join(board, "CALLERS.LOG"), os.path.join(board, "CALLERS.LOG.1"))
            files.files["CALLERS.LOG.1"] = files.files["CALLERS.LOG"]
            files.files["CALLERS.LOG"] = []
            open(os.path.join(board, "CALLERS.LOG"), "wb").close()
        elif op == "copytruncate":
            shift()
            files.rotated.append("CALLERS.LOG.1")
            shutil.copyfile(os.path.join(board, "CALLERS.LOG"),
                            os.path.join(board, "CALLERS.LOG.1"))
            files.files["CALLERS.LOG.1"] = [list(p) for p in files.files["CALLERS.LOG"]]
            with open(os.path.join(board, "CALLERS.LOG"), "r+b") as f:
                f.truncate(0)
            files.files["CALLERS.LOG"] = []
            # The rest of a record being written lands in the emptied log.
            if partial is not None:
                write("CALLERS.LOG", partial[0], partial[1], len(records[partial[0]]))
                partial = None
        elif op == "pack":
            finish()
            keep = rng.randint(1, 40)
            whole = [p for p in files.files["CALLERS.LOG"]
                     if p[1] == 0 and p[2] == len(records[p[0]])][-keep:]
            path = os.path.join(board, "CALLERS.LOG")
            data = b"".join(records[r][a:b] for r, a, b in whole)
            if rng.random() < 0.5:
                with open(path, "r+b") as f:  # in place: the same file
                    f.truncate(0)
                    f.write(data)
            else:
                with open(path + ".new", "wb") as f:
                    f.write(data)
                os.rename(path + ".new", path)
            files.files["CALLERS.LOG"] = [list(p) for p in whole]

        if os.environ.get("CHECK_HISTORY_DEBUG"):
            print(case, step, op, partial, {n: p[-2:] for n, p in files.files.items()})
        names = files.names()
        arguments = ["--history=h.db", "--json=out.json", "--html=out.html"]
        stdin_bytes = None
        stdin_name = None
        how = rng.random()
        if how < 0.15 and files.rotated:
            stdin_name = files.rotated[0]  # an old log through a pipe
            stdin_bytes = files.bytes_of(stdin_name, records)
            arguments.append("--log=-")
            arguments += ["--log=" + n for n in names[1:]]
        else:
            arguments += ["--log=" + n for n in names]
            if how < 0.3:
                arguments.append("--log=CALLERS.LOG")  # the same log twice
        result = run(program, board, arguments, stdin_bytes)
        if result.returncode != 0:
            fail("case %d step %d (%s): status %d: %s" % (case, step, steps, result.returncode,
                                                          result.stderr.decode()))
        if os.environ.get("CHECK_HISTORY_DEBUG"):
            shutil.copyfile(os.path.join(board, "h.db"), os.path.join(board, "h.db.%d" % step))
        for name in names:
            for r, a, b in files.files[name]:
                if a == 0:
                    if r not in seen:
                        order.append(r)
                    seen[r] = max(seen.get(r, 0), b)

        # One run without history over the calls seen, each as long as it was seen.
        pieces = []
        last = None
        for r in order:
            piece = records[r][:seen[r]]
            if piece == last:
                continue  # the same record again
            last = piece
            pieces.append(piece if piece.endswith(b"\n") or piece.endswith(b"\r")
                          else piece + line_end.encode())
        reference = b"".join(pieces)
        with open(os.path.join(reference_board, "CALLERS.LOG"), "wb") as f:
            f.write(reference)
        window = []
        if rng.random() < 0.3:
            window = rng.choice([["--since=1994-01-05"], ["--until=2026-11-20"],
                                 ["--since=1999-12-25", "--until=2000-01-10"], ["--days=40"]])
            arguments += window
            result = run(program, board, arguments, stdin_bytes)
        result_reference = run(program, reference_board,
                               ["--json=out.json", "--html=out.html"] + window)
        if result_reference.returncode != 0:
            fail("case %d: the run without history failed" % case)
        mine, theirs = outputs(board), outputs(reference_board)
        what = "case %d step %d (%s, node %d, window %s)" % (case, step, steps, node, window)
        if mine[0] != theirs[0]:
            fail(what + ": the report differs from one run without history")
        if mine[1] != theirs[1]:
            fail(what + ": the JSON differs: %s against %s" % (mine[1], theirs[1]))
        if mine[2] != theirs[2]:
            fail(what + ": the page differs from one run without history")
        if not window:
            with open(os.path.join(board, "out.json")) as f:
                check_count(f.read(), count_log(reference, node or None), what)
            counted = json.loads(open(os.path.join(board, "out.json")).read())["counted"]
            sums = sqlite(os.path.join(board, "h.db"),
                          "SELECT count(*) FROM calls; SELECT total(calls) FROM days;"
                          "SELECT total(calls) FROM totals WHERE weekday = -1;"
                          "SELECT total(calls) FROM node_hours; SELECT total(calls) FROM connects;"
                          "SELECT (SELECT total(calls) FROM totals WHERE weekday >= 0) +"
                          " (SELECT total(calls) FROM days WHERE day = '');").split()
            if any(int(float(n)) != counted for n in sums):
                fail(what + ": the calls, days, totals, nodes and connect classes of the "
                     "history hold %s calls, not %d" % (sums, counted))
    shutil.rmtree(board)
    shutil.rmtree(reference_board)


# ---- Killed runs ----

def history_state(database):
    """What the history holds, as the sqlite3 shell reads it (a hot journal is
    rolled back by the read)."""
    return sqlite(database, "SELECT count(*), total(hash), total(seq) FROM calls;"
                            "SELECT total(calls), total(h00 + h12 + h23) FROM days;"
                            "SELECT weekday, calls, h05, ec FROM totals;"
                            "SELECT count(*), total(read_to) FROM logs;"
                            "PRAGMA integrity_check;")


def crash(program, work, rng, runs):
    board = os.path.join(work, "crash")
    shutil.rmtree(board, ignore_errors=True)
    os.makedirs(board)
    write_settings(board, 0)
    records = make_records(rng, 40000, "\r\n")
    half = len(records) // 2
    log = os.path.join(board, "CALLERS.LOG")
    with open(log, "wb") as f:
        f.write(b"".join(records[:half]))
    if run(program, board, ["--history=h.db"]).returncode != 0:
        fail("the first run failed")
    shutil.copyfile(os.path.join(board, "h.db"), os.path.join(board, "before.db"))
    with open(log, "ab") as f:
        f.write(b"".join(records[half:]))
    started = time.monotonic()
    if run(program, board, ["--history=h.db"]).returncode != 0:
        fail("the run that adds failed")
    took = time.monotonic() - started
    after = history_state(os.path.join(board, "h.db"))
    before = history_state(os.path.join(board, "before.db"))
    if before == after:
        fail("the run added nothing")
    outcomes = {"before": 0, "after": 0}
    for attempt in range(runs):
        for name in ("h.db-journal",):
            if os.path.exists(os.path.join(board, name)):
                os.remove(os.path.join(board, name))
        shutil.copyfile(os.path.join(board, "before.db"), os.path.join(board, "h.db"))
        child = subprocess.Popen([program, "--history=h.db", "CALLBAR.CFG"], cwd=board,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, took * 1.2))
        child.send_signal(signal.SIGKILL)
        child.wait()
        state = history_state(os.path.join(board, "h.db"))
        if state == before:
            outcomes["before"] += 1
        elif state == after:
            outcomes["after"] += 1
        else:
            fail("run %d, killed after %.3f s of %.3f s: the history is neither the one before "
                 "nor the one after:\n%s" % (attempt, time.monotonic() - started, took, state))
        if run(program, board, ["--history=h.db"]).returncode != 0:
            fail("the run after a killed one failed")
        if history_state(os.path.join(board, "h.db")) != after:
            fail("run %d: the run after a killed one did not complete the history" % attempt)
    print("killed runs: %d left the history as before, %d as after" %
          (outcomes["before"], outcomes["after"]))
    shutil.rmtree(board)


# ---- Two runs at once ----

def together(program, work, rng, rounds):
    board = os.path.join(work, "together")
    for round_number in range(rounds):
        shutil.rmtree(board, ignore_errors=True)
        os.makedirs(board)
        write_settings(board, 0)
        records = make_records(rng, rng.randint(2000, 8000), "\r\n")
        split = rng.randint(0, len(records))
        with open(os.path.join(board, "A.LOG"), "wb") as f:
            f.write(b"".join(records[:split]))
        with open(os.path.join(board, "B.LOG"), "wb") as f:
            f.write(b"".join(records))
        children = [subprocess.Popen([program, "--history=h.db", "--log=" + log, "CALLBAR.CFG"],
                                     cwd=board, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    for log in ("A.LOG", "B.LOG")]
        for child in children:
            _, error = child.communicate()
            if child.returncode != 0:
                fail("round %d: a run ended with status %d: %s" %
                     (round_number, child.returncode, error.decode()))
        expected = count_log(b"".join(records))["counted"] - sum(
            1 for i in range(1, len(records)) if records[i] == records[i - 1])
        calls = int(sqlite(os.path.join(board, "h.db"), "SELECT count(*) FROM calls"))
        days = int(float(sqlite(os.path.join(board, "h.db"), "SELECT total(calls) FROM days")))
        if calls != expected or days != expected:
            fail("round %d: %d calls, %d in the days, not %d" % (round_number, calls, days,
                                                                 expected))
    shutil.rmtree(board, ignore_errors=True)


def main():
    program, work, mode, seed, count = sys.argv[1:6]
    program = os.path.abspath(program)
    rng = random.Random(int(seed))
    os.makedirs(work, exist_ok=True)
    if mode == "property":
        for case in range(int(count)):
            property_case(program, work, rng, case)
    elif mode == "crash":
        crash(program, work, rng, int(count))
    elif mode == "together":
        together(program, work, rng, int(count))
    else:
        fail("unknown mode " + mode)
    print("ok")


if __name__ == "__main__":
    main()
