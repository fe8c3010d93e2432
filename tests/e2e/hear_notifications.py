"""Prints each notification a program shows, as AT-SPI tells a screen reader
of it (Orca speaks a notification when it is shown): one line per showing,
"notification", a tab and its name. Prints "listening" once registered.
  hear_notifications.py SECONDS"""
import sys

import pyatspi
from gi.repository import GLib


def shown(event):
    if event.detail1 and event.source is not None and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        print("notification\t" + event.source.name, flush=True)


def main():
    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    print("listening", flush=True)
    GLib.timeout_add_seconds(int(sys.argv[1]), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


sys.exit(main())
