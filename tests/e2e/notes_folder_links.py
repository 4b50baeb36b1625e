"""The links between the notes of a folder made by make-notes-folder.py, counted
from the files themselves, for the end-to-end tests to check the program's
count against."""
import os
import re

LINK = re.compile(r"\[\[(id|file):([^\]]*?)(?:::[^\]]*)?\](?:\[[^\]]*\])?\]")


def read_notes(root):
    """Every note's text by its path, and the path of each note's file-level id."""
    files, ids = {}, {}
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(".org"):
                path = os.path.join(folder, name)
                with open(path) as f:
                    files[path] = f.read()
                ids[re.search(r"\A:PROPERTIES:\n:ID: (\S+)\n:END:\n", files[path]).group(1)] = path
    return files, ids


def note_links(files, ids):
    """(source, kind, match, destination) of every id: or file: link that leads to
    another note of the folder."""
    for path, text in files.items():
        for m in LINK.finditer(text):
            kind, target = m.group(1), m.group(2)
            dest = ids.get(target) if kind == "id" else os.path.normpath(os.path.join(os.path.dirname(path), target))
            if dest in files and dest != path:
                yield path, kind, m, dest
