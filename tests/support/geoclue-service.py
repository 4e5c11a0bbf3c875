#!/usr/bin/python3
"""A stand-in GeoClue2 service for tests, on whatever bus DBUS_SYSTEM_BUS_ADDRESS names.

Usage: geoclue-service.py MODE [LATITUDE LONGITUDE]
  locate   Start succeeds and LocationUpdated names a location at LATITUDE, LONGITUDE
  deny     GetClient answers AccessDenied (the agent refused)
  refuse   Start answers AccessDenied
  silent   Start succeeds and no location ever comes
Every call is appended to the file named by GEOCLUE_LOG, one line each.
"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.GeoClue2'
MANAGER = 'org.freedesktop.GeoClue2.Manager'
CLIENT = 'org.freedesktop.GeoClue2.Client'
LOCATION = 'org.freedesktop.GeoClue2.Location'
PROPERTIES = 'org.freedesktop.DBus.Properties'

mode = sys.argv[1]
latitude = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
longitude = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0


def log(line):
    path = os.environ.get('GEOCLUE_LOG')
    if path:
        with open(path, 'a') as f:
            f.write(line + '\n')


class AccessDenied(dbus.DBusException):
    _dbus_error_name = 'org.freedesktop.DBus.Error.AccessDenied'


class Location(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.props = {'Latitude': dbus.Double(latitude), 'Longitude': dbus.Double(longitude),
                      'Accuracy': dbus.Double(5000.0)}

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        return self.props[name]

    @dbus.service.method(PROPERTIES, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        log('Location.GetAll')
        return self.props


class Client(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.bus = bus
        self.props = {'DesktopId': dbus.String(''), 'RequestedAccuracyLevel': dbus.UInt32(0)}

    @dbus.service.method(PROPERTIES, in_signature='ssv')
    def Set(self, interface, name, value):
        log('Client.Set %s=%s' % (name, value))
        self.props[name] = value

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        return self.props[name]

    @dbus.service.method(CLIENT)
    def Start(self):
        log('Client.Start desktop=%s accuracy=%s' % (self.props['DesktopId'], self.props['RequestedAccuracyLevel']))
        if mode == 'refuse':
            raise AccessDenied('refused')
        if mode == 'locate':
            Location(self.bus, '/org/freedesktop/GeoClue2/Location/1')
            GLib.timeout_add(50, self.announce)

    def announce(self):
        self.LocationUpdated(dbus.ObjectPath('/'), dbus.ObjectPath('/org/freedesktop/GeoClue2/Location/1'))
        return False

    @dbus.service.method(CLIENT)
    def Stop(self):
        log('Client.Stop')

    @dbus.service.signal(CLIENT, signature='oo')
    def LocationUpdated(self, old, new):
        pass


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/freedesktop/GeoClue2/Manager')
        self.bus = bus
        self.client = None

    @dbus.service.method(MANAGER, out_signature='o')
    def GetClient(self):
        log('Manager.GetClient')
        if mode == 'deny':
            raise AccessDenied('the agent said no')
        if self.client is None:
            self.client = Client(self.bus, '/org/freedesktop/GeoClue2/Client/1')
        return dbus.ObjectPath('/org/freedesktop/GeoClue2/Client/1')


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
manager = Manager(bus)
name = dbus.service.BusName(BUS_NAME, bus)
GLib.MainLoop().run()
