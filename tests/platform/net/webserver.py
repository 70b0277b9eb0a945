# A web server on loopback for the tests. Every path answers as MODE says: "page" serves FILE,
# "missing" 404, "empty" an empty 200, "huge" 50 MB, "silent" headers and then nothing.
# Prints "PORT n" when ready and runs until its standard input closes.
import sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

mode = sys.argv[1]
page = open(sys.argv[2], "rb").read() if len(sys.argv) > 2 else b""


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if mode == "missing":
            self.send_error(404)
            return
        if mode == "huge":
            size = 50 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"x" * 65536
            try:
                for _ in range(size // len(chunk)):
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        body = page if mode == "page" else b""
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        if mode == "silent":
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.flush()
            time.sleep(30)
            return
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
print("PORT", server.server_address[1], flush=True)
sys.stdin.read()
