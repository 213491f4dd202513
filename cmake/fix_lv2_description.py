#!/usr/bin/env python3
"""Corrects the dsp.ttl that the framework's LV2 helper writes into Plinkora.lv2.

- Choice parameters are described with the range of their index (lv2:minimum 0,
  lv2:maximum N-1), which is the value the plug-in reads, but the framework writes
  their scale points at normalised positions 0..1. A host that offers the scale
  points as a menu would send 0.375 for the fourth of nine choices and select the
  first. Each scale point is given its choice's value in the parameter's range.
- The maker's web address and e-mail are left empty by the build (<>), which hosts
  resolve to the bundle's own path; empty ones are left out.

Runs after every build of the LV2 target; a description that is already correct
is left as it is.

Usage: fix_lv2_description.py PATH/TO/dsp.ttl
"""
import re
import sys

NUMBER = r"-?[0-9]+(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?"


def format_number(value):
    if value == int(value):
        return str(int(value))
    return repr(value)


def fix_block(block):
    """Returns the block with its scale points in the parameter's range, and whether it changed."""
    if "a lv2:Parameter" not in block or "lv2:enumeration" not in block:
        return block, False

    minimum = re.search(r"lv2:minimum (" + NUMBER + ")", block)
    maximum = re.search(r"lv2:maximum (" + NUMBER + ")", block)
    values = re.findall(r"rdf:value (" + NUMBER + ") ;", block)
    if minimum is None or maximum is None or len(values) < 2:
        raise ValueError("unexpected enumeration parameter:\n" + block)

    low, high = float(minimum.group(1)), float(maximum.group(1))
    count = len(values)
    step = (high - low) / (count - 1)
    normalised = [i / (count - 1) for i in range(count)]
    in_range = [low + i * step for i in range(count)]
    written = [float(v) for v in values]

    def same(a, b):
        return all(abs(x - y) <= 1.0e-6 * max(1.0, abs(y)) for x, y in zip(a, b))

    if same(written, in_range):
        return block, False
    if not same(written, normalised):
        raise ValueError("scale points are neither normalised nor in range:\n" + block)

    index = iter(range(count))
    fixed = re.sub(r"rdf:value (" + NUMBER + ") ;",
                   lambda m: "rdf:value " + format_number(in_range[next(index)]) + " ;",
                   block)
    return fixed, True


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2

    path = sys.argv[1]
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        print(f"fix_lv2_description: cannot read {path}: {e}", file=sys.stderr)
        return 1

    blocks = text.split("\n\n")
    changed = 0
    try:
        for i, block in enumerate(blocks):
            blocks[i], did = fix_block(block)
            changed += did
    except ValueError as e:
        print(f"fix_lv2_description: {path}: {e}", file=sys.stderr)
        return 1

    fixed = "\n\n".join(blocks)
    fixed = re.sub(r"\n\t*foaf:(homepage|mbox) <> ;", "", fixed)

    if fixed != text:
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            f.write(fixed)
        import os
        os.replace(path + ".tmp", path)

    print(f"fix_lv2_description: {changed} choice parameters' scale points set to their values in {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
