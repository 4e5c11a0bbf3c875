#!/usr/bin/python3
"""A tray host for tests: owns org.kde.StatusNotifierWatcher on the session bus, reports the
items that register, and reads and clicks their menus over com.canonical.dbusmenu.

Protocol on stdout (one line each): "ready" once the name is owned, then
"registered <bus name> <object path>" for every item. On stdin: "layout" prints the menu as one
line of JSON; "click <label>" sends a click to the entry with that label and prints "clicked"
(or "missing"); "icon" prints the largest of the item's icon pixmaps as "<width> <height> <ARGB
bytes in hex>"."""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"

# Qt reads the watcher's properties through an introspected interface, so they must be listed.
INTROSPECTION = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>"""


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        if service.startswith("/"):
            item = (sender, service)
        else:
            item = (service, "/StatusNotifierItem")
        self.items.append(item)
        self.StatusNotifierItemRegistered(item[0] + item[1])
        say("registered %s %s" % item)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    def properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([b + p for b, p in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method("org.freedesktop.DBus.Introspectable", in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties()


def plain(node):
    node_id, props, children = node
    entry = {"id": int(node_id)}
    for key, value in props.items():
        if isinstance(value, dbus.Boolean):
            entry[str(key)] = bool(value)
        elif isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64)):
            entry[str(key)] = int(value)
        elif isinstance(value, dbus.String):
            entry[str(key)] = str(value)
    entry["children"] = [plain(child) for child in children]
    return entry


def menu_of(bus, item):
    service, path = item
    menu_path = bus.get_object(service, path).Get(ITEM, "Menu", dbus_interface=PROPERTIES)
    return dbus.Interface(bus.get_object(service, menu_path), MENU)


def layout(bus, item):
    menu = menu_of(bus, item)
    # Submenus fill themselves when about to be shown, as a host would do before opening them.
    _, root = menu.GetLayout(0, -1, dbus.Array([], signature="s"))
    for child in root[2]:
        try:
            menu.AboutToShow(child[0])
        except dbus.DBusException:
            pass
    _, root = menu.GetLayout(0, -1, dbus.Array([], signature="s"))
    return plain(root)


def find(entry, label):
    if entry.get("label") == label:
        return entry
    for child in entry["children"]:
        found = find(child, label)
        if found:
            return found
    return None


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    bus.request_name(WATCHER, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    say("ready")
    loop = GLib.MainLoop()

    def command(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        words = line.strip().split(" ", 1)
        try:
            if words[0] == "layout":
                say(json.dumps(layout(bus, watcher.items[-1])))
            elif words[0] == "icon":
                service, path = watcher.items[-1]
                pixmaps = bus.get_object(service, path).Get(ITEM, "IconPixmap", dbus_interface=PROPERTIES)
                width, height, data = max(pixmaps, key=lambda pixmap: pixmap[0] * pixmap[1])
                say("%d %d %s" % (width, height, bytes(data).hex()))
            elif words[0] == "click":
                entry = find(layout(bus, watcher.items[-1]), words[1])
                if entry is None:
                    say("missing")
                else:
                    menu = menu_of(bus, watcher.items[-1])
                    menu.Event(dbus.Int32(entry["id"]), "clicked", dbus.Int32(0, variant_level=1),
                               dbus.UInt32(0))
                    say("clicked")
        except (dbus.DBusException, IndexError) as error:
            say("error " + str(error).replace("\n", " "))
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    loop.run()


if __name__ == "__main__":
    main()
