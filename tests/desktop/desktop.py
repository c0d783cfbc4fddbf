"""What the desktop tier's screen-reader runs share: kovra on the private desktop (tools/desktop-session)
with its accessibility bridge on, the system's screen reader with its debug log, a listener on the
accessibility bus, and real key presses on the X server. Every wait has a deadline; nothing sleeps
for a fixed time."""
import os
import re
import subprocess
import sys
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEADLINE = 20.0


class Failure(Exception):
    pass


def pump(seconds=0.0):
    """Runs the bus's events for a while (at least one turn)."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while ctx.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait(what, check, seconds=DEADLINE):
    end = time.monotonic() + seconds
    while True:
        pump()
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.02)


def end(process):
    """Asks a process to end, and kills it if it has not within 10 s."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class ScreenReader:
    """The system's screen reader, speaking to nothing, logging every phrase."""

    def __init__(self, folder):
        self.log = os.path.join(folder, "orca-debug.txt")
        env = dict(os.environ)
        # With a speech server it stalls after its first phrase; without one it still logs them.
        env["SPEECHD_CMD"] = "false"
        env["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(folder, "no-speech-server")
        self.out = open(os.path.join(folder, "orca-output.txt"), "w")
        self.process = subprocess.Popen([sys.executable, os.path.join(HERE, "orca_run.py"), self.log],
                                        env=env, stdout=self.out, stderr=subprocess.STDOUT)
        wait("the screen reader to start", lambda: "Screen reader on." in "".join(self.spoken()))

    def text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def spoken(self):
        return re.findall(r"SPEECH OUTPUT: '(.*?)'\s*\{", self.text())

    def errors(self):
        """Tracebacks of its own: not the ones of the speech and braille servers that are not there."""
        own = []
        # A traceback runs to its first line that is not indented: the exception.
        for block in re.findall(r"Traceback \(most recent call last\):\n(?:[ \t].*\n)*.*", self.text()):
            if not re.search(r"speechd|brlapi|SSIP", block):
                own.append(block)
        return own

    def keep(self, name):
        """Keeps the debug log in the current folder."""
        with open(name, "w", encoding="utf-8") as f:
            f.write(self.text())

    def stop(self):
        end(self.process)


class Kovra:
    """kovra on the desktop, with its data folder prepared."""

    def __init__(self, binary, files=None):
        data = os.path.join(os.environ["XDG_DATA_HOME"], "kovra")
        for name, content in (files or {}).items():
            path = os.path.join(data, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = subprocess.Popen([binary], env=env)
        self.app = wait("kovra on the accessibility bus", self._find)

    def _find(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app and app.get_process_id() == self.process.pid:
                return app
        return None

    def window(self, name):
        def find():
            for i in range(self.app.get_child_count()):
                w = self.app.get_child_at_index(i)
                if w and w.get_name() == name and w.get_state_set().contains(Atspi.StateType.SHOWING):
                    return w
            return None
        return wait("the window " + name, find)

    def stop(self):
        end(self.process)


def find(root, name, role=None):
    """The showing control with this accessible name (and role) under root."""
    todo = [root]
    while todo:
        o = todo.pop(0)
        if o is None:
            continue
        if o.get_name() == name and (role is None or o.get_role() == role) and \
                o.get_state_set().contains(Atspi.StateType.SHOWING):
            return o
        todo.extend(o.get_child_at_index(i) for i in range(o.get_child_count()))
    return None


def control(window, name, role=None):
    return wait("the control " + name, lambda: find(window, name, role))


def focused(app):
    """The object a screen reader takes as focused: the focused control, or its focused row."""
    todo = [app]
    found = None
    while todo:
        o = todo.pop(0)
        if o is None:
            continue
        if o.get_state_set().contains(Atspi.StateType.FOCUSED):
            found = o
        todo.extend(o.get_child_at_index(i) for i in range(o.get_child_count()))
    return found


def keys(*names):
    """Real key presses on the X server, as the user makes them."""
    subprocess.run(["xdotool", "key", "--delay", "20"] + list(names), check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


class Listener:
    """Every object event on the accessibility bus, as any program of the session could see it."""

    def __init__(self):
        self.events = []
        self._listener = Atspi.EventListener.new(self._heard)
        for kind in ("object:", "window:", "focus:"):
            self._listener.register(kind)

    def _heard(self, event):
        try:
            source = event.source
            role = source.get_role() if source else None
            name = source.get_name() if source else ""
        except GLib.Error:
            role, name = None, ""
        # What the event carries: text, or (for most) an object, whose name is not the event's.
        data = event.any_data
        text = data if isinstance(data, str) else ""
        self.events.append((event.type, role, name, event.detail1, text))

    def focus_path(self):
        """The controls that got the focus, in order."""
        return [(name, role) for kind, role, name, detail, _ in self.events
                if kind == "object:state-changed:focused" and detail == 1]

    def stop(self):
        self._listener.deregister("object:")
