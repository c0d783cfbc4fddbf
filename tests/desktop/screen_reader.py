#!/usr/bin/python3
"""The screen reader's tier: kovra on a real X server with a real accessibility bus and the
system's screen reader (Orca). Each case drives one tool with real key presses and checks what
the screen reader spoke (its debug log), where the focus is, and what a listener on the bus saw.
    screen_reader.py KOVRA_BINARY CASE
Run inside tools/desktop-session (a desktop of its own for each case)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (Atspi, Failure, Kovra, Listener, ScreenReader, control, find, keys,  # noqa: E402
                     type_text, wait)

EMPTY_PASSWORD = {"paf.kovra": b"\r\n"}


class Case:
    current = None

    def __init__(self, binary, files):
        Case.current = self
        self.name = sys.argv[2]
        folder = os.environ["DESKTOP_ROOT"]
        self.reader = ScreenReader(folder)
        self.listener = Listener()
        self.kovra = Kovra(binary, dict(EMPTY_PASSWORD, **files))
        self.app = self.kovra.app
        self.shown = {}
        self._mark = 0
        self.final_checks = []  # run at the end, also after a step timed out
        self.failures = []

    def focus_is(self, name, role=None):
        """Waits until the control is the last one the bus was told got the focus."""
        def check():
            path = self.listener.focus_path()
            return path and path[-1][0] == name and (role is None or path[-1][1] == role)
        wait("the focus on " + name, check)

    def entered(self, name, role=None, said=None):
        """Waits for the focus and for the screen reader to have spoken the control (by its name,
        or by the label it is tied to), so what is typed next goes where it knows the user is."""
        self.focus_is(name, role)
        said = said or name
        wait("'%s' spoken" % said,
             lambda: any(s.startswith(said) for s in self.reader.spoken()[self._mark:]))

    def keys(self, *names):
        """Key presses; what the screen reader speaks from here on answers them."""
        self._mark = len(self.reader.spoken())
        keys(*names)

    def grab(self, accessible):
        """Puts the focus on a control through the bus (where the keys are not what is tested)."""
        self._mark = len(self.reader.spoken())
        accessible.get_component_iface().grab_focus()  # noqa

    def type(self, text):
        self._mark = len(self.reader.spoken())
        type_text(text)

    def replace(self, window, name, text):
        """Types the text over what the focused box holds, key by key, waiting for each step to
        show in the box (keys pass through the bus to the screen reader on their way)."""
        box = control(window, name)
        keys("ctrl+a")
        whole = lambda: Atspi.Text.get_character_count(box)  # noqa: E731

        def all_selected():
            if whole() == 0:
                return True
            if Atspi.Text.get_n_selections(box) != 1:
                return False
            r = Atspi.Text.get_selection(box, 0)
            return r.start_offset == 0 and r.end_offset == whole()
        wait("the text of %s selected" % name, all_selected)
        if text:
            type_text(text)
        elif whole():
            keys("BackSpace")
        wait("%r in %s" % (text, name), lambda: Atspi.Text.get_text(box, 0, -1) == text)

    def message(self, text, *key_names):
        """Presses the keys that make the window show the message, and waits for it to be spoken."""
        self.shown[text] = self.shown.get(text, 0) + 1
        before = self.reader.spoken().count(text)
        keys(*key_names)
        wait("'%s' spoken" % text, lambda: self.reader.spoken().count(text) > before)

    def check(self, what, ok):
        if not ok:
            self.failures.append(what)

    def settle(self):
        """Waits until the screen reader has caught up: a Shift press goes through it after what
        came before, and it speaks the key."""
        echo = lambda: self.reader.spoken().count("left shift ")  # noqa: E731
        before = echo()
        keys("shift")
        wait("the screen reader to catch up", lambda: echo() > before)

    def run_final_checks(self):
        for check in self.final_checks:
            check()

    def finish(self):
        self.settle()
        self.run_final_checks()
        spoken = self.reader.spoken()
        for text, times in self.shown.items():
            self.check("'%s' spoken %d times, shown %d times" % (text, spoken.count(text), times),
                       spoken.count(text) == times)
        for e in self.reader.errors():
            self.check("screen reader error: " + e, False)
        self.kovra.stop()
        self.reader.stop()
        if self.failures:
            self.reader.keep(self.name + "-orca-debug.txt")
            print("spoken:", spoken)
            print("focus:", self.listener.focus_path())
            for f in self.failures:
                print("FAIL:", f)
            sys.exit(1)
        print("spoken:", spoken)
        print("focus:", self.listener.focus_path())
        print("ok")

    def open_from_menu(self, *path):
        """Opens a window through the menus by the buttons' own actions (not what is tested)."""
        window = None
        self._mark = len(self.reader.spoken())
        for window_name, button in path:
            window = self.kovra.window(window_name)
            control(window, button, Atspi.Role.PUSH_BUTTON).get_action_iface().do_action(0)  # noqa
        return window


def log_in(case):
    start = case.kovra.window("kovra >< harvlund")
    case.focus_is("ditt lösenord", Atspi.Role.PASSWORD_TEXT)
    case.keys("Tab")
    case.focus_is("ok", Atspi.Role.PUSH_BUTTON)
    case.keys("Return")
    control(start, "glosor", Atspi.Role.PUSH_BUTTON)
    return start


def shell(binary):
    """Wrong passwords in the start window and the password window: "fel" each time, and nothing
    of a password on the bus."""
    case = Case(binary, {})
    typed = ["Ab9", "Xy7", "Pq3", "Pq4"]
    # Scrambled in place: every character one step up.
    scrambled = ["".join(chr(ord(c) + 1) for c in t) for t in typed]
    characters = set("".join(typed + scrambled))

    def nothing_of_a_password():
        for kind, role, name, detail, text in case.listener.events:
            if role == Atspi.Role.PASSWORD_TEXT:
                case.check("a text change of a password box: %s %r" % (kind, text),
                           not kind.startswith("object:text-changed"))
                case.check("password characters in %s of %s: %r" % (kind, name, text), not set(text) & characters)
            for secret in typed + scrambled:
                case.check("a password in %s: %r" % (kind, text), secret not in text)
        # Nor does the screen reader speak any of it.
        for phrase in case.reader.spoken():
            case.check("a password character spoken: %r" % phrase, phrase.strip() not in characters)
    case.final_checks.append(nothing_of_a_password)
    start = case.kovra.window("kovra >< harvlund")
    box = control(start, "ditt lösenord")
    case.check("the password box is a password field", box.get_role() == Atspi.Role.PASSWORD_TEXT)
    case.entered("ditt lösenord")
    case.type("Ab9")
    case.keys("Tab")
    case.entered("ok", Atspi.Role.PUSH_BUTTON)
    case.message("fel", "Return")
    case.message("fel", "Return")  # the same again
    case.focus_is("ok", Atspi.Role.PUSH_BUTTON)
    case.keys("shift+Tab")
    case.entered("ditt lösenord")
    case.keys("ctrl+a", "BackSpace", "Tab")  # the empty first password
    case.entered("ok", Atspi.Role.PUSH_BUTTON)
    case.keys("Return")
    case.open_from_menu(("kovra >< harvlund", "lösenord"))
    window = case.kovra.window("ändra lösenord")
    # The boxes are spoken by the labels beside them.
    for name, said, password in (("gammalt lösenord", "old", "Xy7"), ("nytt lösenord", "new", "Pq3"),
                                 ("nytt lösenord igen", "new", "Pq4")):
        case.entered(name, Atspi.Role.PASSWORD_TEXT, said + " password text")
        case.type(password)
        case.keys("Tab")
    case.entered("byt", Atspi.Role.PUSH_BUTTON)
    case.message("fel", "Return")
    case.focus_is("byt", Atspi.Role.PUSH_BUTTON)
    for name in ("gammalt lösenord", "nytt lösenord", "nytt lösenord igen"):
        case.check(name + " has no text interface", control(window, name).get_text_iface() is None)
    case.finish()


def vocab(binary):
    """The test: no row chosen, a damaged list, the word asked, wrong, right and done; the builder's
    refused name, by Enter."""
    case = Case(binary, {
        "glos/filer.kvr": b" 2 \r\nengelska\r\ntrasig\r\n",
        "glos/engelska.kovra": b" 1 \r\ndog\r\n",
        "glos/engelska2.kovra": b" 1 \r\nhund\r\n",
        "glos/trasig.kovra": b" 3 \r\nx\r\n",
        "glos/trasig2.kovra": b" 3 \r\nx\r\n",
    })
    log_in(case)
    case.open_from_menu(("kovra >< harvlund", "glosor"), ("glosor", "Testa glosor"))
    window = case.kovra.window("glostest")
    case.focus_is("listor att testa", Atspi.Role.LIST)
    case.keys("Tab")
    case.focus_is("ok, testa listan", Atspi.Role.PUSH_BUTTON)
    case.message("fel", "Return")  # no row chosen
    case.keys("shift+Tab")
    case.focus_is("listor att testa", Atspi.Role.LIST)
    case.keys("Down", "Down")
    case.focus_is("trasig", Atspi.Role.LIST_ITEM)
    case.keys("Tab")
    case.focus_is("ok, testa listan", Atspi.Role.PUSH_BUTTON)
    case.message("fel i filen", "Return")
    case.keys("shift+Tab", "Up")
    case.focus_is("engelska", Atspi.Role.LIST_ITEM)
    case.keys("Tab", "Return")
    case.focus_is("svar", Atspi.Role.TEXT)
    answer = control(window, "svar", Atspi.Role.TEXT)
    labels = [r.get_target(0).get_name() for r in answer.get_relation_set()
              if r.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    case.check("the answer box labelled by the word: %r" % labels, labels == ["dog"])
    wait("the word spoken on entering", lambda: any(s.startswith("dog") for s in case.reader.spoken()))
    case.replace(window, "svar", "katt")
    case.message("fel", "Return")
    case.replace(window, "svar", "katt")
    case.message("fel", "Return")
    case.replace(window, "svar", "hund")
    case.shown["rätt"] = 1
    case.message("Alla glosor klara", "Return")
    case.focus_is("svar", Atspi.Role.TEXT)
    case.finish()


def builder(binary):
    """The word-list builder by Enter alone, with its refusals."""
    case = Case(binary, {"glos/filer.kvr": b" 0 \r\n"})
    log_in(case)
    case.open_from_menu(("kovra >< harvlund", "glosor"), ("glosor", "Bygg glosor"))
    window = case.kovra.window("bygg glosor")
    case.entered("sparade listor", Atspi.Role.LIST)
    case.keys("Tab")
    case.entered("namn på ny lista")
    case.replace(window, "namn på ny lista", "a/b")
    case.message("välj annat namn", "Return")
    case.message("välj annat namn", "Return")
    case.focus_is("namn på ny lista")
    case.replace(window, "namn på ny lista", "engelska")
    case.keys("Return")
    control(window, "ny glosa")
    # Round to the word box, first in tab order: "ny", "testa glosa", the red button, the word box
    # ("öppna" and "ta bort" are hidden while a list is edited).
    case.keys("Tab", "Tab", "Tab", "Tab")
    case.entered("ny glosa")
    case.replace(window, "ny glosa", "dog")
    case.keys("Return")
    case.entered("nytt svar")
    case.replace(window, "nytt svar", "hund")
    case.keys("Return")
    case.focus_is("ny glosa")
    words = control(window, "glosor i listan", Atspi.Role.LIST)
    wait("the pair added", lambda: words.get_child_count() == 1 and words.get_child_at_index(0).get_name() == "dog")
    case.finish()


def organiser(binary):
    """byggare: an empty add, a text no line can carry, a full list and a removal."""
    full = b" 99 \r\n" + b"".join(b"sak %d\r\n" % i for i in range(99))
    case = Case(binary, {"bygg1.kovra": b" 1 \r\nmatte\r\n", "bygg2.kovra": full})
    log_in(case)
    case.open_from_menu(("kovra >< harvlund", "byggare"))
    window = case.kovra.window("byggaren")
    case.entered("Skola", Atspi.Role.LIST)
    case.keys("Tab", "Tab")
    case.entered("ny sak i Skola")
    case.replace(window, "ny sak i Skola", "")
    case.keys("Tab")
    case.entered("add, Skola", Atspi.Role.PUSH_BUTTON)
    case.message("du borde skriva något", "Return")
    case.message("du borde skriva något", "Return")
    case.keys("shift+Tab")
    case.entered("ny sak i Skola")
    case.replace(window, "ny sak i Skola", 'a,"b')
    case.keys("Tab")
    case.entered("add, Skola", Atspi.Role.PUSH_BUTTON)
    case.message("kan inte sparas", "Return")
    case.keys("Tab")
    case.entered("ny sak i Annat")
    case.replace(window, "ny sak i Annat", "x")
    case.keys("Tab")
    case.entered("add, Annat", Atspi.Role.PUSH_BUTTON)
    case.message("full", "Return")
    case.keys("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")
    case.entered("Skola", Atspi.Role.LIST)
    case.keys("Down")
    case.focus_is("matte", Atspi.Role.LIST_ITEM)
    case.keys("Tab")
    case.entered("delete, Skola", Atspi.Role.PUSH_BUTTON)
    case.message("matte togs bort", "Return")
    case.focus_is("delete, Skola", Atspi.Role.PUSH_BUTTON)
    case.finish()


def cards(binary):
    """spela: "no cards" twice, and a high score entered by Enter in the name box."""
    case = Case(binary, {"hiscore.kovra": b"".join(b"a\r\n 10 \r\n" for _ in range(5))})
    log_in(case)
    case.open_from_menu(("kovra >< harvlund", "spela"))
    window = case.kovra.window("spela kort")
    case.entered("dra", Atspi.Role.PUSH_BUTTON)
    # The money (100) beats the last score: "kvitt" asks for the name.
    case.keys("Tab")
    case.entered("kvitt", Atspi.Role.PUSH_BUTTON)
    case.keys("Return")
    case.entered("ditt namn till highscore", Atspi.Role.TEXT)
    case.replace(window, "ditt namn till highscore", "Bo")
    case.keys("Return")
    wait("the name entered", lambda: find(window, "ditt namn till highscore") is None)
    path = os.path.join(os.environ["XDG_DATA_HOME"], "kovra", "hiscore.kovra")
    wait("the score saved", lambda: b"Bo\r\n" in open(path, "rb").read())
    # No cards to deal once the count of cards left says none.
    left = control(window, "kort kvar i leken", Atspi.Role.TEXT)
    case.grab(left)
    case.entered("kort kvar i leken")
    case.replace(window, "kort kvar i leken", "0")
    case.grab(control(window, "dra", Atspi.Role.PUSH_BUTTON))
    case.entered("dra", Atspi.Role.PUSH_BUTTON)
    case.message("no cards", "Return")
    case.message("no cards", "Return")
    case.focus_is("dra", Atspi.Role.PUSH_BUTTON)
    case.finish()


def calculators(binary):
    """cigg opened by the keyboard: the focus goes straight to "Bye"; "fel" twice, by Enter."""
    case = Case(binary, {})
    log_in(case)
    case.open_from_menu(("kovra >< harvlund", "räkna"))
    case.kovra.window("rakna")
    case.entered("YPK", Atspi.Role.PUSH_BUTTON)
    case.keys("Tab")
    case.entered("cigaretter", Atspi.Role.PUSH_BUTTON)
    before = len(case.listener.focus_path())
    case.keys("Return")
    case.entered("Bye", Atspi.Role.PUSH_BUTTON)
    case.settle()
    after = [name for name, role in case.listener.focus_path()[before:]]
    case.check("the focus on opening cigg: %r" % after, after == ["Bye"])
    case.keys("Tab")
    case.entered("paketpris", said=" Paketpris:")
    case.replace(case.kovra.window("ciggaretter"), "paketpris", "1e400")
    case.message("fel", "Return")
    case.message("fel", "Return")
    case.focus_is("paketpris")
    # The result is labelled by its caption.
    result = control(case.kovra.window("ciggaretter"), "fel", Atspi.Role.LABEL)
    labels = [r.get_target(0).get_name() for r in result.get_relation_set()
              if r.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    case.check("the result labelled by its caption: %r" % labels, labels == [" Pengar"])
    case.finish()


def editor(binary):
    """skriva: after a file dialog, closed by Escape or by a choice, the focus comes straight back
    to the text, without passing through another window."""
    case = Case(binary, {})
    log_in(case)
    case.open_from_menu(("kovra >< harvlund", "skriv"))
    case.kovra.window("skriva")
    case.entered("texten")
    for key, close in (("ctrl+o", "Escape"), ("ctrl+shift+s", "Escape"), ("ctrl+shift+s", "Return")):
        case.keys(key)
        case.entered("Filnamn:")
        before = len(case.listener.focus_path())
        case.keys(close)
        case.entered("texten")
        case.settle()
        after = [name for name, role in case.listener.focus_path()[before:]]
        case.check("the focus after the dialog (%s, %s): %r" % (key, close, after), after == ["texten"])
    case.finish()


CASES = {"shell": shell, "vocab": vocab, "builder": builder, "organiser": organiser, "cards": cards,
         "calculators": calculators, "editor": editor}

if __name__ == "__main__":
    binary, name = sys.argv[1], sys.argv[2]
    try:
        CASES[name](binary)
    except Failure as e:
        print("FAIL:", e)
        if Case.current:
            Case.current.reader.keep(name + "-orca-debug.txt")
            Case.current.run_final_checks()
            for f in Case.current.failures:
                print("FAIL:", f)
            print("focus:", Case.current.listener.focus_path())
            print("spoken:", Case.current.reader.spoken())
            for e in Case.current.reader.errors():
                print("screen reader error:", e)
        sys.exit(1)
