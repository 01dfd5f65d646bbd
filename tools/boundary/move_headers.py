#!/usr/bin/env python3
"""Moves the platform's public headers into one include folder per library, Box2D-style:
platform/X.h -> platform/include/platform/X.h and platform/LIB/X.h -> platform/LIB/include/platform/LIB/X.h.

The include lines do not change ("platform/physics/rigid_body.h" stays), so code written against the old
places keeps compiling. The public set is tools/boundary/public_headers.txt plus every platform header those
include. Safe to run again (after a merge): headers already in place are left alone, new ones are moved.
Prints each move; --dry-run only prints."""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INCLUDE = re.compile(r'^\s*#\s*include\s+"(platform/[^"]+)"', re.M)


def include_folder(header):
    """The folder a public header's include path starts from: platform/include or platform/LIB/include."""
    parts = header.split('/')
    return 'platform/include' if len(parts) == 2 else 'platform/%s/include' % parts[1]


def moved(header):
    return os.path.join(include_folder(header), header)


def where(header):
    """The file of a header as it is now (moved or not); None when it is neither."""
    for path in (moved(header), header):
        if os.path.isfile(os.path.join(ROOT, path)):
            return path
    return None


def listed():
    with open(os.path.join(ROOT, 'tools/boundary/public_headers.txt')) as f:
        return [l.strip() for l in f if l.strip() and not l.startswith('#')]


def public_set():
    todo, seen = list(listed()), set()
    while todo:
        header = todo.pop()
        if header in seen:
            continue
        path = where(header)
        if path is None:
            sys.exit('public header %s is neither at its place nor in its include folder' % header)
        seen.add(header)
        with open(os.path.join(ROOT, path)) as f:
            todo.extend(INCLUDE.findall(f.read()))
    return sorted(seen)


def main():
    dry = '--dry-run' in sys.argv
    extra = sorted(set(public_set()) - set(listed()))
    if extra:
        print('public because a public header includes them: ' + ', '.join(extra))
    for header in public_set():
        if where(header) == moved(header):
            continue
        target = moved(header)
        print('%s -> %s' % (header, target))
        if not dry:
            os.makedirs(os.path.join(ROOT, os.path.dirname(target)), exist_ok=True)
            subprocess.run(['git', 'mv', header, target], cwd=ROOT, check=True)


if __name__ == '__main__':
    main()
