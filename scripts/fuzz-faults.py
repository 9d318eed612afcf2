#!/usr/bin/env python3
"""Random faults around brevand-cli: stops at any moment, outputs' notes and files tampered
with between runs, pictures whose headers claim any size. Best run on the sanitizers' build:

    python3 scripts/fuzz-faults.py build-asan/bin/brevand-cli [ROUNDS] [SEED]

Each round checks that the program neither crashed nor reported a sanitizer error, that it
left nothing behind (no private folder, no converter's temporary file), that every JPEG it
says it wrote decodes, and that no file of the user's changed. It prints the counts.
"""

import hashlib
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

CONVERT = "/usr/bin/convert"
SANITIZER_WORDS = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehavior")


def png(path, width, height, claimed=None, rgb=(120, 80, 40)):
    """A PNG of one colour; claimed: the size its header says instead."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    row = b"\x00" + bytes(rgb) * width
    data = zlib.compress(row * height, 6)
    w, h = claimed or (width, height)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def digest(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def decodes(path):
    folder = tempfile.mkdtemp()
    try:
        link = os.path.join(folder, "probe.jpg")
        os.symlink(os.path.abspath(path), link)
        return subprocess.run(["/usr/bin/identify", "-format", "%m", link], text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout == "JPEG"
    finally:
        shutil.rmtree(folder)


class Round:
    def __init__(self, cli, rng):
        self.cli, self.rng = cli, rng
        self.folder = tempfile.mkdtemp(prefix="brevand-fuzz-")
        self.runtime = os.path.join(self.folder, "runtime")
        self.temporary = os.path.join(self.folder, "tmp")
        os.makedirs(self.runtime)
        os.makedirs(self.temporary)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, TMPDIR=self.temporary)
        self.problems = []

    def close(self):
        shutil.rmtree(self.folder, True)

    def photos(self, folder, count,
               kinds=("png", "png", "jpg", "gif", "bmp", "heic", "avif", "webp", "tif")):
        os.makedirs(folder, exist_ok=True)
        for i in range(count):
            kind = self.rng.choice(kinds)
            size = "%dx%d" % (self.rng.randint(8, 1600), self.rng.randint(8, 1200))
            name = os.path.join(folder, "p%02d.%s" % (i, kind))
            plain = os.path.join(folder, "plain." + kind)
            subprocess.run([CONVERT, "-size", size, "plasma:", plain], check=True)
            os.rename(plain, name)

    def run(self, *arguments, stop_after=None):
        started = subprocess.Popen([self.cli, "--json", *arguments], text=True,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        sent = None
        if stop_after is not None:
            time.sleep(stop_after)
            sent = self.rng.choice([signal.SIGINT, signal.SIGTERM, signal.SIGHUP])
            started.send_signal(sent)
        try:
            stdout, stderr = started.communicate(timeout=300)
        except subprocess.TimeoutExpired:
            started.kill()
            self.problems.append("hung: %s" % (arguments,))
            return []
        # A signal that comes before the program watches for it ends it as it would any
        # program, before it has made anything.
        ended_by_signal = sent is not None and started.returncode in (128 + sent, -sent)
        if started.returncode not in (0, 1) and not ended_by_signal:
            self.problems.append("exit %d: %s" % (started.returncode, stderr[-2000:]))
        if any(word in stderr for word in SANITIZER_WORDS):
            self.problems.append("sanitizer: " + stderr[-4000:])
        lines = []
        for line in stdout.splitlines():
            try:
                lines.append(json.loads(line))
            except ValueError:
                self.problems.append("not JSON: " + line)
        for line in lines:
            if line.get("type") == "image" and line["outcome"] == "converted":
                if not decodes(line["output"]):
                    self.problems.append("does not decode: " + line["output"])
        return lines

    def left_behind(self, *folders):
        for folder in (self.runtime, self.temporary, *folders):
            for root, names, files in os.walk(folder):
                for name in names + files:
                    if name.startswith(".brevand-") or name.startswith("magick-"):
                        self.problems.append("left: " + os.path.join(root, name))

    def stop(self):
        photos = os.path.join(self.folder, "photos")
        self.photos(photos, self.rng.randint(1, 8))
        out = os.path.join(self.folder, "out")
        options = self.rng.choice([[], ["--look", "very-close"], ["--quality", "90"],
                                   ["--max-size", "20"], ["--keep-details"]])
        self.run("--jobs", str(self.rng.randint(1, 8)), *options, photos, "-o", out,
                 stop_after=self.rng.uniform(0, 1.5))
        self.left_behind(out, photos)

    def note(self):
        folder = os.path.join(self.folder, "photos")
        # No JPEG sources: every JPEG in the folder is then an output.
        self.photos(folder, self.rng.randint(2, 6), ("png", "gif", "bmp", "webp", "tif"))
        self.run(folder, "-o", folder)
        # The user's photos from now on: whatever this round does to an output makes it one.
        users = {}
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not name.endswith(".jpg"):
                users[path] = digest(path)
                continue
            action = self.rng.choice(["keep", "append", "truncate", "note", "copy", "noise"])
            if action == "append":
                with open(path, "ab") as file:
                    file.write(b"\0" * self.rng.randint(1, 64))
            elif action == "truncate":
                with open(path, "r+b") as file:
                    file.truncate(self.rng.randint(0, os.path.getsize(path)))
            elif action == "note":
                os.setxattr(path, "user.brevand.source",
                            bytes(self.rng.randrange(256) for _ in range(self.rng.randint(0, 80))))
            elif action == "noise":
                try:
                    noted = os.getxattr(path, "user.brevand.source").split(b"\n", 1)
                except OSError:
                    self.problems.append("no note on an output: " + path)
                    continue
                numbers = noted[0].split(b" ")
                numbers[self.rng.randrange(len(numbers))] = str(self.rng.randint(0, 99)).encode()
                os.setxattr(path, "user.brevand.source", b" ".join(numbers) + b"\n" +
                            noted[-1])
            elif action == "copy":
                other = os.path.join(self.folder, "elsewhere")
                os.makedirs(other, exist_ok=True)
                subprocess.run(["cp", "-a", path, other], check=True)
                os.remove(path)
                subprocess.run(["cp", "-a", os.path.join(other, name), folder], check=True)
                # A new picture under the source's name: the copy is not its output.
                for source in os.listdir(folder):
                    if source != name and os.path.splitext(source)[0] == name[:-4]:
                        subprocess.run([CONVERT, "-size", "40x30", "xc:red",
                                        os.path.join(folder, "new.png")], check=True)
                        os.replace(os.path.join(folder, "new.png"), os.path.join(folder, source))
                        break
            if action != "keep":
                users[path] = digest(path)
        for path in list(users):
            users[path] = digest(path)
        self.run(*(["--overwrite"] if self.rng.random() < 0.7 else []), folder, "-o", folder)
        for path, before in users.items():
            if not os.path.exists(path) or digest(path) != before:
                self.problems.append("the user's file changed: " + path)
        self.left_behind(folder)

    def budget(self):
        photos = os.path.join(self.folder, "photos")
        os.makedirs(photos)
        for i in range(self.rng.randint(2, 6)):
            width, height = self.rng.randint(1, 400), self.rng.randint(1, 300)
            claimed = None
            if self.rng.random() < 0.5:
                claimed = (self.rng.choice([0, 1, width, 65535, 1 << 20, 0x7FFFFFFF]),
                           self.rng.choice([0, 1, height, 65535, 1 << 20, 0x7FFFFFFF]))
            png(os.path.join(photos, "h%02d.png" % i), width, height, claimed)
        lines = self.run("--jobs", str(self.rng.randint(1, 16)), photos,
                         "-o", os.path.join(self.folder, "out"))
        if not lines or lines[-1].get("type") != "summary":
            self.problems.append("no summary")
        self.left_behind(os.path.join(self.folder, "out"))


def main():
    cli = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rng = random.Random(seed)
    counts = {"stop": [0, 0], "note": [0, 0], "budget": [0, 0]}
    for number in range(rounds):
        kind = ["stop", "note", "budget"][number % 3]
        one = Round(cli, rng)
        try:
            getattr(one, kind)()
        finally:
            one.close()
        counts[kind][0] += 1
        if one.problems:
            counts[kind][1] += 1
            print("round %d (%s):" % (number, kind), *one.problems, sep="\n  ", flush=True)
    for kind, (run, failed) in counts.items():
        print("%s: %d rounds, %d with a problem" % (kind, run, failed))
    return 1 if any(failed for _, failed in counts.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
