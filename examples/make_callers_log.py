#!/usr/bin/env python3
"""Writes the example board's CALLERS.LOG: four months of calls on a two-node board.

The same seed always gives the same file, byte for byte:

    python3 make_callers_log.py > CALLERS.LOG
"""
import random
import sys

SEED = 1990
FIRST_CALLER = 18231
MONTHS = [(1, 31), (2, 28), (3, 31), (4, 30)]  # 1994

FIRST_NAMES = ["JOHN", "MARY", "BOB", "SUE", "TED", "ANN", "FRANK", "LINDA", "GARY", "KAREN",
               "MIKE", "DEBBIE", "STEVE", "CAROL", "DAVE", "NANCY", "PAUL", "LISA", "RICK", "JANE"]
LAST_NAMES = ["SMITH", "JONES", "KOWALSKI", "PARKER", "NGUYEN", "LINDQVIST", "MILLER", "GARCIA",
              "BROWN", "WILSON", "MOORE", "TAYLOR", "THOMAS", "WHITE", "HARRIS", "CLARK"]
PLACES = ["SPRINGFIELD, IL", "DAYTON, OH", "ERIE, PA", "MACON, GA", "FRESNO, CA", "DULUTH, MN",
          "PEORIA, IL", "TOLEDO, OH", "BOISE, ID", "TULSA, OK", "LUBBOCK, TX", "AKRON, OH"]

# How often each hour sees a call: quiet mornings, busy evenings.
HOUR_WEIGHTS = [6, 4, 3, 2, 1, 1, 1, 2, 3, 4, 4, 5, 6, 5, 5, 6, 8, 10, 15, 16, 17, 17, 16, 10]
# Modems of the time: mostly 2400 and 14400, some sysop calls from the console.
SPEEDS = ["LOCAL", "300", "1200", "2400", "4800", "9600", "14400", "16800"]
SPEED_WEIGHTS = [3, 1, 6, 40, 2, 14, 30, 4]


def main():
    rng = random.Random(SEED)
    callers = [(rng.choice(FIRST_NAMES) + " " + rng.choice(LAST_NAMES), rng.choice(PLACES))
               for _ in range(240)]
    out = sys.stdout.buffer
    number = FIRST_CALLER
    for month, days in MONTHS:
        for day in range(1, days + 1):
            hours = sorted(rng.choices(range(24), HOUR_WEIGHTS, k=rng.randint(14, 34)))
            for hour in hours:
                name, place = rng.choice(callers)
                minute = rng.randrange(60)
                speed = rng.choices(SPEEDS, SPEED_WEIGHTS)[0]
                node = 1 if speed == "LOCAL" or rng.random() < 0.6 else 2
                lines = ["CALLER # %d" % number,
                         "%s from %s at %02d:%02d on %02d-%02d-94 %s Node %d"
                         % (name, place, hour, minute, month, day, speed, node)]
                if speed in ("9600", "14400", "16800") or (speed == "2400" and rng.random() < 0.3):
                    lines.append("     Error Correction (V.42)")
                lines.append("     Graphics: " + ("ANSI" if rng.random() < 0.7 else "ASCII"))
                lines.append("     Time on: %d min, %d up, %d down"
                             % (rng.randint(1, 59), rng.randint(0, 2), rng.randint(0, 9)))
                lines.append("")
                out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
                number += 1


if __name__ == "__main__":
    main()
