#!/usr/bin/env python3
"""clang-tidy over the sources of a compile database, skipping each one
whose exact input was found clean before.

  clang_tidy_cached.py BUILD_DIR SOURCE_REGEX LOG [CLANG_TIDY_ARG...]

Every source of BUILD_DIR/compile_commands.json whose path matches
SOURCE_REGEX is checked by clang-tidy, two at a time, unless its key is in
the cache. The key is a hash of the clang-tidy version, every .clang-tidy of
the repository, the compile command and the translation unit as the
compiler's preprocessor gives it with its comments (so NOLINT counts), with
the repository's path taken out of all of them: the same input in another
clone has the same key. Only a clean result is kept, so a source with a
finding is checked, and its findings shown, on every run.

Writes what clang-tidy says to LOG. Exits 1 when any source has a finding
or cannot be checked. The cache lives in $TARVIK_TIDY_CACHE, by default
${XDG_CACHE_HOME:-~/.cache}/tarvik-clang-tidy.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

# Arguments of a compile command that name its outputs, which clang-tidy and
# the preprocessor do not write: dropped, with the value of those that take one.
OUTPUT_FLAGS_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
OUTPUT_FLAGS = {"-c", "-MD", "-MMD"}


def input_arguments(command):
    args, skip = [], False
    for arg in command:
        if skip:
            skip = False
        elif arg in OUTPUT_FLAGS_WITH_VALUE:
            skip = True
        elif arg not in OUTPUT_FLAGS:
            args.append(arg)
    return args


def main():
    build_dir, pattern, log_path, *tidy_args = sys.argv[1:]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    cache_dir = os.environ.get("TARVIK_TIDY_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "tarvik-clang-tidy")
    os.makedirs(cache_dir, exist_ok=True)

    def without_root(data):
        return data.replace(root.encode(), b"<root>")

    common = hashlib.sha256()
    common.update(subprocess.run(["clang-tidy", "--version"], capture_output=True,
                                 check=True).stdout)
    common.update(repr(tidy_args).encode())
    configs = subprocess.run(["git", "ls-files", "*.clang-tidy", ".clang-tidy"], cwd=root,
                             capture_output=True, text=True, check=True).stdout.split()
    for config in sorted(configs):
        common.update(config.encode())
        with open(os.path.join(root, config), "rb") as f:
            common.update(f.read())

    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if re.search(pattern, e["file"])]

    def check(entry):
        command = entry.get("arguments") or shlex.split(entry["command"])
        args = input_arguments(command)
        key = common.copy()
        key.update(without_root("\0".join(args).encode()))
        unit = subprocess.run(args + ["-E", "-C"], cwd=entry["directory"], capture_output=True)
        if unit.returncode != 0:
            return entry["file"], False, unit.stderr.decode(errors="replace")
        key.update(without_root(unit.stdout))
        marker = os.path.join(cache_dir, key.hexdigest())
        if os.path.exists(marker):
            return entry["file"], None, ""
        tidy = subprocess.run(["clang-tidy", "-p", build_dir, "--quiet", *tidy_args, entry["file"]],
                              capture_output=True, text=True)
        said = tidy.stdout + tidy.stderr
        clean = tidy.returncode == 0 and not re.search(r"(warning|error):", said)
        if clean:
            open(marker, "w").close()
        return entry["file"], clean, said

    checked = unchanged = 0
    failed = []
    with open(log_path, "w") as log, concurrent.futures.ThreadPoolExecutor(2) as pool:
        for source, clean, said in pool.map(check, entries):
            if said.strip():
                log.write(f"== {source}\n{said}\n")
            if clean is None:
                unchanged += 1
                continue
            checked += 1
            if not clean:
                failed.append(source)
    print(f"clang-tidy: {len(entries)} sources: {checked} checked, {unchanged} unchanged since "
          f"a clean check, {len(failed)} with findings")
    return 1 if failed or not entries else 0


if __name__ == "__main__":
    sys.exit(main())
