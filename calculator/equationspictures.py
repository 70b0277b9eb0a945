# Draws the backgrounds of the equations-and-statistics window and the calculus window in the
# calculator's own look: a teal title strip over a soft wave, each at its window's client size.
# Run here; the calculus background is then turned into JPEG with ImageMagick:
#   python3 equationspictures.py && convert calculusbackground.png -quality 90 calculusbackground.jpg
import math, struct, zlib

def png(path, w, h, px):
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
    out = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
           + chunk(b'IDAT', data) + chunk(b'IEND', b''))
    open(path, 'wb').write(out)

def background(W, H):
    def px(x, y):
        if x < 2 or x >= W - 2 or y >= H - 2:
            return (20, 70, 84, 255)
        if y < 23:
            t = x / W
            return (int(140 + 50 * t), int(190 + 35 * t), int(198 + 30 * t), 255)
        if y < 25:
            return (20, 70, 84, 255)
        t = (y - 25) / (H - 25)
        s = 0.04 * math.sin(x / 37.0) * math.cos(y / 29.0)
        base = (206 - 30 * t + 40 * s, 228 - 22 * t + 40 * s, 230 - 16 * t + 40 * s)
        return tuple(max(0, min(255, int(c))) for c in base) + (255,)
    return px

png('equationsbackground.png', 567, 344, background(567, 344))
png('calculusbackground.png', 552, 325, background(552, 325))
