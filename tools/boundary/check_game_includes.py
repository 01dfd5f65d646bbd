#!/usr/bin/env python3
"""Fails when a game file includes anything but game files, the platform's public headers (those in a
platform include folder, see move_headers.py) and the C++ standard library: no SDL, no Box2D, no JSON
library, no platform internals. tools/boundary/exceptions.txt lists the few allowed internal includes.

usage: check_game_includes.py [GAME_ROOT]   (GAME_ROOT: where state/, vehicle/, ... are; default the repo)"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from move_headers import ROOT, moved  # noqa: E402

GAME_FOLDERS = ['state', 'vehicle', 'level', 'actors', 'ui', 'services']
STANDARD = set('''algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal
cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected
filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue
random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits typeindex
typeinfo unordered_map unordered_set utility valarray variant vector version'''.split())
LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def exceptions():
    allowed = set()
    with open(os.path.join(ROOT, 'tools/boundary/exceptions.txt')) as f:
        for line in f:
            if line.strip() and not line.startswith('#'):
                source, header = line.split()
                allowed.add((source, header))
    return allowed


def problem(game_root, source, kind, name, allowed):
    if kind == '<':
        return None if name in STANDARD else 'a library header outside the standard library'
    if name.split('/')[0] in GAME_FOLDERS:
        return None if os.path.isfile(os.path.join(game_root, name)) else 'no such game file'
    if name.startswith('platform/'):
        if (source, name) in allowed:
            return None
        return None if os.path.isfile(os.path.join(ROOT, moved(name))) else 'not a public platform header'
    return 'neither a game file nor a public platform header'


def main():
    game_root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ROOT
    allowed, found = exceptions(), []
    for folder in GAME_FOLDERS:
        for base, _, files in os.walk(os.path.join(game_root, folder)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(base, name)
                source = os.path.relpath(path, game_root)
                with open(path, encoding='utf-8') as f:
                    for number, text in enumerate(f, 1):
                        m = LINE.match(text)
                        if m:
                            why = problem(game_root, source, m.group(1), m.group(2), allowed)
                            if why:
                                found.append('%s:%d: %s: %s' % (source, number, m.group(2), why))
    for line in found:
        print(line)
    if found:
        print('%d includes outside the game interface' % len(found))
        return 1
    print('every game include is a game file, a public platform header or the standard library')
    return 0


if __name__ == '__main__':
    sys.exit(main())
