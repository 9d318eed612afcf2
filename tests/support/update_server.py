"""A stand-in for the maker's update server, on 127.0.0.1 only.

Prints its port on the first line, then serves every request the same way until it
is stopped (or after ten minutes). Each request is logged to --log as one line:
"PATH<TAB>User-Agent<TAB>Cache-Control<TAB>Pragma".
"""

import argparse
import codecs
import http.server
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--log", required=True)
parser.add_argument("--status", type=int, default=200)
parser.add_argument("--body", default="")
parser.add_argument("--location", default=None)
parser.add_argument("--delay", type=float, default=0)
parser.add_argument("--pieces", type=int, default=1)
parser.add_argument("--forever", action="store_true", help="keep sending after the body")
parser.add_argument("--trickle", action="store_true", help="send what follows one byte at a time")
options = parser.parse_args()
body = codecs.decode(options.body, "unicode_escape").encode("latin-1")
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with log_lock, open(options.log, "a") as log:
            log.write("\t".join([self.path, self.headers.get("User-Agent", ""),
                                 self.headers.get("Cache-Control", ""),
                                 self.headers.get("Pragma", "")]) + "\n")
        time.sleep(options.delay)
        try:
            self.send_response(options.status)
            if options.location:
                self.send_header("Location", options.location)
            self.send_header("Content-Type", "text/plain")
            self.end_headers()
            self.wfile.flush()
            size = max(1, -(-len(body) // options.pieces))
            for start in range(0, len(body), size):
                self.wfile.write(body[start:start + size])
                self.wfile.flush()
                if options.pieces > 1:
                    time.sleep(0.05)
            until = time.monotonic() + 60
            while (options.forever or options.trickle) and time.monotonic() < until:
                self.wfile.write(b"x" if options.trickle else b"x" * 4096)
                self.wfile.flush()
                if options.trickle:
                    time.sleep(0.2)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *arguments):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
threading.Timer(600, server.shutdown).start()
server.serve_forever()
