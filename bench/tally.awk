# Tallies a caller log the way a sysop would: calls per hour and per connect
# speed, error-correcting connects and ANSI callers. The reference the callbar
# benchmark is measured against; run as  awk -f tally.awk CALLERS.LOG
BEGIN {
  # Any line end a board writes: CR LF, LF alone (a Unix board) or CR alone.
  RS = "\r\n|\n|\r"
  split("LOCAL 300 1200 2400 4800 9600 14400 16800", speed, " ")
}
/CALLER #/ {
  calls++
  if ((getline detail) <= 0) detail = ""
  at = index(detail, " at ")
  hour[substr(detail, at + 4, 2) + 0]++
  for (i = 1; i <= 8; i++) if (index(detail, speed[i])) speeds[i]++
  if ((getline third) <= 0) third = ""
  if (index(third, "Error Correction")) {
    ec++
    if ((getline third) <= 0) third = ""
  }
  if (index(third, "ANSI")) ansi++
}
END {
  printf "calls %d  error-correction %d  ansi %d\n", calls, ec, ansi
  for (h = 0; h < 24; h++) printf "%02d %d\n", h, hour[h]
  for (i = 1; i <= 8; i++) printf "%s %d\n", speed[i], speeds[i]
}
