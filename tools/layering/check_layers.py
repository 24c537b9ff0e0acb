#!/usr/bin/env python3
"""Fails when a folder of the engine includes a folder above it.

The order of the layers is written once, in the README's tree (the block between the
"engine layers" markers): each folder may include itself and the folders listed before it.
Usage: check_layers.py SOURCE_DIR
"""
import pathlib
import re
import sys

UPWARD = re.compile(r'^\s*#\s*include\s*"(game|app)/', re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*"engine/([A-Za-z0-9_]+)/', re.M)


def layer_order(readme):
    text = readme.read_text(encoding="utf-8")
    m = re.search(r"<!-- engine layers -->(.*?)<!-- /engine layers -->", text, re.S)
    if not m:
        sys.exit(f"{readme}: no engine layer list between <!-- engine layers --> markers")
    return re.findall(r"src/engine/([a-z]+)/", m.group(1))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    order = layer_order(root / "README.md")
    rank = {name: i for i, name in enumerate(order)}
    engine = root / "src" / "engine"
    problems = []
    for folder in sorted(p for p in engine.iterdir() if p.is_dir()):
        if folder.name not in rank:
            problems.append(f"src/engine/{folder.name}/ is not in the README's list of engine layers")
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            text = source.read_text(encoding="utf-8", errors="replace")
            for m in UPWARD.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                problems.append(f"{source.relative_to(root)}:{line}: the engine includes the {m.group(1)}")
            for m in INCLUDE.finditer(text):
                target = m.group(1)
                line = text.count("\n", 0, m.start()) + 1
                if target not in rank:
                    problems.append(f"{source.relative_to(root)}:{line}: includes unknown engine folder {target}/")
                elif rank[target] > rank[folder.name]:
                    problems.append(f"{source.relative_to(root)}:{line}: {folder.name}/ includes {target}/, "
                                    f"a layer above it")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} layering problem(s); the order is: {' < '.join(order)}")
        return 1
    print(f"engine layers in order: {' < '.join(order)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
