"""Builds the Debian package, installs it with apt-get, starts the installed program
from its launcher under Xvfb and converts one image with it."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from xsession import XSession

BUILD = None
SKIP = 77


def installed_version(name="brevand"):
    result = subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", name],
                            text=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return result.stdout if result.returncode == 0 and "install ok installed" in result.stdout else None


def lintian_complaints(package):
    """Debian's checker's errors and warnings, and its whole report."""
    report = subprocess.run(["lintian", "--tag-display-limit", "0", package], text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout
    return [line for line in report.splitlines() if line[:2] in ("E:", "W:")], report


class Package(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brevand-package-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_installed_package_converts_an_image(self):
        subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                        "-B", self.folder], check=True, stdout=subprocess.DEVNULL)
        package = glob.glob(os.path.join(self.folder, "brevand_*.deb"))[0]
        cli_package = glob.glob(os.path.join(self.folder, "brevand-cli_*.deb"))[0]
        info = subprocess.run(["dpkg-deb", "-f", package, "Depends", "Version"], text=True,
                              stdout=subprocess.PIPE, check=True).stdout
        self.assertIn("brevand-cli (= 1.0.0.0)", info)
        self.assertIn("libqt6widgets6", info)
        self.assertIn("Version: 1.0.0.0", info)
        cli_info = subprocess.run(["dpkg-deb", "-f", cli_package, "Depends"], text=True,
                                  stdout=subprocess.PIPE, check=True).stdout
        self.assertIn("imagemagick", cli_info)
        self.assertIn("libjpeg-turbo-progs", cli_info)
        for library in ("libpng16-16", "libwebp7", "libwebpmux3", "libavif15", "libaom3"):
            self.assertIn(library, cli_info)
        self.assertNotIn("qt", cli_info.lower())

        environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        # Nothing of the machine's own was installed (the test is skipped then): all that
        # it installs goes again.
        for name in ("brevand", "brevand-cli"):
            self.addCleanup(subprocess.run, ["apt-get", "remove", "-y", name],
                            env=environment, stdout=subprocess.DEVNULL)
        # The command line alone, as on a server: it works, and links nothing of Qt.
        subprocess.run(["apt-get", "remove", "-y", "brevand", "brevand-cli"], env=environment,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", cli_package],
                       check=True, env=environment, stdout=subprocess.DEVNULL)
        linked = subprocess.run(["ldd", "/usr/lib/brevand/brevand-cli"], text=True,
                                stdout=subprocess.PIPE, check=True).stdout
        self.assertNotIn("libQt", linked)
        self.assertFalse(os.path.exists("/usr/lib/brevand/brevand"))
        alone = os.path.join(self.folder, "alone")
        subprocess.run(["/usr/bin/convert", "-size", "30x20", "xc:red",
                        os.path.join(self.folder, "alone.png")], check=True)
        subprocess.run(["brevand-cli", os.path.join(self.folder, "alone.png"), "-o", alone],
                       check=True)
        self.assertTrue(os.path.exists(os.path.join(alone, "alone.jpg")))
        for name in ("png", "webp", "avif"):
            subprocess.run(["brevand-cli", "--format", name, os.path.join(self.folder, "alone.png"),
                            "-o", alone + "-" + name], check=True)
            self.assertTrue(os.path.exists(os.path.join(alone + "-" + name, "alone." + name)))
        complaints, report = lintian_complaints(cli_package)
        self.assertEqual(complaints, [], report)

        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", package],
                       check=True, env=environment, stdout=subprocess.DEVNULL)

        self.assertEqual(os.path.realpath("/usr/bin/brevand"), "/usr/lib/brevand/brevand")
        self.assertTrue(os.path.exists("/usr/lib/brevand/library/policy.xml"))
        self.assertEqual(os.readlink("/usr/lib/brevand/library/convert"), "../../../bin/convert")
        self.assertEqual(os.path.realpath("/usr/lib/brevand/library/convert"),
                         os.path.realpath("/usr/bin/convert"))
        self.assertTrue(os.path.exists("/usr/share/icons/hicolor/48x48/apps/brevand.png"))
        with open("/usr/share/applications/brevand.desktop") as entry:
            text = entry.read()
        self.assertIn("Categories=Graphics;", text)
        self.assertIn("Icon=brevand", text)
        self.assertIn("Exec=brevand %f\n", text)
        self.assertIn("MimeType=image/png;image/jpeg;image/gif;image/bmp;image/heic;image/heif;"
                      "image/avif;image/webp;image/tiff;\n", text)
        self.assertIn("Comment[de]=Bilddateien verkleinern\n", text)
        subprocess.run(["desktop-file-validate", "/usr/share/applications/brevand.desktop"],
                       check=True)
        subprocess.run(["appstreamcli", "validate", "--no-net",
                        "/usr/share/metainfo/com.tamarellabs.Brevand.metainfo.xml"], check=True)
        self.assertTrue(os.path.exists("/usr/share/man/man1/brevand.1.gz"))
        self.assertTrue(os.path.exists("/usr/share/man/man1/brevand-cli.1.gz"))
        self.assertEqual(os.path.realpath("/usr/bin/brevand-cli"), "/usr/lib/brevand/brevand-cli")

        # Debian's checker finds nothing to complain of.
        complaints, report = lintian_complaints(package)
        self.assertEqual(complaints, [], report)

        x = XSession()
        self.addCleanup(x.close)
        # "Open with" from a file manager: a path, or a file:// address.
        for index, how in enumerate(("path", "address")):
            opened = os.path.join(self.folder, "opened %d #1.png" % index)
            subprocess.run(["/usr/bin/convert", "-size", "%dx30" % (40 + index), "plasma:", opened],
                           check=True)
            argument = opened if how == "path" else "file://" + urllib.parse.quote(opened)
            program = x.start("brevand", argument)
            self.addCleanup(program.kill)
            window = x.find_window(r"^Brevand v1\.0 ")
            x.activate(window)
            output = os.path.join(self.folder, "from the %s.jpg" % how)
            # The source field is filled: straight on to the output field.
            x.optimize(None, output)
            notice = x.find_window("^Brevand$")
            x.wait_for(lambda: os.path.exists(output), "the output of the " + how)
            x.activate(notice)
            x.key("Return")
            x.window_gone(notice)
            x.request_close(window)
            self.assertEqual(program.wait(15), 0)

        # The installed program speaks the desktop's language, Qt's own buttons included
        # where the package it recommends is there.
        recommends = subprocess.run(["dpkg-deb", "-f", package, "Recommends"], text=True,
                                    stdout=subprocess.PIPE, check=True).stdout
        self.assertEqual(recommends.strip(), "qt6-translations-l10n")
        x.env["LC_ALL"] = "de_DE.UTF-8"
        program = x.start("brevand")
        self.addCleanup(program.kill)
        window = x.find_window(r"^Brevand v1\.0 ")
        x.activate(window)
        x.key("Tab", "Tab", "Tab", "Tab", "Tab", "space")
        filters = x.find_window("^Filter$")
        x.activate(filters)
        x.key("Escape")
        x.window_gone(filters)
        x.request_close(window)
        self.assertEqual(program.wait(15), 0)
        x.env["LC_ALL"] = "C.UTF-8"

        source = os.path.join(self.folder, "photo.png")
        output = os.path.join(self.folder, "photo small.jpg")
        subprocess.run(["/usr/bin/convert", "-size", "64x48", "plasma:", source], check=True)
        program = x.start("brevand")
        self.addCleanup(program.kill)
        window = x.find_window(r"^Brevand v1\.0 ")
        x.activate(window)
        x.optimize(source, output)
        notice = x.find_window("^Brevand$")
        x.wait_for(lambda: os.path.exists(output), "the output")
        x.activate(notice)
        x.key("Return")
        x.request_close(window)
        self.assertEqual(program.wait(15), 0)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        print("installing a package needs root and apt-get; skipped")
        sys.exit(SKIP)
    # A machine's own Brevand is never removed or replaced by a test.
    already = [name for name in ("brevand", "brevand-cli") if installed_version(name)]
    if already:
        print("%s already installed on this machine; skipped" % " and ".join(already))
        sys.exit(SKIP)
    unittest.main(verbosity=2)
