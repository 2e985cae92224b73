#!/usr/bin/env python3
"""A desktop portal for tests, on the bus named by DBUS_SESSION_BUS_ADDRESS.

Screenshot answers with the Response signal of its request object, as the portal
documentation describes: 0 with "uri" of a PNG file, or the response given by
FAKE_PORTAL_RESPONSE (1 = denied, 2 = failed). The picture is a copy of FAKE_PORTAL_IMAGE
written at each request, so the program can delete it. Each request's options are
appended to FAKE_PORTAL_LOG as one line.
"""
import os
import shutil
import sys
import tempfile

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


class Screenshot(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.requests = []

    @dbus.service.method("org.freedesktop.portal.Screenshot", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender")
    def Screenshot(self, parent, options, sender):
        token = str(options.get("handle_token", "t"))
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        with open(os.environ["FAKE_PORTAL_LOG"], "a") as log:
            log.write("interactive=%s token=%s\n" % (bool(options.get("interactive")), token))
        request = Request(self.bus, path)
        self.requests.append(request)
        response = int(os.environ.get("FAKE_PORTAL_RESPONSE", "0"))
        results = {}
        if response == 0:
            fd, name = tempfile.mkstemp(suffix=".png", dir=os.environ["FAKE_PORTAL_DIR"])
            os.close(fd)
            shutil.copyfile(os.environ["FAKE_PORTAL_IMAGE"], name)
            results["uri"] = dbus.String("file://" + name)
        # The answer comes after the call has returned, as from a real desktop.
        GLib.idle_add(lambda: request.Response(dbus.UInt32(response),
                                               dbus.Dictionary(results, signature="sv")) and False)
        return dbus.ObjectPath(path)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Screenshot(bus)
    # Held for as long as the loop runs: a dropped name is released.
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    sys.stdout.write("ready\n")
    sys.stdout.flush()
    GLib.MainLoop().run()
    del name, portal


if __name__ == "__main__":
    main()
