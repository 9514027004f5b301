#!/usr/bin/env python3
"""Answers the message boxes a socket failure shows under Wine, as a user's click on their close
button does: every top-level window whose name ends in "(Error:N)" is sent WM_DELETE_WINDOW,
which Wine turns into the box's close (its only button, OK), making the box active itself.
A key pressed at the box does not do: without a window manager Wine gives keys to the window it
holds active, whatever has the X focus, and a window that another test shows after the box
becomes that one. The box then never sees its Return, however often it is pressed.

    answer_boxes.py [LOG]   runs until killed; each box's name is appended to LOG once
"""
import ctypes
import ctypes.util
import re
import sys
import time

BOX_NAME = re.compile(rb"\(Error:-?[0-9]+\)$")
POLL_S = 0.1
# A box that is still there after this is sent its close again: Wine may not have mapped it
# for input yet when the first came.
RESEND_S = 1.0

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
Display = ctypes.c_void_p
Window = ctypes.c_ulong
x11.XOpenDisplay.restype = Display
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [Display]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [Display, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [Display, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [Display, Window, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSendEvent.argtypes = [Display, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XSync.argtypes = [Display, ctypes.c_int]

# A window may go between the listing and the question about it: its BadWindow is no reason to
# end, as Xlib's own handler would.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, Display, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, event: 0)
x11.XSetErrorHandler(ignore_errors)


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", Display), ("window", Window), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 16)]


def top_level_windows(display, root):
    root_out, parent_out = Window(), Window()
    children = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(root_out), ctypes.byref(parent_out),
                          ctypes.byref(children), ctypes.byref(count)):
        return []
    found = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    return found


def name_of(display, window):
    name = ctypes.c_char_p()
    if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
        return None
    text = name.value
    x11.XFree(name)
    return text


def main():
    log = open(sys.argv[1], "ab", buffering=0) if len(sys.argv) > 1 else None
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("answer_boxes: no display")
    root = x11.XDefaultRootWindow(display)
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    sent = {}
    while True:
        now = time.monotonic()
        present = set()
        # Without a window manager the boxes are children of the root; with one, of its frames.
        windows = top_level_windows(display, root)
        windows += [child for frame in windows for child in top_level_windows(display, frame)]
        for window in windows:
            name = name_of(display, window)
            if name is None or not BOX_NAME.search(name):
                continue
            present.add(window)
            if window in sent and now - sent[window] < RESEND_S:
                continue
            if window not in sent and log:
                log.write(name + b"\n")
            event = ClientMessage(type=33, window=window, message_type=protocols, format=32)
            event.data[0] = delete
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            sent[window] = now
        x11.XSync(display, 0)
        sent = {w: t for w, t in sent.items() if w in present}
        time.sleep(POLL_S)


if __name__ == "__main__":
    main()
