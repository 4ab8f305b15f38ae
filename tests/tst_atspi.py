#!/usr/bin/python3
"""The reader as a screen reader meets it: the real program on a virtual
display, its two windows read over AT-SPI, in two categories and in the
combined view, driven only through the press actions it exposes.

Run inside its own session bus: dbus-run-session -- tst_atspi.py PROGRAM BOOK
It starts its own Xvfb. What a listener hears goes to the standard output.
"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

import headless  # noqa: E402

# A loaded two-core machine may take long to start the program or to answer.
PATIENCE = 90

PANES = ("پرسش", "پاسخ", "منابع")
TITLE_CAPTION = "موضوع"
CURRENT_CATEGORY = "دسته‌ی کنونی"
SEARCH_BOX = "جستجو در عنوان پرسش‌ها"
FOUND = "پرسش یافت شد"
# Roles of Qt's own parts of a control (a pane's scroll bar frames), which
# it keeps in the tree while they are hidden.
QT_PARTS = (pyatspi.ROLE_FILLER, pyatspi.ROLE_SCROLL_BAR)
HEARD = ("object:property-change:accessible-name", "object:property-change:accessible-description",
         "object:state-changed:focused", "window:activate")


class Failure(Exception):
    pass


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, patience=PATIENCE):
    deadline = time.monotonic() + patience
    last_error = None
    while time.monotonic() < deadline:
        pump()
        try:
            value = probe()
            if value:
                return value
        except GLib.Error as error:  # the program is still building its tree
            last_error = error
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))


def states(node):
    return node.getState()


def showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def press_index(node):
    try:
        actions = node.queryAction()
    except NotImplementedError:
        return None
    for index in range(actions.nActions):
        if actions.getName(index) == "Press":
            return index
    return None


def shown_frames(app):
    return [frame for frame in app if frame is not None and showing(frame)]


def walk(node):
    """The tree as a screen reader walks it; a title list is one node, its
    cells are the book's titles."""
    yield node
    if node.getRole() == pyatspi.ROLE_TABLE:
        return
    for child in node:
        if child is not None:
            yield from walk(child)


def describe(node):
    return f"{node.getRoleName()} {node.name!r}"


class Reader:
    """The program and what a screen reader finds in it."""

    def __init__(self, program, book):
        self.display_server, display = headless.start_display()
        if not display:
            raise Failure("Xvfb did not start")
        environment = dict(os.environ, DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_FONT_DPI="96")
        environment.pop("QT_QPA_PLATFORM", None)
        self.heard = []
        self.listener = self.hear
        pyatspi.Registry.registerEventListener(self.listener, *HEARD)
        self.process = subprocess.Popen([program], cwd=os.path.dirname(os.path.abspath(book)), env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.app = None

    def connect(self):
        self.app = wait_for("the program on the accessibility bus", self.find_app)

    def hear(self, event):
        try:
            self.heard.append(event_text(event))
        except GLib.Error as error:  # its source is gone already
            self.heard.append(f"{event.type}: ({error})")

    def find_app(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended with status {self.process.returncode}")
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid and shown_frames(app):
                return app
        return None

    def frames(self):
        return shown_frames(self.app)

    def stop(self):
        pyatspi.Registry.deregisterEventListener(self.listener, *HEARD)
        headless.stop([self.process, self.display_server])

    # --- finding

    def nodes(self):
        # No cache is cleared: the tree is read as a screen reader reads it.
        found = []
        for frame in self.frames():
            found.extend(walk(frame))
        return found

    def find(self, role, name):
        for node in self.nodes():
            if node.getRole() == role and node.name == name:
                return node
        return None

    def find_named(self, role, ending):
        for node in self.nodes():
            if node.getRole() == role and node.name.endswith(ending):
                return node
        return None

    def press(self, role, name):
        node = wait_for(f"{name!r}", lambda: self.find(role, name))
        index = press_index(node)
        if index is None:
            raise Failure(f"{describe(node)} has no press action")
        self.heard.append(f"-- press {name}")
        node.queryAction().doAction(index)

    def browser(self):
        frames = self.frames()
        return frames[1] if len(frames) > 1 else None

    def title_text(self):
        titles = [node for node in walk(self.browser()) if node.description == TITLE_CAPTION]
        return titles[0] if len(titles) == 1 else None

    def listed_title(self, row):
        lists = [node for node in walk(self.browser()) if node.getRole() == pyatspi.ROLE_TABLE]
        return lists[0].queryTable().getAccessibleAt(row, 0).name

    def listed_count(self):
        lists = [node for node in walk(self.browser()) if node.getRole() == pyatspi.ROLE_TABLE]
        return lists[0].queryTable().nRows

    def current_title(self):
        title = self.title_text()
        return title.name if title else None

    # --- what must hold in every state

    def faults(self):
        faults = []
        nodes = self.nodes()
        for node in nodes:
            can_focus = states(node).contains(pyatspi.STATE_FOCUSABLE)
            if (can_focus or press_index(node) is not None) and not node.name.strip():
                faults.append(f"nameless {node.getRoleName()} that can be focused or pressed")
            if node.getRole() not in QT_PARTS and node.getRole() != pyatspi.ROLE_APPLICATION and not showing(node):
                faults.append(f"{describe(node)} is exposed but not shown")
        return faults

    def browser_faults(self, expected_panel=None):
        faults = self.faults()
        browser = self.browser()
        nodes = list(walk(browser))
        # One view: one title text, one title list and the three panes, named.
        for pane in PANES:
            count = sum(1 for node in nodes if node.getRole() == pyatspi.ROLE_TEXT and node.name == pane)
            if count != 1:
                faults.append(f"{count} panes named {pane!r}")
        if sum(1 for node in nodes if node.getRole() == pyatspi.ROLE_TABLE) != 1:
            faults.append("not exactly one title list")
        if not self.title_text():
            faults.append("not exactly one title text")
        panels = [node.name for node in browser if node is not None and node.getRole() == pyatspi.ROLE_PANEL]
        if panels != ([expected_panel] if expected_panel else []):
            faults.append(f"panels exposed: {panels}")
        return faults


def event_text(event):
    source = event.source
    role = source.getRoleName() if source is not None else "?"
    name = source.name if source is not None else ""
    if event.type.startswith("object:property-change:accessible-name"):
        return f"{role}: name is now {name!r}"
    if event.type.startswith("object:property-change:accessible-description"):
        return f"{role} {name!r}: description is now {source.description!r}"
    if event.type.startswith("object:state-changed:focused"):
        return f"{role} {name!r} {'gets' if event.detail1 else 'loses'} the focus"
    return f"{event.type}: {role} {name!r}"


def check(failures, state, faults):
    for fault in faults:
        failures.append(f"{state}: {fault}")


def expect_title(reader, row, state):
    expected = reader.listed_title(row)
    wait_for(f"{state}: the title text to read {expected!r}", lambda: reader.current_title() == expected)


def current_category(reader):
    return [node.name for node in walk(reader.browser()) if node.description == CURRENT_CATEGORY]


def story(reader, failures):
    reader.connect()
    check(failures, "entry window", reader.faults())

    reader.press(pyatspi.ROLE_PUSH_BUTTON, "Nivara نماز")
    wait_for("the browser window", reader.browser)
    wait_for("the first category", lambda: current_category(reader) == [".: کليات نماز :."])
    check(failures, "first category", reader.browser_faults())
    expect_title(reader, 0, "first category")
    for row in (1, 2):
        reader.press(pyatspi.ROLE_PUSH_BUTTON, "سوال بعدي")
        expect_title(reader, row, f"next question {row}")
    # The buttons never take the focus, and a move does not seem to either.
    focused = [node.name for node in walk(reader.browser()) if states(node).contains(pyatspi.STATE_FOCUSED)]
    if focused != [SEARCH_BOX]:
        failures.append(f"after two moves the focus is on {focused}, not on the search box")

    reader.press(pyatspi.ROLE_PUSH_BUTTON, ".: نماز هاي واجب :.")
    wait_for("another category", lambda: current_category(reader) == [".: نماز هاي واجب :."])
    check(failures, "another category", reader.browser_faults())
    expect_title(reader, 0, "another category")

    # A filter: the count is heard as the number of questions found.
    box = reader.find(pyatspi.ROLE_TEXT, SEARCH_BOX)
    reader.heard.append("-- type ن into the search box")
    box.queryEditableText().setTextContents("ن")
    count = wait_for("the count", lambda: reader.find_named(pyatspi.ROLE_LABEL, FOUND))
    listed = reader.listed_count()
    if count.name != f"{listed} {FOUND}":
        failures.append(f"filter: the count says {count.name!r} beside {listed} listed titles")
    wait_for("the count to be heard", lambda: any(FOUND in line for line in reader.heard))
    expect_title(reader, 0, "filter")

    reader.press(pyatspi.ROLE_PUSH_BUTTON, "جستجوي پيشرفته")
    wait_for("the combined view", lambda: reader.find(pyatspi.ROLE_PANEL, "جستجوي پيشرفته"))
    check(failures, "combined view", reader.browser_faults("جستجوي پيشرفته"))
    expect_title(reader, 0, "combined view")
    # The panel lies over the filter's row, which neither the mouse nor the
    # Tab key reaches then.
    if reader.find(pyatspi.ROLE_TEXT, SEARCH_BOX):
        failures.append("combined view: the covered search box is exposed")
    for covered in ("لغو ", "جستجو در متن"):
        if reader.find(pyatspi.ROLE_PUSH_BUTTON, covered):
            failures.append(f"combined view: {covered!r} under the panel is exposed")


def main():
    program, book = sys.argv[1], sys.argv[2]
    reader = Reader(program, book)
    failures = []
    try:
        story(reader, failures)
    except Failure as failure:
        failures.append(str(failure))
    finally:
        pump()
        reader.stop()
    print("What a listener hears:")
    for line in reader.heard:
        print("  " + line)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
