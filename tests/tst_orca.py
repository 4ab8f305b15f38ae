#!/usr/bin/python3
"""What a blind reader hears: the real Orca screen reader, as installed and
with its settings as they come, reads the real program on a virtual display,
and the program is driven with key presses only, through a whole story.
Each step waits for what Orca speaks (the SPEECH OUTPUT lines of its debug
file) and fails with what it spoke instead.

Run: tst_orca.py PROGRAM BOOK
It makes its own home, D-Bus session (with the AT-SPI bus it starts),
Xvfb, window manager and speech-dispatcher, speaking Persian with espeak-ng
into a silent sound device. What a listener hears goes to the standard
output.
"""

import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

import headless

# A loaded two-core machine may take long to start Orca or to answer.
PATIENCE = 60
SESSION_MARK = "NIVARA_ORCA_SESSION"

ENTRY_TITLE = "Nivara نماز"
SEARCH_BOX = "جستجو در عنوان پرسش‌ها"
ANSWER_PANE = "پاسخ"
NOTHING_FOUND = "هیچ پرسشی یافت نشد"
ADVANCED_SEARCH = "جستجوي پيشرفته"


# Orca 43 itself (/usr/bin/orca), except that it does not refuse to start
# beside an Orca of another session of the same user (it looks for any
# process of that name, and --replace would kill them), and that it writes
# its debug file line by line, so that each line can be read once spoken.
ORCA_LAUNCHER = """
import functools, importlib.machinery, sys
orca = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca").load_module()
orca.otherOrcas = lambda: []
orca.open = functools.partial(open, buffering=1)
sys.argv[0] = "orca"
sys.exit(orca.main())
"""

# The whole story ends within this, whatever Orca does.
STORY_PATIENCE = 330


class Failure(Exception):
    pass


def speech_lines(debug_text):
    """What Orca sent to speech, in order: one entry per SPEECH OUTPUT."""
    spoken = []
    for entry in re.split(r"\n(?=\d\d:\d\d:\d\d\.\d+ - )", debug_text):
        entry = re.sub(r"^\d\d:\d\d:\d\d\.\d+ - ", "", entry)
        if not entry.startswith("SPEECH OUTPUT: '"):
            continue
        text = entry[len("SPEECH OUTPUT: '"):]
        # The voice follows the closing quote: {...} or nothing.
        spoken.append(re.sub(r"'\s*(\{.*\}|[^']*)?\s*$", "", text, flags=re.S))
    return spoken


def letters(text):
    """Only the letters and digits: Orca may add or drop spaces, breaks
    and punctuation around what it reads."""
    return "".join(ch for ch in text if ch.isalnum())


class Book:
    """The sample book, read as the test's own answer key."""

    def __init__(self, path):
        self.db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)

    def titles(self, table):
        return [row[0] for row in self.db.execute(f"SELECT kholase FROM {table} ORDER BY rowid")]

    def answer(self, table, title):
        return self.db.execute(f"SELECT pasokh FROM {table} WHERE kholase = ?", (title,)).fetchone()[0]

    def questions(self, table):
        return list(self.db.execute(f"SELECT kholase, porsesh FROM {table} ORDER BY rowid"))


class Session:
    """Xvfb, openbox, Orca and the program, all on a private home and bus."""

    def __init__(self, home, program, book):
        self.home = home
        self.children = []
        self.debug_file = os.path.join(home, "orca-debug.out")
        self.heard_upto = 0
        self.transcript = []
        self.story_deadline = time.monotonic() + STORY_PATIENCE
        server, display = headless.start_display()
        self.children.append(server)
        if not display:
            raise Failure("Xvfb did not start")
        os.environ["DISPLAY"] = display
        self.start([shutil.which("openbox") or "openbox", "--sm-disable"])
        orca_env = dict(os.environ)
        for name in ("LC_ALL", "LC_CTYPE", "LANG"):
            orca_env.pop(name, None)
        # Orca asks speech-dispatcher for the voice of the language it finds
        # in the environment; a locale the C library lacks would stop
        # speech-dispatcher from starting, so the language alone is named.
        orca_env["LANGUAGE"] = "fa"
        self.start([sys.executable, "-c", ORCA_LAUNCHER, f"--debug-file={self.debug_file}"], env=orca_env)
        self.expect("Orca to start", lambda line: "Screen reader on" in line)
        program_env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_FONT_DPI="96")
        program_env.pop("QT_QPA_PLATFORM", None)
        self.program = self.start([program], env=program_env, cwd=os.path.dirname(os.path.abspath(book)))

    def start(self, command, **options):
        log = open(os.path.join(self.home, os.path.basename(command[0]) + ".log"), "w")
        child = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, **options)
        self.children.append(child)
        return child

    def stop(self):
        headless.stop(list(reversed(self.children)))

    # --- what Orca speaks

    def spoken(self):
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as debug:
                return speech_lines(debug.read())
        except FileNotFoundError:
            return []

    def expect(self, what, heard, patience=PATIENCE):
        """Waits until Orca speaks a line for which heard(line) holds, among
        the lines spoken since the last one expected; returns that line."""
        deadline = min(time.monotonic() + patience, self.story_deadline)
        while True:
            lines = self.spoken()
            for index in range(self.heard_upto, len(lines)):
                if heard(lines[index]):
                    self.transcript.extend(lines[self.heard_upto:index + 1])
                    self.heard_upto = index + 1
                    return lines[index]
            if self.program_ended() or time.monotonic() > deadline:
                new = lines[self.heard_upto:]
                raise Failure(f"Orca did not speak {what}; it spoke: {new!r}")
            time.sleep(0.2)

    def program_ended(self):
        return hasattr(self, "program") and self.program.poll() is not None

    def settle(self):
        """Lets Orca finish what it says before the next key: what it
        spoke so far is taken as heard."""
        last = -1
        while time.monotonic() < self.story_deadline:
            count = len(self.spoken())
            if count == last:
                break
            last = count
            time.sleep(1.5)
        self.transcript.extend(self.spoken()[self.heard_upto:])
        self.heard_upto = last

    # --- keys

    def key(self, *keys):
        self.transcript.append("-- key " + " ".join(keys))
        subprocess.run(["xdotool", "key", "--delay", "150", *keys], check=True)

    def type(self, text):
        self.transcript.append("-- type " + text)
        subprocess.run(["xdotool", "type", "--delay", "200", text], check=True)


def said(*pieces):
    """A spoken line that holds every piece."""
    return lambda line: all(piece in line for piece in pieces)


def tab_to(session, name, backwards=False, presses=30):
    """Tab (or Shift+Tab) until Orca names the control."""
    for _ in range(presses):
        session.key("shift+Tab" if backwards else "Tab")
        try:
            return session.expect(f"{name!r} after Tab", said(name), patience=8)
        except Failure:
            continue
    raise Failure(f"Tab never reached {name!r}")


def read_lines_down(session, answer, count):
    """Down reads the answer line after line: each line Orca speaks starts
    where the one before ended, across paragraph breaks too."""
    text = letters(answer)
    place = None
    for step in range(count):
        session.key("Down")
        line = session.expect(f"the answer's next line after Down {step + 1}",
                              lambda spoken: len(letters(spoken)) > 2)
        piece = letters(line)
        found = text.find(piece, place or 0)
        if found < 0 or (place is not None and found != place):
            raise Failure(f"Down {step + 1} read {line!r}, which is not the line after the one before")
        place = found + len(piece)


def story(session, book):
    session.expect("the entry window's first menu item", said(ENTRY_TITLE))
    session.settle()

    # Open the browser: the first category and its first question.
    kolliyat, vajeb = book.titles("kolliyat"), book.titles("vajeb")
    session.key("Return")
    session.expect("the first category and its first title", said("کليات نماز", kolliyat[0]))
    session.settle()

    # Another category, and its first question.
    session.key("alt+3")
    session.expect("the chosen category and its first title", said("نماز هاي واجب", vajeb[0]))

    # Step through the questions.
    for keys, row in (("alt+Down", 1), ("alt+Down", 2), ("alt+Up", 1), ("alt+End", -1), ("alt+Home", 0)):
        session.key(keys)
        session.expect(f"the title after {keys}", said(vajeb[row]))
    session.settle()

    # Read the answer line by line.
    tab_to(session, ANSWER_PANE)
    session.settle()
    read_lines_down(session, book.answer("vajeb", vajeb[0]), 4)
    session.settle()

    # Filter to a count, then to nothing; then cancel.
    tab_to(session, SEARCH_BOX, backwards=True)
    session.settle()
    letter = "ش"
    session.type(letter)
    matching = sum(letter in title for title in vajeb)
    session.expect("the count of matching titles", said(f"{matching} پرسش یافت شد"))
    session.type("x")
    session.expect("that nothing matches", said(NOTHING_FOUND))
    session.key("Escape")
    session.expect("the whole list again", said(f"{len(vajeb)} پرسش"))
    session.settle()

    # An advanced search in the questions of the whole book.
    session.key("ctrl+shift+f")
    session.expect("the advanced search opening", said(ADVANCED_SEARCH, "باز شد"))
    session.settle()
    word = "سجده"
    found = [title for title, question in book.questions("jamkol") if word in question]
    session.type(word)
    session.key("Return")
    session.expect("the search's count and first title", said(f"{len(found)} پرسش یافت شد", found[0]))
    session.key("Escape")
    session.expect("the advanced search closing, and the first category again",
                   said(ADVANCED_SEARCH, "بسته شد", "کليات نماز", kolliyat[0]))
    session.settle()

    # Find a word in the answer, twice.
    session.key("ctrl+f")
    session.settle()
    word = "نماز"
    session.type(word)
    session.key("Return")
    first = session.expect("the first match", said(word, "یافت شد"))
    session.key("Return")
    second = session.expect("the next match", said(word, "یافت شد"))
    if first == second:
        raise Failure(f"the second match was spoken as the first: {second!r}")
    session.key("Escape")
    session.settle()

    # Close the browser: back in the entry window.
    session.key("ctrl+w")
    session.expect("the entry window again", said(ENTRY_TITLE))


def end_processes_under(home):
    """Ends every process whose environment names this home: the session's
    daemons leave their process group when they start."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if f"HOME={home}".encode() not in environ.read().split(b"\0"):
                    continue
            os.kill(int(pid), signal.SIGKILL)
        except (OSError, ProcessLookupError):
            continue


def in_private_session(argv):
    """Runs this script again inside a D-Bus session of its own, with a home
    of its own, so that Orca, speech-dispatcher and the AT-SPI bus keep their
    files there and nothing the user set is read."""
    home = tempfile.mkdtemp(prefix="nivara-orca-")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    os.makedirs(os.path.join(home, "config", "speech-dispatcher"))
    with open(os.path.join(home, "config", "speech-dispatcher", "speechd.conf"), "w") as conf:
        conf.write('AudioOutputMethod "alsa"\nDefaultModule espeak-ng\n'
                   'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n')
    # The sound goes nowhere: a machine without a sound card speaks too.
    with open(os.path.join(home, ".asoundrc"), "w") as alsa:
        alsa.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    env[SESSION_MARK] = home
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("DISPLAY", None)
    session = subprocess.Popen(["dbus-run-session", "--", sys.executable, *argv], env=env, start_new_session=True)
    try:
        return session.wait(timeout=STORY_PATIENCE + 120)
    except subprocess.TimeoutExpired:
        print("FAIL: the story did not end")
        return 1
    finally:
        # What the session started and left running (the buses' helpers,
        # speech-dispatcher and its voice) goes with it.
        end_processes_under(home)
        try:
            os.killpg(session.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if "NIVARA_ORCA_KEEP" not in os.environ:
            shutil.rmtree(home, ignore_errors=True)


def main():
    if SESSION_MARK not in os.environ:
        return in_private_session(sys.argv)
    program, book_path = sys.argv[1], sys.argv[2]
    session = None
    failure = None
    try:
        session = Session(os.environ[SESSION_MARK], program, book_path)
        story(session, Book(book_path))
    except Failure as error:
        failure = str(error)
    finally:
        if session:
            session.stop()
    print("What Orca spoke:")
    for line in session.transcript if session else []:
        print("  " + line)
    if failure:
        print("FAIL: " + failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
