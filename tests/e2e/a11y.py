#!/usr/bin/python3
"""Finds and works the controls of a running program through the desktop's accessibility bus,
as a screen reader or an on-screen keyboard does: where no input device can be driven from
outside (weston's headless back-end has none), this is how a test presses a button.

    a11y.py press NAME [--in ANCESTOR]   the first action (press, toggle) of the one control
                                         named NAME that is showing, within ANCESTOR if given
    a11y.py wait NAME                    waits until a control named NAME is showing
    a11y.py size NAME                    prints "WIDTH HEIGHT" of the one showing control NAME

Each waits up to --timeout seconds (default 20) for what it needs and exits 1 with the reason
when it does not come.
"""

import argparse
import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
REGISTRY = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
STATE_SHOWING = 25
COORDS_WINDOW = 1


class Bus:
    def __init__(self):
        session = dbus.SessionBus()
        launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
        self.bus = dbus.bus.BusConnection(launcher.GetAddress(dbus_interface="org.a11y.Bus"))

    def node(self, ref):
        return self.bus.get_object(ref[0], ref[1], introspect=False)

    def children(self, ref):
        return [(str(b), str(p)) for b, p in self.node(ref).GetChildren(dbus_interface=ACCESSIBLE)]

    def name(self, ref):
        properties = dbus.Interface(self.node(ref), "org.freedesktop.DBus.Properties")
        return str(properties.Get(ACCESSIBLE, "Name"))

    def showing(self, ref):
        low, high = self.node(ref).GetState(dbus_interface=ACCESSIBLE)
        return bool(((int(high) << 32 | int(low)) >> STATE_SHOWING) & 1)

    def find(self, name, ancestor=None):
        """Every showing control named name, below a showing one named ancestor if given."""
        found = []

        def walk(ref, inside):
            try:
                children = self.children(ref)
            except dbus.DBusException:
                return  # gone while we looked
            for child in children:
                try:
                    if not self.showing(child):
                        continue
                    child_name = self.name(child)
                except dbus.DBusException:
                    continue
                if child_name == name and inside:
                    found.append(child)
                walk(child, inside or child_name == ancestor)

        for application in self.children(REGISTRY):
            walk(application, ancestor is None)
        return found


def until(timeout, what, attempt):
    end = time.monotonic() + timeout
    while True:
        result = attempt()
        if result is not None:
            return result
        if time.monotonic() > end:
            sys.exit(f"a11y: {what}")
        time.sleep(0.1)


def one(bus, name, ancestor, timeout):
    where = f" in {ancestor}" if ancestor else ""

    def attempt():
        hits = bus.find(name, ancestor)
        return hits[0] if len(hits) == 1 else None

    control = until(timeout, f"no single showing control {name}{where}", attempt)
    return bus.node(control)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["press", "wait", "size"])
    parser.add_argument("name")
    parser.add_argument("--in", dest="ancestor")
    parser.add_argument("--timeout", type=float, default=20)
    args = parser.parse_args()

    bus = until(args.timeout, "no accessibility bus", connect)
    if args.command == "press":
        control = one(bus, args.name, args.ancestor, args.timeout)
        if not control.DoAction(0, dbus_interface="org.a11y.atspi.Action"):
            sys.exit(f"a11y: {args.name} refused its action")
    elif args.command == "wait":
        until(args.timeout, f"{args.name} did not appear",
              lambda: True if bus.find(args.name, args.ancestor) else None)
    elif args.command == "size":
        control = one(bus, args.name, args.ancestor, args.timeout)
        extents = control.GetExtents(dbus.UInt32(COORDS_WINDOW),
                                     dbus_interface="org.a11y.atspi.Component")
        print(int(extents[2]), int(extents[3]))


def connect():
    try:
        return Bus()
    except dbus.DBusException:
        return None


if __name__ == "__main__":
    main()
