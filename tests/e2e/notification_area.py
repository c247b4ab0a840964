"""A stand-in for a desktop's notification area on an X server: like a panel's, it owns the screen's system
tray selection, announces itself to the running programs, and takes the requests of the icons that ask to be
docked in it. Closing it is the panel quitting: its window and the selection go with its connection."""
import time

from Xlib import X, display
from Xlib.protocol import event

SYSTEM_TRAY_REQUEST_DOCK = 0


class NotificationArea:
    def __init__(self, display_name):
        self.display = display.Display(display_name)
        screen = self.display.screen()
        self.opcode = self.display.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
        selection = self.display.intern_atom("_NET_SYSTEM_TRAY_S%d" % self.display.get_default_screen())
        self.window = screen.root.create_window(0, 0, 1, 1, 0, screen.root_depth)
        self.window.set_selection_owner(selection, X.CurrentTime)
        announcement = event.ClientMessage(window=screen.root, client_type=self.display.intern_atom("MANAGER"),
                                           data=(32, [X.CurrentTime, selection, self.window.id, 0, 0]))
        screen.root.send_event(announcement, event_mask=X.StructureNotifyMask)
        self.display.flush()

    def wait_for_icon(self, seconds):
        """The window of the first icon that asks to be docked within the time, else None."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.display.pending_events():
                e = self.display.next_event()
                if e.type == X.ClientMessage and e.client_type == self.opcode:
                    _, words = e.data
                    if words[1] == SYSTEM_TRAY_REQUEST_DOCK:
                        return words[2]
            time.sleep(0.05)
        return None

    def close(self):
        self.display.close()
