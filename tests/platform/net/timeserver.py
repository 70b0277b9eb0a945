# A time server on loopback for the tests: "good" answers each SNTP query with the time
# OFFSET seconds ahead of the local clock (after DELAY seconds), "silent" never answers, "garbage" answers with bytes
# that are no SNTP answer. Prints "PORT n" when ready and runs until its standard input closes.
import socket, struct, sys, threading, time

mode = sys.argv[1]
offset = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
delay = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0
NTP_FROM_UNIX = 2208988800


def ntp(t):
    seconds = int(t) + NTP_FROM_UNIX
    return struct.pack("!II", seconds & 0xFFFFFFFF, int((t % 1) * 2**32))


sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", 0))


def serve():
    while True:
        data, peer = sock.recvfrom(512)
        if mode == "silent":
            continue
        if mode == "garbage":
            sock.sendto(b"\x00" * 48, peer)
            continue
        time.sleep(delay)
        now = time.time() + offset
        answer = bytes([0x24, 1, 0, 0xEC]) + b"\0" * 8 + b"NTSC" + ntp(now) + data[40:48] + ntp(now) + ntp(now)
        sock.sendto(answer, peer)


threading.Thread(target=serve, daemon=True).start()
print("PORT", sock.getsockname()[1], flush=True)
sys.stdin.read()
