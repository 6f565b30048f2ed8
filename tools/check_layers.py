#!/usr/bin/env python3
"""check_layers.py SRC_DIR: checks the engine's layering from its sources.

Every folder of SRC_DIR is one layer, in this order from the bottom:
    base < position < movegen < eval < hash < search < book < game < xboard, uci < main
(xboard and uci are peers: neither may include the other). The check fails when

  - a folder is not in the order (a new folder needs its place here and in CMake);
  - an #include "FOLDER/..." names a folder that is not below the including one;
  - a line of the engine's folders (position to search) writes to standard output:
    they report through base/report.h, and each front end renders the reports;
  - any source redirects or replaces a stream to catch output (tmpfile, dup2, freopen).

The build already refuses an upward include (each library sees only the folders
below it); this check also covers the writes, and runs as a test.
"""
import os
import re
import sys

ORDER = [["base"], ["position"], ["movegen"], ["eval"], ["hash"], ["search"], ["book"],
         ["game"], ["xboard", "uci"], ["main"]]
ENGINE = {"position", "movegen", "eval", "hash", "search"}
LEVEL = {folder: level for level, folders in enumerate(ORDER) for folder in folders}

INCLUDE = re.compile(r'\s*#\s*include\s+"([^/"]+)/')
STDOUT_WRITE = re.compile(
    r'\b(printf|puts|putchar|std::cout|fputs\s*\([^;]*stdout|fwrite\s*\([^;]*stdout'
    r'|fprintf\s*\(\s*stdout|fflush\s*\(\s*stdout)\b|\bwrite\s*\(\s*(1|STDOUT_FILENO)\b')
CAPTURE = re.compile(r'\b(tmpfile|dup2|freopen)\s*\(')


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "src"
    faults = []
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    for folder in folders:
        if folder not in LEVEL:
            faults.append(f"{folder}: a folder that has no place in the layer order")
    for folder in folders:
        if folder not in LEVEL:
            continue
        for root, _, files in os.walk(os.path.join(src, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                where = os.path.relpath(path, src)
                with open(path, errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        code = line.split("//")[0]
                        m = INCLUDE.match(line)
                        if m and m.group(1) in LEVEL and m.group(1) != folder \
                                and LEVEL[m.group(1)] >= LEVEL[folder]:
                            faults.append(f"{where}:{number}: includes {m.group(1)}/, "
                                          f"which is not below {folder}/")
                        if folder in ENGINE and STDOUT_WRITE.search(code):
                            faults.append(f"{where}:{number}: writes to standard output")
                        if CAPTURE.search(code):
                            faults.append(f"{where}:{number}: catches a stream")
    for fault in faults:
        print(fault)
    print(f"layers: {len(faults)} faults in {len(folders)} folders")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
