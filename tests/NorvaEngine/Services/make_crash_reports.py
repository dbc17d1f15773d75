"""Writes crash report fixtures in the engine's report file format, independently
of the engine: the line "NORVA-CRASH 1", the crash time as whole seconds since
1970-01-01 UTC on its own line, then the text to the end of the file. A report's
identifier is its file name.

Usage: make_crash_reports.py ordered|damaged FOLDER
ordered: three reports whose times in name order are t0, t1, t2 with t2 < t0 < t1.
damaged: one report without the header line, and one good report.
"""
import calendar
import os
import sys


def seconds(year, month, day, hour=0, minute=0, second=0):
    return calendar.timegm((year, month, day, hour, minute, second))


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def report(time, text):
    return b"NORVA-CRASH 1\n" + str(time).encode() + b"\n" + text.encode("utf-8")


def main(kind, folder):
    os.makedirs(folder, exist_ok=True)
    if kind == "ordered":
        write(folder, "crash-a", report(seconds(2021, 6, 15, 12, 30), "report t0\nsecond line"))
        write(folder, "crash-b", report(seconds(2022, 3, 1, 8, 0, 5), "report t1"))
        write(folder, "crash-c", report(seconds(2020, 1, 1), "report t2"))
    elif kind == "damaged":
        write(folder, "crash-a", b"not a report\n12\ntext")
        write(folder, "crash-b", report(seconds(2020, 1, 1), "fine"))
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
