"""Prints the accessibility tree of a running program as a screen reader
reads it through AT-SPI: one line per object, role and name, and the name
of the one object with a description (the first field), with its description.
  read_tree.py APP_NAME SECONDS"""
import sys
import time

import pyatspi


def find_app(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.1)
    return None


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def main():
    app = find_app(sys.argv[1], float(sys.argv[2]))
    if app is None:
        print("no application named " + sys.argv[1])
        return 1
    for depth, node in walk(app):
        line = "%s%s\t%s" % ("  " * depth, node.getRoleName(), node.name)
        if node.description:
            line += "\t" + node.description
        print(line)
    return 0


sys.exit(main())
