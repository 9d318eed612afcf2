"""Makes docs/compare.png: the compare view on a photo, its differences shown, in an X
server of its own. Run by scripts/screenshot-compare.sh after a build."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "desktop"))
from xsession import XSession  # noqa: E402

program, photo, picture = (os.path.abspath(argument) for argument in sys.argv[1:4])
folder = tempfile.mkdtemp(prefix="brevand-shot-")
x = XSession()
try:
    brevand = x.start(program)
    window = x.find_window(r"^Brevand v1\.0 ")
    x.activate(window)
    x.optimize(photo, os.path.join(folder, "photo.jpg"))
    x.close_notice(seconds=60)
    # From the keyboard, as a user would: "Compare...", then "Show differences".
    x.activate(window)
    x.key("space")
    compare = x.find_window(r"^Compare$")
    x.activate(compare)
    x.key("alt+f")
    # The differences follow the pictures within a few seconds.
    time.sleep(5)
    x.run("/usr/bin/import", "-window", compare, picture)
    x.key("Escape")
    x.request_close(window)
    brevand.wait(15)
finally:
    x.close()
    shutil.rmtree(folder, ignore_errors=True)
