#!/usr/bin/env python3
"""Builds the benchmark trees under a folder, with a fixed seed, so every run sees the same data.

    make_trees.py DEST KIND [--scale F]

KIND is one of:
  mixed     about 10,000 files of mixed sizes and kinds, some of them copies
  small     about 200,000 small files in nested folders, some of them copies
  large     about 200 files totalling about 4 GB, several large files copied
  samesize  2,000 files of one size whose contents differ only after the first 64 KiB
  million   about 1,000,000 small files (about 4 GB) in nested folders, some of them copies

--scale multiplies the number of files (mixed, small, samesize, million) or the bytes (large).
A tree that is already complete (marked by DEST/KIND.complete) is left as it is.
"""
import argparse
import os
import random
import shutil
import sys

SEED = 20240611
EXTENSIONS = [".txt", ".pdf", ".jpg", ".png", ".mp3", ".mp4", ".zip", ".cpp", ".json", ".docx", ".bin", ""]


class Pool:
    """Random bytes to cut file contents from: every file gets its own header and offset."""

    def __init__(self, rng, size=8 << 20):
        self.data = rng.randbytes(size)

    def write(self, path, size, variant):
        header = variant.to_bytes(16, "little")
        with open(path, "wb") as out:
            out.write(header[:size])
            written = min(size, len(header))
            offset = (variant * 7919) % len(self.data)
            while written < size:
                piece = self.data[offset:offset + (size - written)]
                out.write(piece)
                written += len(piece)
                offset = 0


def folder_for(root, index, fanout, depth):
    parts = []
    for _ in range(depth):
        parts.append("d%02d" % (index % fanout))
        index //= fanout
    return os.path.join(root, *parts)


def build_mixed(root, rng, pool, scale):
    count = int(10_000 * scale)
    originals = []
    for i in range(count):
        folder = folder_for(root, rng.randrange(1000), 10, 3)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "file%05d%s" % (i, rng.choice(EXTENSIONS)))
        if originals and rng.random() < 0.1:
            shutil.copyfile(rng.choice(originals), path)
            continue
        size = int(10 ** rng.uniform(1, 5.5))
        pool.write(path, size, i)
        originals.append(path)


def build_small(root, rng, pool, scale):
    count = int(200_000 * scale)
    for i in range(count):
        folder = folder_for(root, i // 100, 10, 3)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "f%06d%s" % (i, rng.choice(EXTENSIONS)))
        # About one file in twenty is a copy of an earlier one (same variant, same size).
        variant = rng.randrange(i) if i and rng.random() < 0.05 else i
        size = 1 + (variant * 2654435761) % 4096
        pool.write(path, size, variant)


def build_million(root, rng, pool, scale):
    count = int(1_000_000 * scale)
    for i in range(count):
        folder = folder_for(root, i // 100, 10, 4)
        if i % 100 == 0:
            os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "m%07d%s" % (i, rng.choice(EXTENSIONS)))
        # About one file in twenty is a copy of an earlier one (same variant, same size).
        variant = rng.randrange(i) if i and rng.random() < 0.05 else i
        size = 1 + (variant * 2654435761) % 8192
        pool.write(path, size, variant)


def build_large(root, rng, pool, scale):
    budget = int(4 * (1 << 30) * scale)
    os.makedirs(root, exist_ok=True)
    written = 0
    # Six large files, each stored twice.
    for i in range(6):
        size = int(rng.uniform(180, 260) * (1 << 20) * scale)
        first = os.path.join(root, "large%02d.iso" % i)
        pool.write(first, size, 1_000_000 + i)
        shutil.copyfile(first, os.path.join(root, "copy_of_large%02d.iso" % i))
        written += 2 * size
    index = 0
    while written < budget and index < 190:
        size = int(rng.uniform(2, 26) * (1 << 20) * scale)
        # Every fifth file shares its size with the one before, with other content.
        if index % 5 == 4:
            size = last_size
        pool.write(os.path.join(root, "media%03d.mkv" % index), size, 2_000_000 + index)
        written += size
        last_size = size
        index += 1


def build_samesize(root, rng, pool, scale):
    count = int(2_000 * scale)
    size = 192 << 10
    prefix = pool.data[:64 << 10]
    os.makedirs(root, exist_ok=True)
    for i in range(count):
        variant = i - 1 if i % 100 == 1 else i  # twenty real copies among them
        tail_offset = (variant * 104729) % (len(pool.data) - size)
        with open(os.path.join(root, "same%04d.dat" % i), "wb") as out:
            out.write(prefix)
            out.write(variant.to_bytes(8, "little"))
            out.write(pool.data[tail_offset:tail_offset + size - len(prefix) - 8])


BUILDERS = {"mixed": build_mixed, "small": build_small, "large": build_large, "samesize": build_samesize,
            "million": build_million}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dest")
    parser.add_argument("kind", choices=sorted(BUILDERS))
    parser.add_argument("--scale", type=float, default=1.0)
    args = parser.parse_args()
    root = os.path.join(args.dest, args.kind)
    marker = root + ".complete"
    if os.path.exists(marker):
        return 0
    shutil.rmtree(root, ignore_errors=True)
    rng = random.Random(SEED)
    BUILDERS[args.kind](root, rng, Pool(rng), args.scale)
    with open(marker, "w") as out:
        out.write("scale %s\n" % args.scale)
    return 0


if __name__ == "__main__":
    sys.exit(main())
