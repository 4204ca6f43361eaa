# Plays a person's session on the X display through the XTEST extension on a picture already
# open: fit it into the window (Ctrl+0), outline the page, pull its corners onto the page's, and
# photograph the screen while the last corner is still being pulled (the loupe shows it).
#   python3 screenshot-session.py PICTURE-WIDTH PICTURE-HEIGHT X1,Y1,...,X4,Y4 AREA-LEFT AREA-TOP OUT.png
import ctypes, subprocess, sys, time
X = ctypes.cdll.LoadLibrary("libX11.so.6")
T = ctypes.cdll.LoadLibrary("libXtst.so.6")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XFlush.argtypes = [ctypes.c_void_p]
X.XStringToKeysym.restype = ctypes.c_ulong
X.XStringToKeysym.argtypes = [ctypes.c_char_p]
X.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
T.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
T.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
T.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
d = X.XOpenDisplay(None)
if not d: sys.exit("no display")

def pause(s=0.08): time.sleep(s)
def move(x, y):
    T.XTestFakeMotionEvent(d, -1, int(round(x)), int(round(y)), 0); X.XFlush(d); pause(0.03)
def button(down):
    T.XTestFakeButtonEvent(d, 1, 1 if down else 0, 0); X.XFlush(d); pause()
def drag(a, b, steps=12, hold=False):
    move(*a); button(True)
    for k in range(1, steps + 1):
        move(a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps)
    if not hold: button(False)
def keycode(name):
    return X.XKeysymToKeycode(d, X.XStringToKeysym(name.encode()))
def ctrl_key(name):
    code, ctrl = keycode(name), keycode("Control_L")
    T.XTestFakeKeyEvent(d, ctrl, 1, 0); T.XTestFakeKeyEvent(d, code, 1, 0)
    T.XTestFakeKeyEvent(d, code, 0, 0); T.XTestFakeKeyEvent(d, ctrl, 0, 0)
    X.XFlush(d); pause(0.5)

def screen_rows(y0, y1):
    """The screen's rows y0..y1-1 as bytes of RGB, and the screen's width."""
    ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                         capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 4:  # P6, width, height, maximum
        while ppm[at:at + 1].isspace(): at += 1
        start = at
        while not ppm[at:at + 1].isspace(): at += 1
        fields.append(ppm[start:at])
    width = int(fields[1])
    at += 1
    return [ppm[at + 3 * width * y: at + 3 * width * (y + 1)] for y in range(y0, y1)], width

width, height = int(sys.argv[1]), int(sys.argv[2])
c = [float(v) for v in sys.argv[3].split(",")]
ox, oy, out = int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
page = [(c[2 * k], c[2 * k + 1]) for k in range(4)]

def click(x, y):
    move(x, y); button(True); button(False)

click(1150, 40)  # on the window's empty top right: without a window manager this gives it the keys
move(ox + 300, oy + 300)
ctrl_key("0")  # fit the picture into the window
# The fitted picture sits in the middle of the area, leaving the area's background colour to its
# left and right: its width on the screen gives the zoom, its first column and row its place.
rows, screen_width = screen_rows(0, oy + 800)
rows = [r for r in rows if len(r) == 3 * screen_width]
pixel = lambda x, y: rows[y][3 * x: 3 * x + 3]
background = pixel(screen_width - 30, oy + 20)
left = next(x for x in range(ox, screen_width) if pixel(x, oy + 20) != background)
shown = next(x for x in range(left, screen_width) if pixel(x, oy + 20) == background) - left
zoom = shown / width
middle = left + shown // 2
top = next(y for y in range(oy, len(rows)) if pixel(middle, y) != background)
at = lambda p: (left + p[0] * zoom, top + p[1] * zoom)
tl, tr, br, bl = (at(p) for p in page)

left, right = min(tl[0], bl[0]) - 40, max(tr[0], br[0]) + 40
top, bottom = min(tl[1], tr[1]) - 40, max(bl[1], br[1]) + 40
drag((left, top), (right, bottom))          # an outline around the page
drag((left, top), tl)                       # corner 1 onto the page
drag((right, top), tr)                      # corner 2
drag((right, bottom), br)                   # corner 3
drag((left, bottom), (bl[0] - 1, bl[1] + 1), hold=True)  # corner 4 nearly there, still held
pause(0.8)
subprocess.run(["import", "-window", "root", out], check=True)
move(*bl); button(False)
