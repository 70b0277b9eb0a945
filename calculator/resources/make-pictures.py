import struct, zlib, math, sys
def png(path, w, h, px):
    raw = b''.join(b'\x00' + bytes(px(x, y) for x in range(w) for _ in (0,)) if False else b'' for y in range(0))
    rows = []
    for y in range(h):
        r = bytearray(b'\x00')
        for x in range(w):
            r += bytes(px(x, y))
        rows.append(bytes(r))
    data = zlib.compress(b''.join(rows), 9)
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', data) + chunk(b'IEND', b'')
    open(path, 'wb').write(out)

W, H = 542, 390
def bg(x, y):
    if y < 24:  # title strip: deep teal fading to the right
        t = x / W
        return (int(140 + 50*t), int(190 + 35*t), int(198 + 30*t), 255)
    if y < 26:
        return (20, 70, 84, 255)
    t = (y - 26) / (H - 26)
    s = 0.04 * math.sin(x / 37.0) * math.cos(y / 29.0)
    base = (206 - 30*t + 40*s, 228 - 22*t + 40*s, 230 - 16*t + 40*s)
    if x < 2 or x >= W-2 or y >= H-2:
        return (20, 70, 84, 255)
    return tuple(max(0, min(255, int(c))) for c in base) + (255,)
png('background.png', W, H, bg)

S = 32
def icon(x, y):
    # a rounded square key face with a light display band and four key dots
    cx, cy = x - 15.5, y - 15.5
    r = 13
    dx, dy = max(abs(cx) - (r - 4), 0), max(abs(cy) - (r - 4), 0)
    if dx*dx + dy*dy > 16:
        return (0, 0, 0, 0)
    if 6 <= y <= 12 and 6 <= x <= 25:
        return (230, 242, 242, 255)
    for kx in (9, 16, 23):
        for ky in (18, 24):
            if (x-kx)**2 + (y-ky)**2 <= 5:
                return (250, 250, 250, 255)
    return (32, 110, 126, 255)
png('icon.png', S, S, icon)
