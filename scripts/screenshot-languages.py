"""Makes docs/main-de.png and docs/filters-de.png: the main window after a run and the
Filters dialog, in German, in an X server of its own. Run by
scripts/screenshot-languages.sh after a build."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "desktop"))
from xsession import XSession  # noqa: E402

program, photo, main_picture, filters_picture = (os.path.abspath(argument)
                                                 for argument in sys.argv[1:5])
folder = tempfile.mkdtemp(prefix="brevand-shot-")
x = XSession()
x.env["LC_ALL"] = "de_DE.UTF-8"
try:
    brevand = x.start(program)
    window = x.find_window(r"^Brevand v1\.0 ")
    x.activate(window)
    # "Filter", reached by Tab from the source field.
    x.key("Tab", "Tab", "Tab", "Tab", "Tab", "space")
    filters = x.find_window(r"^Filter$")
    x.activate(filters)
    x.run("/usr/bin/import", "-window", filters, filters_picture)
    x.key("Escape")
    x.window_gone(filters)
    x.request_close(window)
    brevand.wait(15)

    brevand = x.start(program)
    window = x.find_window(r"^Brevand v1\.0 ")
    x.activate(window)
    x.optimize(photo, os.path.join(folder, "Foto.jpg"))
    x.close_notice(seconds=60)
    x.activate(window)
    x.run("/usr/bin/import", "-window", window, main_picture)
    x.request_close(window)
    brevand.wait(15)
finally:
    x.close()
    shutil.rmtree(folder, ignore_errors=True)
