"""Waits until a folder has been read: opened as a directory and closed again.

    wait_folder_read.py FOLDER SECONDS

Prints "watching" once the watch is set, then exits 0 when somebody has read the
folder, 1 when SECONDS passed first.
"""
import ctypes
import os
import select
import struct
import sys
import time

IN_CLOSE_NOWRITE = 0x10
IN_ISDIR = 0x40000000

libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(os.O_CLOEXEC)
if fd < 0 or libc.inotify_add_watch(fd, os.fsencode(sys.argv[1]), IN_CLOSE_NOWRITE) < 0:
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
print("watching", flush=True)
deadline = time.monotonic() + float(sys.argv[2])
while (left := deadline - time.monotonic()) > 0:
    if not select.select([fd], [], [], left)[0]:
        break
    events = os.read(fd, 65536)
    at = 0
    while at < len(events):
        _, mask, _, length = struct.unpack_from("iIII", events, at)
        at += 16 + length
        # The folder's own event has no name; its files' events name them.
        if mask & IN_ISDIR and length == 0:
            sys.exit(0)
sys.exit(1)
