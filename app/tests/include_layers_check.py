#!/usr/bin/env python3
"""Checks that the folders of app/src include one another only downwards.

The layers are read from the comment at the top of app/CMakeLists.txt, so the
comment and the check cannot drift apart. A file of folder F may include
"G/..." only when G's layer is below F's; folders of one layer never include
each other, so no two folders include each other either. Every folder must
stand in a layer.

    include_layers_check.py APP_FOLDER   check APP_FOLDER/src against APP_FOLDER/CMakeLists.txt
    include_layers_check.py --graph APP_FOLDER   print the folder graph (edges, two-way pairs)
    include_layers_check.py --self-test   check the checker on small made-up trees
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
LAYERS_HEADING = 'Layers of src/'


def read_layers(cmake_path):
    """[(folders, line number)] from top to bottom, as the comment lists them."""
    layers, inside = [], False
    with open(cmake_path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if not line.startswith('#'):
                if inside:
                    break
                continue
            if LAYERS_HEADING in line:
                inside = True
                continue
            if inside:
                text = line[1:].strip()
                if not text:
                    break
                if '--' in text:
                    layers.append((text.split('--', 1)[0].split(), number))
    return layers


def folder_includes(src):
    """{folder: [(file, line number, included path, included folder)]} for includes between folders."""
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    found = {d: [] for d in folders}
    for folder in folders:
        for dirpath, _, files in os.walk(os.path.join(src, folder)):
            for name in sorted(files):
                path = os.path.join(dirpath, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        included = m.group(1)
                        if included.startswith('.'):
                            # A relative path counts as the folder it reaches.
                            included = os.path.relpath(os.path.normpath(os.path.join(dirpath, included)), src)
                        target = included.split('/')
                        if len(target) > 1 and target[0] in found and target[0] != folder:
                            found[folder].append((os.path.relpath(path, src), number, m.group(1), target[0]))
    return found


def two_way_pairs(includes):
    edges = {f: {t[3] for t in ts} for f, ts in includes.items()}
    return sorted({tuple(sorted((a, b))) for a in edges for b in edges[a] if a in edges.get(b, ())})


def check(app):
    """The faults found, one message each."""
    src = os.path.join(app, 'src')
    cmake = os.path.join(app, 'CMakeLists.txt')
    layers = read_layers(cmake)
    if not layers:
        return [f'{cmake}: no "{LAYERS_HEADING}" comment naming the layers']
    includes = folder_includes(src)
    rank, faults = {}, []
    for index, (folders, number) in enumerate(layers):
        for folder in folders:
            if folder in rank:
                faults.append(f'{cmake}:{number}: {folder}/ stands in two layers')
            rank[folder] = len(layers) - index
    for folder in includes:
        if folder not in rank:
            faults.append(f'app/src/{folder}/ stands in no layer: add it to the line of its layer in the comment at '
                          f'the top of {cmake}')
    for folder, found in includes.items():
        for path, number, included, target in found:
            if folder not in rank or target not in rank or rank[target] < rank[folder]:
                continue
            where = 'the same layer' if rank[target] == rank[folder] else 'a layer above it'
            faults.append(f'app/src/{path}:{number}: #include "{included}": {folder}/ may not include {target}/, '
                          f'which stands in {where} (see the layers at the top of {cmake}); include something '
                          f'of a lower layer instead, or move the piece both need down')
    for a, b in two_way_pairs(includes):
        faults.append(f'app/src/{a}/ and app/src/{b}/ include each other')
    return faults


def graph(app):
    includes = folder_includes(os.path.join(app, 'src'))
    edges = {f: sorted({t[3] for t in ts}) for f, ts in includes.items()}
    pairs = two_way_pairs(includes)
    print(f'{len(edges)} folders, {sum(len(v) for v in edges.values())} edges, {len(pairs)} two-way pairs')
    for folder, targets in edges.items():
        if targets:
            print(f'  {folder} -> {", ".join(targets)}')
    print('two-way:', ', '.join(f'{a}/{b}' for a, b in pairs) or 'none')


def self_test():
    """The checker finds an upward include, a sideways one, a cycle and an unplaced folder."""
    def tree(root, layers, files):
        with open(os.path.join(root, 'CMakeLists.txt'), 'w') as f:
            f.write('# ' + LAYERS_HEADING + ', top to bottom:\n')
            for line in layers:
                f.write(f'#   {line} -- x\n')
            f.write('\nproject(x)\n')
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, 'src', path)), exist_ok=True)
            with open(os.path.join(root, 'src', path), 'w') as f:
                f.write(text)
        return root

    cases = [
        ('downward includes pass', ['top', 'mid', 'low'],
         {'top/a.cpp': '#include "mid/b.hpp"\n#include "low/c.hpp"\n', 'mid/b.hpp': '#include "low/c.hpp"\n',
          'low/c.hpp': '#include "low/d.hpp"\n#include <vector>\n'}, []),
        ('upward include', ['top', 'low'], {'top/a.hpp': '', 'low/c.cpp': '#include "top/a.hpp"\n'},
         ['app/src/low/c.cpp:1: #include "top/a.hpp": low/ may not include top/']),
        ('sideways include', ['top', 'left right'], {'left/a.hpp': '#include "right/b.hpp"\n', 'right/b.hpp': ''},
         ['left/ may not include right/, which stands in the same layer']),
        ('two-way pair', ['top', 'low'], {'top/a.hpp': '#include "low/b.hpp"\n', 'low/b.hpp': '#  include "top/a.hpp"\n'},
         ['low/ may not include top/', 'app/src/low/ and app/src/top/ include each other']),
        ('relative include', ['top', 'low'], {'top/a.hpp': '', 'low/c.cpp': '#include "../top/a.hpp"\n'},
         ['app/src/low/c.cpp:1: #include "../top/a.hpp": low/ may not include top/']),
        ('folder in no layer', ['top'], {'top/a.hpp': '', 'stray/b.hpp': ''}, ['app/src/stray/ stands in no layer']),
    ]
    failed = 0
    for name, layers, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            faults = check(tree(root, layers, files))
        ok = len(faults) == len(expected) and all(any(e in f for f in faults) for e in expected)
        if not ok:
            failed += 1
            print(f'self-test "{name}" failed: expected {expected}, got {faults}')
    return failed == 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return 0 if self_test() else 1
    if len(argv) == 3 and argv[1] == '--graph':
        graph(argv[2])
        return 0
    if len(argv) != 2:
        print(__doc__)
        return 2
    if not self_test():
        return 1
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include(s) against the layering of app/src')
        return 1
    print(f'app/src: {len(read_layers(os.path.join(argv[1], "CMakeLists.txt")))} layers, every include downwards')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
