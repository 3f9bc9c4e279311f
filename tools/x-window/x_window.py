#!/usr/bin/env python3
"""The application's window on an X display, as the tests and the build
timings see it, through libX11 itself (which the window needs anyway), so no
X utility has to be installed.

  x_window.py shown TITLE   exits 0 when a top-level window titled TITLE is
                            on show (mapped and viewable), else 1
  x_window.py close TITLE   asks the top-level window titled TITLE on show to
                            close, as a window manager's close button does
                            (WM_DELETE_WINDOW), and prints the id of the
                            process that owns it (_NET_WM_PID); exits 1 when
                            there is no such window

The display is the one DISPLAY names; exits 2 when it cannot be opened.
"""

import ctypes
import sys

x = ctypes.CDLL("libX11.so.6")

IS_VIEWABLE = 2
CLIENT_MESSAGE = 33
XA_CARDINAL = 6


class WindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int),
        ("y", ctypes.c_int),
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("border_width", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong),
        ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):
    # XEvent is 24 longs whatever its kind; XSendEvent reads all of them.
    _fields_ = [("client", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                 ctypes.c_long, ctypes.c_int, ctypes.c_ulong] + [ctypes.c_void_p] * 5
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]

# A window may go between listing it and asking after it (a program starting
# or ending): that request then fails and reads as no window, where Xlib's own
# handler would end this program.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, error: 0)
x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
x.XSetErrorHandler(ignore_errors)


def is_viewable(display, window):
    attributes = WindowAttributes()
    x.XGetWindowAttributes(display, window, ctypes.byref(attributes))
    return attributes.map_state == IS_VIEWABLE


# The top-level windows titled `title` that are on show. (GTK also names its
# hidden group leader window after the program; that one never shows.)
def shown_windows(display, title):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    x.XQueryTree(display, x.XDefaultRootWindow(display), ctypes.byref(root),
                 ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count))
    for i in range(count.value):
        name = ctypes.c_char_p()
        if (x.XFetchName(display, children[i], ctypes.byref(name)) and name.value == title
                and is_viewable(display, children[i])):
            yield children[i]


def owner_pid(display, window):
    kind, size = ctypes.c_ulong(), ctypes.c_int()
    items, after = ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.POINTER(ctypes.c_ulong)()
    x.XGetWindowProperty(display, window, x.XInternAtom(display, b"_NET_WM_PID", 0), 0, 1, 0,
                         XA_CARDINAL, ctypes.byref(kind), ctypes.byref(size), ctypes.byref(items),
                         ctypes.byref(after), ctypes.byref(data))
    return data[0] if items.value == 1 else None


def ask_to_close(display, window):
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)


def main(command, title):
    display = x.XOpenDisplay(None)
    if not display:
        return 2
    windows = list(shown_windows(display, title.encode()))
    if not windows:
        return 1
    if command == "shown":
        return 0
    pid = owner_pid(display, windows[0])
    ask_to_close(display, windows[0])
    print(pid)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("shown", "close"):
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
