#!/usr/bin/env python3
"""Fails when a public header of a platform library (platform/LIB/include/...) befriends a class that is not
public, or names a type that only the library's internal headers define (for the physics: the world's
internals, its records, its Box2D glue). A public header reaches internals only through the opaque handles
listed in tools/boundary/opaque_handles.txt: forward-declared records the library owns, keys only it can make
and the pimpl of its facade.

usage: check_public_headers.py [--library LIB] [ROOT]   (LIB: default physics; ROOT: where platform/ and
tools/boundary/ are, default the repo)"""
import glob
import os
import re
import sys

DEFINITION = re.compile(r'\b(?:class|struct)\s+(?:alignas\([^)]*\)\s+)?(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{')
FRIEND_CLASS = re.compile(r'\bfriend\s+(?:class|struct)\s+([\w:]+)\s*;')
WORD = re.compile(r'\b[A-Za-z_]\w*\b')


def code_of(path):
    """The file without comments and string or character literals."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    text = re.sub(r'//[^\n]*|/\*.*?\*/', ' ', text, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', '""', text)


def headers(root, library):
    public, internal = [], []
    for path in sorted(glob.glob(os.path.join(root, 'platform', library, '**', '*.h'), recursive=True)):
        parts = os.path.relpath(path, os.path.join(root, 'platform', library)).split(os.sep)
        (public if parts[0] == 'include' else internal).append(path)
    return public, internal


def opaque_handles(root):
    allowed = set()
    listing = os.path.join(root, 'tools', 'boundary', 'opaque_handles.txt')
    if os.path.isfile(listing):
        with open(listing, encoding='utf-8') as f:
            for line in f:
                if line.strip() and not line.startswith('#'):
                    header, name = line.split()[:2]
                    allowed.add((header, name))
    return allowed


def main():
    args, library = sys.argv[1:], 'physics'
    if args[:1] == ['--library']:
        library, args = args[1], args[2:]
    root = os.path.abspath(args[0]) if args else \
        os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    public, internal = headers(root, library)
    if not public:
        print('no public headers under platform/%s/include' % library)
        return 1
    code = {p: code_of(p) for p in public + internal}
    public_types = {name for p in public for name in DEFINITION.findall(code[p])}
    internal_types = {name for p in internal for name in DEFINITION.findall(code[p])} - public_types
    allowed, found = opaque_handles(root), []
    for path in public:
        rel = os.path.relpath(path, root)
        for friend in FRIEND_CLASS.findall(code[path]):
            name = friend.split('::')[-1]
            if name not in public_types:
                found.append('%s: befriends %s, which is not a public type' % (rel, friend))
        named = sorted(set(WORD.findall(code[path])) & internal_types)
        for name in named:
            if (rel, name) not in allowed:
                found.append('%s: names the internal type %s' % (rel, name))
    for line in found:
        print(line)
    if found:
        print('%d problems in the public %s headers' % (len(found), library))
        return 1
    print('no public %s header befriends or names an internal type' % library)
    return 0


if __name__ == '__main__':
    sys.exit(main())
