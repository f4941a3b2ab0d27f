#!/usr/bin/env python3
"""Checks the layers of the code before anything is built.

1. Only the platform layer (src/platform/, and its own tests in tests/platform/) may
   include the system's libraries and POSIX headers: SDL, FluidSynth, mpg123, FFmpeg,
   FreeType, iconv, uchardet, emscripten, unistd.h, fcntl.h, sys/..., dirent.h, pthread.h
   and the like. Nothing outside it knows about the web build: no include of
   platform/web/ and no test of __EMSCRIPTEN__.
2. A folder of src/ includes only its own headers and those of the libraries its
   library depends on, directly or through others, as the yarrow_subsystem(... DEPS ...)
   line of its CMakeLists.txt says.
3. Every library a folder of src/ declares as a direct dependency is used: some file of
   the folder includes one of its headers. A dependency kept "just in case" hides the
   real graph.

Prints one line per fault and exits with 1 when there is any. Usage: check_layers.py [ROOT]
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# Folders whose code is the platform layer itself.
PLATFORM_FOLDERS = ("src/platform/", "tests/platform/")
# Where code lives; build folders and the seed corpora are not code.
CODE_FOLDERS = ("src", "tools", "tests", "bench", "fuzz", "play")

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)

# Headers that belong to the platform layer, by the start of their include path.
PLATFORM_ONLY_HEADERS = [
    ("SDL", re.compile(r"^SDL2?(/|[_.])")),
    ("FluidSynth", re.compile(r"^fluidsynth(\.h|/)")),
    ("mpg123", re.compile(r"^(mpg123|out123|syn123|fmt123)\.h$")),
    ("FFmpeg", re.compile(r"^lib(avformat|avcodec|avutil|avdevice|avfilter|swscale|swresample|postproc)/")),
    ("FreeType", re.compile(r"^(ft2build\.h$|freetype2?/)")),
    ("iconv", re.compile(r"^iconv\.h$")),
    ("uchardet", re.compile(r"^uchardet/")),
    ("libarchive", re.compile(r"^archive(_entry)?\.h$")),
    ("X11", re.compile(r"^X11/")),
    ("emscripten", re.compile(r"^emscripten(\.h$|/)")),
    ("web build", re.compile(r"^platform/web/")),
    ("POSIX", re.compile(
        r"^(unistd|fcntl|dirent|pthread|poll|dlfcn|termios|sched|semaphore|spawn|netdb|pwd|grp|glob|"
        r"fnmatch|libgen|strings|syslog|utime|wordexp|aio|mqueue|regex|langinfo|ftw|nl_types|utmpx|"
        r"sys/[^/]+|netinet/[^/]+|arpa/[^/]+|net/[^/]+|linux/.+|asm/.+|bits/.+)\.h$")),
]

WEB_MACRO = re.compile(r"\b__EMSCRIPTEN__\b")

SUBSYSTEM_CALL = re.compile(r"\byarrow_subsystem\s*\(")
KEYWORDS = {"DEPS", "PRIVATE_DEPS", "EXCLUDE"}


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def call_arguments(text, start):
    """The words of a CMake call whose '(' ends just before start, quotes kept whole."""
    words, word, quoted, depth, i = [], "", False, 1, start
    while i < len(text) and depth > 0:
        c = text[i]
        if quoted:
            word += c
            if c == "\\" and i + 1 < len(text):
                word += text[i + 1]
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted, word = True, word + c
        elif c == "#":
            while i < len(text) and text[i] != "\n":
                i += 1
        elif c in "()":
            depth += 1 if c == "(" else -1
            if depth > 0:
                word += c
        elif c.isspace():
            if word:
                words.append(word)
            word = ""
        else:
            word += c
        i += 1
    if word:
        words.append(word)
    return words


def subsystem_of(cmake_text):
    """(library, direct yarrow dependencies) of a folder's yarrow_subsystem call, or None."""
    match = SUBSYSTEM_CALL.search(cmake_text)
    if not match:
        return None
    words = call_arguments(cmake_text, match.end())
    if not words:
        return None
    library, deps, section = words[0], set(), None
    for word in words[1:]:
        if word in KEYWORDS:
            section = word
        elif section in ("DEPS", "PRIVATE_DEPS") and word.startswith("yarrow_"):
            deps.add(word)
    return library, deps


def library_graph(root):
    """Folder of src/ -> (library, direct dependencies)."""
    graph = {}
    src = os.path.join(root, "src")
    for folder in sorted(os.listdir(src)):
        cmake = os.path.join(src, folder, "CMakeLists.txt")
        if os.path.isfile(cmake):
            found = subsystem_of(read(cmake))
            if found:
                graph[folder] = found
    return graph


def allowed_folders(graph):
    """Folder -> the folders it may include: itself and every library it reaches."""
    folder_of = {library: folder for folder, (library, _) in graph.items()}
    allowed = {}
    for folder in graph:
        seen, todo = {folder}, list(graph[folder][1])
        while todo:
            library = todo.pop()
            target = folder_of.get(library)
            if target and target not in seen:
                seen.add(target)
                todo.extend(graph[target][1])
        allowed[folder] = seen
    return allowed


def code_files(root):
    for top in CODE_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if d != "corpus")
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(dirpath, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/"), path


def includes(text):
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


def platform_header(header):
    for kind, pattern in PLATFORM_ONLY_HEADERS:
        if pattern.search(header):
            return kind
    return None


def unused_dependencies(graph, used):
    """One fault for each direct dependency of a folder that none of its files include."""
    folder_of = {library: folder for folder, (library, _) in graph.items()}
    for folder, (library, deps) in sorted(graph.items()):
        for dep in sorted(deps):
            target = folder_of.get(dep)
            if target and target not in used.get(folder, set()):
                yield f"src/{folder}/CMakeLists.txt: {library} declares a dependency on {dep}, but no file of src/{folder}/ includes its headers"


def faults(root):
    graph = library_graph(root)
    allowed = allowed_folders(graph)
    used = {}
    for relative, path in code_files(root):
        in_platform = relative.startswith(PLATFORM_FOLDERS)
        folder = relative.split("/")[1] if relative.startswith("src/") else None
        text = read(path)
        if not in_platform and WEB_MACRO.search(text):
            line = text.count("\n", 0, WEB_MACRO.search(text).start()) + 1
            yield f"{relative}:{line}: tests __EMSCRIPTEN__: only the platform layer may know about the web build"
        for line, header in includes(text):
            kind = platform_header(header)
            if kind and not in_platform:
                yield f"{relative}:{line}: includes <{header}>: only the platform layer may use {kind} headers"
            target = header.split("/")[0] if "/" in header else None
            if folder and target in graph:
                used.setdefault(folder, set()).add(target)
            if folder in allowed and target in graph and target not in allowed[folder]:
                library = graph[folder][0]
                yield (f"{relative}:{line}: includes \"{header}\", but {library} does not depend on "
                       f"{graph[target][0]}")
    yield from unused_dependencies(graph, used)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    if not os.path.isdir(os.path.join(root, "src")):
        print(f"check_layers: no src folder in {root}", file=sys.stderr)
        return 2
    found = list(faults(root))
    for fault in found:
        print(fault)
    if found:
        print(f"check_layers: {len(found)} fault(s) in the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
