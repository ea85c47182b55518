#!/usr/bin/env python3
"""The display-free libraries (model/, text/, files/, scene/) are compiled for wxBase alone:
with wxUSE_GUI=0, no toolkit define (__WXGTK__ and the like) and no GUI toolkit's include
folder, so that a GUI header cannot compile in them. Reads the compile commands of the build
(CMAKE_EXPORT_COMPILE_COMMANDS) and compiles two probes with one of them: wxBase's string header
must compile, a window header must not."""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

build, source = sys.argv[1], os.path.realpath(sys.argv[2])
layers = [os.path.join(source, "Source", name) + os.sep for name in ("model", "text", "files", "scene")]
with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
    entries = [e for e in json.load(f) if any(os.path.realpath(e["file"]).startswith(l) for l in layers)]
if not entries:
    sys.exit("FAIL: no compile commands for the display-free libraries in " + build)

failures = []
toolkit_headers = ("gtk/gtk.h", "gdk/gdk.h", "wx/gtk/private.h")
for entry in entries:
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    name = os.path.relpath(entry["file"], source)
    if "-DwxUSE_GUI=0" not in args:
        failures.append(f"{name}: compiled without -DwxUSE_GUI=0")
    for arg in args:
        if re.fullmatch(r"-D__WX[A-Z0-9]+__(=.*)?", arg):
            failures.append(f"{name}: compiled with the toolkit define {arg}")
    folders = [a[2:] for a in args if a.startswith("-I") and len(a) > 2]
    folders += [args[i + 1] for i, a in enumerate(args[:-1]) if a in ("-I", "-isystem")]
    for folder in folders:
        for header in toolkit_headers:
            if os.path.exists(os.path.join(folder, header)):
                failures.append(f"{name}: include folder {folder} holds {header}")


def compiles(header):
    """Compiles a file holding only `header` with the first entry's command."""
    entry = entries[0]
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    with tempfile.TemporaryDirectory() as scratch:
        probe = os.path.join(scratch, "probe.cpp")
        with open(probe, "w", encoding="utf-8") as f:
            f.write(f"#include <{header}>\nint main() {{ return 0; }}\n")
        command = []
        skip = False
        for arg in args:
            if skip:
                skip = False
                continue
            if arg in ("-o", "-c"):
                skip = True
                continue
            if os.path.realpath(os.path.join(entry["directory"], arg)) == os.path.realpath(entry["file"]):
                continue
            command.append(arg)
        command += ["-fsyntax-only", probe]
        return subprocess.run(command, cwd=entry["directory"], capture_output=True).returncode == 0


if not compiles("wx/string.h"):
    failures.append("wx/string.h does not compile with the core's flags (the probe is broken)")
for header in ("wx/window.h", "wx/dc.h"):
    if compiles(header):
        failures.append(f"{header} compiles with the core's flags")

if failures:
    print("FAIL:")
    print("\n".join(failures))
    sys.exit(1)
print(f"PASS: {len(entries)} files compiled for wxBase alone; a GUI header does not compile there")
