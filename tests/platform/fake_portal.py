#!/usr/bin/env python3
"""A desktop portal for tests, on the bus named by DBUS_SESSION_BUS_ADDRESS.

Every request answers with the Response signal of its request object, as the portal
documentation describes, after the call has returned. Each request is appended to
FAKE_PORTAL_LOG as one line that starts with its kind.

Screenshot: 0 with "uri" of a PNG file, or the response given by FAKE_PORTAL_RESPONSE
(1 = denied, 2 = failed). The picture is a copy of FAKE_PORTAL_IMAGE (of
FAKE_PORTAL_PICKED_IMAGE for an interactive request, when set) written at each request,
so the program can delete it. Its "version" property is FAKE_PORTAL_SCREENSHOT_VERSION
(2 when unset; no such property when empty). Logged as
"screenshot interactive=<True|False> token=<handle token>".

Background: RequestBackground answers with FAKE_PORTAL_BACKGROUND_RESPONSE (0 when unset);
on success "autostart" is what was asked, unless FAKE_PORTAL_BACKGROUND_AUTOSTART=false
(the desktop let the program run but would not start it). Logged as "background " and a
JSON object of the options autostart, commandline and reason.

GlobalShortcuts (no such interface when FAKE_SHORTCUTS=none): CreateSession answers with
"session_handle"; BindShortcuts with FAKE_SHORTCUTS_RESPONSE (0 when unset) and, on
success, "shortcuts": the bound set, less the ids listed in FAKE_SHORTCUTS_REFUSE
(comma-separated). Logged as "bind <session> <id>=<preferred_trigger> ..." and, for a
closed session, "close <session>". Tests press a bound shortcut with
test.FakePortal.Activate(id), which emits Activated on the last bound session.

Notifications (org.freedesktop.Notifications at /org/freedesktop/Notifications, unless
FAKE_NOTIFICATIONS=none): Notify answers with a new number, or the one it replaces. Logged as
"notify <number> urgency=<u> timeout=<ms> actions=<a,b> <summary> | <body>", and
"closed <number>" for CloseNotification. test.FakePortal.ClickNotification(number) emits
ActionInvoked(number, "default").
"""
import json
import os
import shutil
import sys
import tempfile

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"


def log(line):
    with open(os.environ["FAKE_PORTAL_LOG"], "a") as out:
        out.write(line + "\n")


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


def request_path(sender, options):
    token = str(options.get("handle_token", "t"))
    return token, "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)


class Screenshot(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Screenshot", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender")
    def Screenshot(self, parent, options, sender):
        token, path = request_path(sender, options)
        interactive = bool(options.get("interactive"))
        log("screenshot interactive=%s token=%s" % (interactive, token))
        response = int(os.environ.get("FAKE_PORTAL_RESPONSE", "0"))
        results = {}
        if response == 0:
            image = os.environ["FAKE_PORTAL_IMAGE"]
            if interactive and os.environ.get("FAKE_PORTAL_PICKED_IMAGE"):
                image = os.environ["FAKE_PORTAL_PICKED_IMAGE"]
            fd, name = tempfile.mkstemp(suffix=".png", dir=os.environ["FAKE_PORTAL_DIR"])
            os.close(fd)
            shutil.copyfile(image, name)
            results["uri"] = dbus.String("file://" + name)
        return self.answer(path, response, results)


class Background(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Background", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender")
    def RequestBackground(self, parent, options, sender):
        token, path = request_path(sender, options)
        asked = bool(options.get("autostart", False))
        log("background " + json.dumps({
            "autostart": asked,
            "commandline": [str(arg) for arg in options.get("commandline", [])],
            "reason": str(options.get("reason", "")),
        }))
        response = int(os.environ.get("FAKE_PORTAL_BACKGROUND_RESPONSE", "0"))
        results = {}
        if response == 0:
            keep = os.environ.get("FAKE_PORTAL_BACKGROUND_AUTOSTART", "true") != "false"
            results["background"] = dbus.Boolean(True)
            results["autostart"] = dbus.Boolean(asked and keep)
        return self.answer(path, response, results)


class Session(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Session", in_signature="", out_signature="")
    def Close(self):
        log("close %s" % self.__dbus_object_path__)
        self.remove_from_connection()


SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"


def shortcuts_offered():
    return os.environ.get("FAKE_SHORTCUTS", "") != "none"


class GlobalShortcuts(dbus.service.Object):
    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender):
        if not shortcuts_offered():
            raise dbus.exceptions.DBusException(
                "no such interface", name="org.freedesktop.DBus.Error.UnknownMethod")
        token, path = request_path(sender, options)
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"),
                                        options["session_handle_token"])
        self.requests.append(Session(self.bus, session))
        # A string, though it names an object, as the portal sends it.
        return self.answer(path, 0, {"session_handle": dbus.String(session)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender):
        token, path = request_path(sender, options)
        log("bind %s %s" % (session, " ".join(
            "%s=%s" % (sid, props.get("preferred_trigger", "")) for sid, props in shortcuts)))
        response = int(os.environ.get("FAKE_SHORTCUTS_RESPONSE", "0"))
        refused = os.environ.get("FAKE_SHORTCUTS_REFUSE", "").split(",")
        results = {}
        if response == 0:
            self.shortcut_session = session
            results["shortcuts"] = dbus.Array(
                [(sid, {"description": props.get("description", ""),
                        "trigger_description": props.get("preferred_trigger", "")})
                 for sid, props in shortcuts if sid not in refused], signature="(sa{sv})")
        return self.answer(path, response, results)

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut, timestamp, options):
        pass

    @dbus.service.method("test.FakePortal", in_signature="s", out_signature="")
    def Activate(self, shortcut):
        self.Activated(dbus.ObjectPath(self.shortcut_session), shortcut, dbus.UInt64(0),
                       dbus.Dictionary({}, signature="sv"))


class Notifications(dbus.service.Object):
    IFACE = "org.freedesktop.Notifications"

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.last = 0

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        if replaces:
            number = int(replaces)
        else:
            self.last += 1
            number = self.last
        log("notify %d urgency=%d timeout=%d actions=%s %s | %s" % (
            number, int(hints.get("urgency", 1)), timeout, ",".join(actions), summary, body))
        return dbus.UInt32(number)

    @dbus.service.method(IFACE, in_signature="u")
    def CloseNotification(self, number):
        log("closed %d" % number)
        GLib.idle_add(lambda: self.NotificationClosed(number, dbus.UInt32(3)) and False)

    @dbus.service.method(IFACE, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, number, reason):
        pass

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, number, action):
        pass

    @dbus.service.method("test.FakePortal", in_signature="u")
    def ClickNotification(self, number):
        self.ActionInvoked(number, "default")


class Portal(Screenshot, Background, GlobalShortcuts):
    """The portal object: one path serves every interface, as on a real desktop."""

    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.requests = []
        self.properties = {"org.freedesktop.portal.Background": {"version": dbus.UInt32(1)}}
        self.shortcut_session = "/"
        if shortcuts_offered():
            self.properties[SHORTCUTS] = {"version": dbus.UInt32(2)}
        version = os.environ.get("FAKE_PORTAL_SCREENSHOT_VERSION", "2")
        if version:
            self.properties["org.freedesktop.portal.Screenshot"] = {
                "version": dbus.UInt32(int(version))}

    def answer(self, path, response, results):
        request = Request(self.bus, path)
        self.requests.append(request)
        # The answer comes after the call has returned, as from a real desktop.
        GLib.idle_add(lambda: request.Response(dbus.UInt32(response),
                                               dbus.Dictionary(results, signature="sv")) and False)
        return dbus.ObjectPath(path)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        try:
            return self.properties[interface][name]
        except KeyError:
            raise dbus.exceptions.DBusException(
                "no property %s.%s" % (interface, name),
                name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.properties.get(interface, {}), signature="sv")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus)
    # Held for as long as the loop runs: a dropped name is released.
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    notices = None
    if os.environ.get("FAKE_NOTIFICATIONS") != "none":
        notices = (Notifications(bus),
                   dbus.service.BusName("org.freedesktop.Notifications", bus))
    sys.stdout.write("ready\n")
    sys.stdout.flush()
    GLib.MainLoop().run()
    del name, portal, notices


if __name__ == "__main__":
    main()
