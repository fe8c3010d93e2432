#!/usr/bin/env python3
"""A straightforward converter of a Quarn log into DIF files, written from the
file format, for comparing quarn2dif-batch with: the same files, byte for byte,
for a log with every channel exported and the channel defaults.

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


def seconds_text(value):
    text = "%.3f" % value
    return text[1:] if text.startswith("-") and text.strip("-0.") == "" else text


def read_log(path):
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "replace").splitlines()
    lines = lines[:-1]  # the last line may still be being written
    for i, line in enumerate(lines):
        if line.startswith('"'):
            return line, lines[i + 1:]
    return None, []


def main():
    log = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(log)
    header, rows = read_log(log)
    names = [c.strip('"') for c in header.split('","')][:10]
    columns = len(names)
    labels = ["Time"] + [n.replace(" ", "_").replace("-", "") for n in names[1:]]
    units = ["sec"] + [DEFAULTS[k - 1][0] for k in range(1, columns)]
    width = columns
    stem = os.path.splitext(os.path.basename(log))[0]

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
    head = "".join(head)

    count = len(rows)
    files = max(1, (count + ROWS_PER_FILE - 1) // ROWS_PER_FILE)
    for n in range(files):
        part = rows[n * ROWS_PER_FILE:(n + 1) * ROWS_PER_FILE]
        name = stem + (".dif" if count <= ROWS_PER_FILE else "_%02d.dif" % (n + 1))
        out = ["TABLE\r\n0,1\r\n\"EXCEL\"\r\nVECTORS\r\n0,%d\r\n" % (len(part) + 12), head]
        start = 0
        if part:
            first = part[0]
            start = time_of_day(first[:8]) * 1000 + int_value(first.split(",")[0][-3:])
        for row in part:
            fields = row.split(",")
            out.append("-1,0\r\nBOT\r\n")
            for s in range(columns):
                c = fields[s] if s < len(fields) else ""
                if ":" in c:
                    c = seconds_text((time_of_day(c[:8]) * 1000.0 - start + int_value(c[-3:])) / 1000.0)
                out.append("0,%s\r\nV\r\n" % c)
        out.append("-1,0\r\nEOD\r\n")
        with open(os.path.join(folder, name), "wb") as f:
            f.write("".join(out).encode("utf-8"))


if __name__ == "__main__":
    main()
