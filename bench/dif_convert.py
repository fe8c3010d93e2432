#!/usr/bin/env python3
"""A Quarn log into DIF files, written the way a user who cares about speed
writes Python: one pass over the lines, str.split, one formatted write per row,
each file made durable (fsync) before it takes its name, as quarn2dif does.
For comparing quarn2dif-batch with: the same files, byte for byte, for a log
with every channel exported and the channel defaults.

    dif_convert.py LOG [OUTPUT_FOLDER]
"""
import os
import sys

ROWS_PER_FILE = 65536
# Unit, Min, Max and Color of data channels 1 to 9.
DEFAULTS = [
    ("Lambda", "0.6", "1.5", 0xDC00DB), ("RPM", "0", "10000", 0x000000),
    ("kPa", "-700", "700", 0xFF0000), ("degC", "200", "1200", 0x15DAFF),
    ("%", "0", "100", 0x8092AF), ("Volt", "0", "5", 0xF0B7C6),
    ("Volt", "0", "5", 0xFF8000), ("AFR", "10", "20", 0x00FF00), ("", "", "", 0),
]


def int_value(text):
    """The leading decimal number of text, 0 without one."""
    text = text.lstrip(" \t")
    sign = 1
    if text[:1] in ("-", "+"):
        sign = -1 if text[0] == "-" else 1
        text = text[1:]
    digits = ""
    for c in text:
        if not c.isdigit() or not c.isascii():
            break
        digits += c
    return sign * int(digits) if digits else 0


def time_of_day(text):
    """Seconds of "hh:mm:ss" (one or two digits each), or -1."""
    parts = text.split(":")
    if len(parts) != 3 or not all(1 <= len(p) <= 2 and p.isdigit() and p.isascii() for p in parts):
        return -1
    h, m, s = (int(p) for p in parts)
    return -1 if h > 23 or m > 59 or s > 59 else h * 3600 + m * 60 + s


def milliseconds(c):
    """A time field in milliseconds of the day, as the rules read it."""
    if len(c) == 12 and c[2] == ":" and c[5] == ":" and c[8] == "." and c.isascii():
        try:  # the logger's own form, the fast way
            return int(c[0:2]) * 3600000 + int(c[3:5]) * 60000 + int(c[6:8]) * 1000 + int(c[9:12])
        except ValueError:
            pass
    return time_of_day(c[:8]) * 1000 + int_value(c[-3:])


def seconds_text(value):
    text = "%.3f" % value
    return text[1:] if text.startswith("-") and text.strip("-0.") == "" else text


def header_text(header):
    names = [c.strip('"') for c in header.split('","')][:10]
    columns = len(names)
    labels = ["Time"] + [n.replace(" ", "_").replace("-", "") for n in names[1:]]
    units = ["sec"] + [DEFAULTS[k - 1][0] for k in range(1, columns)]
    width = columns

    def cell(text):
        return "1,0\r\n\"%s\"\r\n" % text

    def number(text):
        return "0,%s\r\nV\r\n" % text

    def tuple_of(label, cells):
        return "-1,0\r\nBOT\r\n" + cell(label) + "".join(cells)

    data = range(1, columns)
    head = ["\"LMTR\"\r\nTUPLES\r\n0,%d\r\n" % width,
            "\"%s\"\r\nDATA\r\n0,0\r\n\"\"\r\n" % ("1" + "2" * (width - 1)).ljust(97, "0"),
            tuple_of("Input Description", [cell("")] * (width - 1)),
            tuple_of("Stochiometric:", [number("0.000000")] + [cell("")] * (width - 2)),
            tuple_of("From device:", [cell("Quarn (Channel 1:%d)" % (k - 1)) for k in data]),
            tuple_of("Name:", [cell(labels[k]) for k in data]),
            tuple_of("Unit:", [cell(units[k]) for k in data]),
            tuple_of("Range:", [number(DEFAULTS[k - 1][1]) for k in data]),
            tuple_of("equiv(Sample):", [number("0") for k in data]),
            tuple_of("to:", [number(DEFAULTS[k - 1][2]) for k in data]),
            tuple_of("equiv(Sample):", [number("1024" if int_value(DEFAULTS[k - 1][2]) < 10 else "4096")
                                        for k in data]),
            tuple_of("Color:", [number(str(DEFAULTS[k - 1][3])) for k in data]),
            tuple_of("-END-", [cell("")] * (width - 1)),
            tuple_of("Session 1", [cell("")] * (width - 1)),
            "-1,0\r\nBOT\r\n" + "".join(
                cell(labels[s] if labels[s] == units[s] else
                     labels[s] + ("(" if s == 0 else " (") + units[s] + ")") for s in range(columns))]
    return "".join(head), columns


def write_durably(path, head, rows, columns):
    """One file of rows: written under a temporary name, made durable, renamed."""
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="", buffering=1 << 20) as out:
        out.write("TABLE\r\n0,1\r\n\"EXCEL\"\r\nVECTORS\r\n0,%d\r\n" % (len(rows) + 12))
        out.write(head)
        start = milliseconds(rows[0].split(",", 1)[0]) if rows else 0
        between = "\r\nV\r\n0,"
        write = out.write
        for row in rows:
            fields = row.split(",")
            time = fields[0]
            digits = time[0:2] + time[3:5] + time[6:8] + time[9:12]
            if len(fields) == columns and len(time) == 12 and time[2] == ":" and time[5] == ":" and time[8] == "." \
                    and digits.isdigit() and digits.isascii() and digits < "24" and time[3] < "6" and time[6] < "6" \
                    and row.find(":", 12) < 0:
                # The logger's own row: its time read in place, as the rules read it.
                ms = int(time[0:2]) * 3600000 + int(time[3:5]) * 60000 + int(time[6:8]) * 1000 + int(time[9:12])
                fields[0] = "%.3f" % ((ms - start) / 1000.0)
            else:  # short, long, or times elsewhere: the slow way
                fields = (fields + [""] * columns)[:columns]
                fields = [seconds_text((milliseconds(c) - start) / 1000.0) if ":" in c else c for c in fields]
            write("-1,0\r\nBOT\r\n0," + between.join(fields) + "\r\nV\r\n")
        out.write("-1,0\r\nEOD\r\n")
        out.flush()
        os.fsync(out.fileno())
    os.replace(temporary, path)
    folder = os.open(os.path.dirname(path) or ".", os.O_RDONLY)
    try:
        os.fsync(folder)
    finally:
        os.close(folder)


def main():
    log = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(log)
    stem = os.path.splitext(os.path.basename(log))[0]
    head = None
    columns = 0
    rows = []
    written = 0
    pending = None  # the last line is never used: the logger may still be writing it
    with open(log, "r", encoding="utf-8", errors="replace", newline="") as f:
        for line in f:
            if pending is not None:
                if head is None:
                    if pending.startswith('"'):
                        head, columns = header_text(pending.rstrip("\r\n"))
                else:
                    rows.append(pending.rstrip("\r\n"))
                    if len(rows) == ROWS_PER_FILE + 1:  # more than one file: numbered
                        written += 1
                        write_durably(os.path.join(folder, "%s_%02d.dif" % (stem, written)), head,
                                      rows[:ROWS_PER_FILE], columns)
                        rows = rows[ROWS_PER_FILE:]
            pending = line
    name = "%s.dif" % stem if written == 0 else "%s_%02d.dif" % (stem, written + 1)
    write_durably(os.path.join(folder, name), head, rows, columns)


if __name__ == "__main__":
    main()
