#!/usr/bin/env python3
"""Reads quorvel's windows as a screen reader does, through AT-SPI.

Each command waits (up to 20 seconds, times QUORVEL_E2E_TIME_SCALE) until
what it looks for is there, prints it and exits 0; else it prints what it
found instead and exits 1.

  window TITLE              the application "Quorvel" has a window of that title
  menus                     the menu bar's menus, one per line
  dump                      the whole tree: role, name and states, indented
  windows                   the titles of the application's windows, one per line
  menu-item MENU LABEL      the menu MENU holds an item LABEL
  choose MENU LABEL         presses that item through its action
  text NAME                 the text object NAME: its caret offset, then its text
  wait-text NAME TEXT       the text object NAME holds TEXT
  wait-caret NAME OFFSET    the caret of the text object NAME is at OFFSET
  press LABEL               presses the button LABEL through its action
  rows                      the names of the list items, one per line
  list NAME                 the names of the items of the list NAME, one per line
  focused NAME              the object NAME has the focus
  typing-events NAME TEXT   types TEXT with xdotool and prints the text and caret
                            events of the object NAME a screen reader gets, once each
  field WINDOW GROUP        the setting GROUP of WINDOW: its control's role, then
                            its value (its text, or "checked"/"unchecked")
  toggle WINDOW GROUP       presses the switch or checkbox of that setting
"""
import os
import subprocess
import sys
import time

import pyatspi

SCALE = int(os.environ.get("QUORVEL_E2E_TIME_SCALE", "1") or "1")
DEADLINE = 20 * SCALE


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Quorvel":
            return app
    return None


def walk(node, depth=0, limit=60):
    if node is None or depth > limit:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def window(title):
    app = application()
    if app is None:
        return None
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.getRole() == pyatspi.ROLE_FRAME and w.name == title:
            return w
    return None


def main_window():
    app = application()
    if app is None or app.childCount == 0:
        return None
    return app.getChildAtIndex(0)


def find(root, role, name=None):
    for node in walk(root):
        try:
            if node.getRole() == role and (name is None or node.name == name):
                return node
        except Exception:
            continue
    return None


def text_of(node):
    t = node.queryText()
    return t.caretOffset, t.getText(0, -1)


def wait(check, describe):
    """Runs check until it gives something other than None."""
    end = time.monotonic() + DEADLINE
    last = None
    while True:
        try:
            got = check()
        except Exception as e:  # the tree changes under the reader
            got, last = None, repr(e)
        if got is not None:
            return got
        if time.monotonic() > end:
            print(f"not found: {describe}" + (f" ({last})" if last else ""), file=sys.stderr)
            sys.exit(1)
        time.sleep(0.2)


def editor(name):
    def check():
        for role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            node = find(main_window(), role, name)
            if node is not None:
                return node
        return None
    return wait(check, f"a text object named {name!r}")


SWITCHES = (pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX)
FIELDS = SWITCHES + (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_SPIN_BUTTON)


def setting_control(title, name):
    """The control of the setting `name` in the window `title`."""
    group = find(window(title), pyatspi.ROLE_PANEL, name)
    for node in walk(group) if group else []:
        if node.getRole() in FIELDS:
            return node
    return None


def do_action(node, name, label):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        print(f"{label!r} offers {names}, not {name!r}", file=sys.stderr)
        return 1
    action.doAction(names.index(name))
    return 0


def main(argv):
    cmd = argv[1]
    if cmd == "window":
        w = wait(lambda: window(argv[2]), f"the application Quorvel with a window {argv[2]!r}")
        print(w.name)
    elif cmd == "menus":
        bar = wait(lambda: find(main_window(), pyatspi.ROLE_MENU_BAR), "a menu bar")
        for i in range(bar.childCount):
            print(bar.getChildAtIndex(i).name)
    elif cmd == "dump":
        app = wait(application, "the application Quorvel")

        def show(node, depth):
            states = ",".join(pyatspi.stateToString(s) for s in node.getState().getStates()
                              if s in (pyatspi.STATE_FOCUSED, pyatspi.STATE_CHECKED, pyatspi.STATE_SELECTED))
            print(f"{'  ' * depth}{node.getRoleName()} {node.name!r} {states}")
            for i in range(node.childCount):
                show(node.getChildAtIndex(i), depth + 1)
        show(app, 0)
    elif cmd == "windows":
        app = wait(application, "the application Quorvel")
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            print(f"{w.getRoleName()}: {w.name}")
    elif cmd in ("menu-item", "choose"):
        def check():
            bar = find(main_window(), pyatspi.ROLE_MENU_BAR)
            menu = find(bar, pyatspi.ROLE_MENU, argv[2]) if bar else None
            return find(menu, pyatspi.ROLE_MENU_ITEM, argv[3]) if menu else None
        item = wait(check, f"the item {argv[3]!r} in the menu {argv[2]!r}")
        print(item.name)
        if cmd == "choose":
            item.queryAction().doAction(0)
    elif cmd == "text":
        caret, text = text_of(editor(argv[2]))
        print(caret)
        print(text)
    elif cmd == "wait-text":
        node = editor(argv[2])
        wait(lambda: True if argv[3] in text_of(node)[1] else None, f"{argv[3]!r} in the text {argv[2]!r}")
    elif cmd == "wait-caret":
        node = editor(argv[2])
        want = int(argv[3])
        caret = [None]

        def check():
            caret[0] = text_of(node)[0]
            return True if caret[0] == want else None
        end_ok = wait(check, f"the caret of {argv[2]!r} at {want}, not {caret[0]}")
        print(end_ok and want)
    elif cmd == "press":
        button = wait(lambda: find(main_window(), pyatspi.ROLE_PUSH_BUTTON, argv[2]), f"a button {argv[2]!r}")
        return do_action(button, "click", argv[2])
    elif cmd == "rows":
        def check():
            rows = [n.name for n in walk(main_window()) if n.getRole() == pyatspi.ROLE_LIST_ITEM]
            return rows or None
        for name in wait(check, "list items"):
            print(name)
    elif cmd == "list":
        def check():
            found = find(main_window(), pyatspi.ROLE_LIST, argv[2])
            names = [found.getChildAtIndex(i).name for i in range(found.childCount)] if found else []
            return names or None
        for name in wait(check, f"a list {argv[2]!r} with items"):
            print(name)
    elif cmd == "focused":
        def check():
            for node in walk(main_window()):
                if node.getState().contains(pyatspi.STATE_FOCUSED):
                    return node if node.name == argv[2] else None
            return None
        node = wait(check, f"the focus on {argv[2]!r}")
        print(f"{node.getRoleName()}: {node.name}")
    elif cmd == "typing-events":
        from gi.repository import GLib

        editor(argv[2])
        wanted = {"object:text-changed:insert", "object:text-caret-moved"}
        seen = set()

        def on_event(event):
            if event.source is not None and event.source.name == argv[2]:
                seen.add(str(event.type))
                if wanted <= seen:
                    pyatspi.Registry.stop()

        pyatspi.Registry.registerEventListener(on_event, *wanted)
        subprocess.Popen(["xdotool", "type", "--delay", "60", argv[3]])
        GLib.timeout_add(DEADLINE * 1000, lambda: pyatspi.Registry.stop())
        pyatspi.Registry.start()
        for name in sorted(seen):
            print(name)
        return 0 if wanted <= seen else 1
    elif cmd in ("toggle", "field"):
        control = wait(lambda: setting_control(argv[2], argv[3]), f"the setting {argv[3]!r} in the window {argv[2]!r}")
        if cmd == "toggle":
            return do_action(control, "toggle", argv[3])
        if control.getRole() in SWITCHES:
            value = "checked" if control.getState().contains(pyatspi.STATE_CHECKED) else "unchecked"
        else:
            value = text_of(control)[1]
        print(control.getRoleName())
        print(value)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
