# A mail server on loopback for the tests: STARTTLS and AUTH required ("secure"), TLS from the
# first byte and AUTH required ("implicit"), no STARTTLS offered ("plain"), a greeting and then
# silence ("silent"), a greeting and then the connection closed at the first command
# ("hang-up"), or "secure" up to the message's final "." and then silence, QUIT included
# ("mute-at-end"), or "secure" with silence after QUIT ("mute-at-quit"). Prints "PORT n" when
# ready and runs until its standard input closes.
# Accepted messages land in OUTDIR as N.eml + N.rcpt.
import asyncio, logging, os, socket, ssl, sys, threading, warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

mode, cert, key, outdir = sys.argv[1:5]
# The failures the tests provoke would fill the log with tracebacks.
logging.disable(logging.CRITICAL)
warnings.filterwarnings("ignore")
LOGIN, PASSWORD = b"reporter", b"pa55 word"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def authenticate(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login == LOGIN and auth_data.password == PASSWORD:
        return AuthResult(success=True)
    # handled=False: the server answers 535 itself (else the client waits for a reply)
    return AuthResult(success=False, handled=False)


class Handler:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            return "550 5.1.1 No such mailbox here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        if mode == "mute-at-quit":
            await asyncio.sleep(3600)
        return "221 Bye"

    async def handle_DATA(self, server, session, envelope):
        if mode == "mute-at-end":
            # The session reads no further command while this waits.
            await asyncio.sleep(3600)
        Handler.count += 1
        base = os.path.join(outdir, str(Handler.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".rcpt", "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        return "250 Message accepted"


def run_greeting_only(hang_up):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(8)
    held = []

    def accept():
        while True:
            c, _ = srv.accept()
            c.sendall(b"220 loopback ESMTP\r\n")
            if hang_up:
                c.recv(1024)
                c.close()
            else:
                held.append(c)

    threading.Thread(target=accept, daemon=True).start()
    return srv.getsockname()[1]


if mode in ("silent", "hang-up"):
    port = run_greeting_only(mode == "hang-up")
else:
    port = free_port()
    kwargs = dict(authenticator=authenticate, auth_required=True)
    if mode in ("secure", "mute-at-end", "mute-at-quit"):
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(cert, key)
        kwargs.update(tls_context=ctx, require_starttls=True, auth_require_tls=True)
    else:
        kwargs.update(auth_require_tls=False)
    implicit = None
    if mode == "implicit":
        implicit = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        implicit.load_cert_chain(cert, key)
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, ssl_context=implicit, **kwargs)
    controller.start()

print("PORT", port, flush=True)
sys.stdin.read()
