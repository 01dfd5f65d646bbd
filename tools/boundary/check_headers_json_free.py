#!/usr/bin/env python3
"""Fails when a game header (a .h under state/, vehicle/, level/, actors/, ui/, services/) reaches the JSON
library's full header <nlohmann/json.hpp>, directly or through any header it includes: every game file that
includes such a header would compile the whole library. <nlohmann/json_fwd.hpp> is fine. A game .cpp may
include it (through platform/registry.h, where it describes its fields).

Walks the include graph the way the compiler resolves it for game code: a quoted include is looked up
beside the including file, then in the game root and the platform include folders (platform/include,
platform/LIB/include). Every #include line counts, whatever #if it stands under, so the check never
misses a path. Prints each offending header with the chain of includes that reaches the library.

usage: check_headers_json_free.py [--sources] [GAME_ROOT]   (GAME_ROOT: where state/, vehicle/, platform/ ... are)"""
import glob
import os
import re
import sys

GAME_FOLDERS = ['state', 'vehicle', 'level', 'actors', 'ui', 'services']
FULL_JSON = 'nlohmann/json.hpp'
READERS = {'platform/json.h', 'platform/field_form_impl.h'}
LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


class Graph:
    def __init__(self, root):
        self.root = root
        self.dirs = [root] + sorted(glob.glob(os.path.join(root, 'platform', 'include')) +
                                    glob.glob(os.path.join(root, 'platform', '*', 'include')))
        self.includes_cache = {}
        self.chain_cache = {}

    def resolve(self, including, kind, name):
        """The file an include names, or None for a header outside the tree (standard or library)."""
        candidates = ([os.path.dirname(including)] if kind == '"' else []) + self.dirs
        for folder in candidates:
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(path):
                return path
        return None

    def includes(self, path):
        if path not in self.includes_cache:
            with open(path, encoding='utf-8') as f:
                self.includes_cache[path] = LINE.findall(f.read())
        return self.includes_cache[path]

    def chain_to_json(self, path, visiting=(), allowed=()):
        """The include chain from `path` to the full JSON header, or None when it never gets there.
        `allowed`: names `path` itself may include (not followed)."""
        if allowed:
            for kind, name in self.includes(path):
                if name in allowed:
                    continue
                if name == FULL_JSON:
                    return [name]
                target = self.resolve(path, kind, name)
                rest = self.chain_to_json(target) if target else None
                if rest:
                    return [os.path.relpath(target, self.root)] + rest
            return None
        if path in self.chain_cache:
            return self.chain_cache[path]
        if path in visiting:
            return None  # an include cycle: #pragma once stops it, and so do we
        found = None
        for kind, name in self.includes(path):
            if name == FULL_JSON:
                found = [name]
                break
            target = self.resolve(path, kind, name)
            if target:
                rest = self.chain_to_json(target, visiting + (path,))
                if rest:
                    found = [os.path.relpath(target, self.root)] + rest
                    break
        self.chain_cache[path] = found
        return found


def main():
    args = sys.argv[1:]
    sources = '--sources' in args
    args = [a for a in args if a != '--sources']
    root = os.path.abspath(args[0]) if args else \
        os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    suffix, what, one = ('.cpp', 'game source files', 'game source file') if sources else ('.h', 'game headers', 'game header')
    graph, found = Graph(root), []
    for folder in GAME_FOLDERS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if name.endswith(suffix):
                    path = os.path.join(base, name)
                    chain = graph.chain_to_json(path, allowed=READERS) if sources else graph.chain_to_json(path)
                    if chain:
                        found.append('%s: %s' % (os.path.relpath(path, root), ' -> '.join(chain)))
    for line in sorted(found):
        print(line)
    if found:
        print('%d %s pull in %s' % (len(found), what, FULL_JSON))
        return 1
    print('no %s pulls in %s%s' % (one, FULL_JSON, ' except through ' + ', '.join(sorted(READERS)) if sources else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main())
