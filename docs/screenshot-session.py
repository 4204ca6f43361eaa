# Plays a person's session on the X display through the XTEST extension: open the picture,
# outline the page, pull two corners onto it, press Correct.
#   python3 screenshot-session.py PICTURE-FILE AREA-LEFT AREA-TOP
import ctypes, sys, time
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
    T.XTestFakeMotionEvent(d, -1, int(x), int(y), 0); X.XFlush(d); pause(0.03)
def button(down):
    T.XTestFakeButtonEvent(d, 1, 1 if down else 0, 0); X.XFlush(d); pause()
def click(x, y):
    move(x, y); button(True); button(False)
def drag(a, b, steps=12):
    move(*a); button(True)
    for k in range(1, steps + 1):
        move(a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps)
    button(False)
def keycode(name):
    return X.XKeysymToKeycode(d, X.XStringToKeysym(name.encode()))
def key(name, shift=False):
    code, shift_code = keycode(name), keycode("Shift_L")
    if shift: T.XTestFakeKeyEvent(d, shift_code, 1, 0)
    T.XTestFakeKeyEvent(d, code, 1, 0); T.XTestFakeKeyEvent(d, code, 0, 0)
    if shift: T.XTestFakeKeyEvent(d, shift_code, 0, 0)
    X.XFlush(d); pause(0.02)
def type_text(text):
    names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore"}
    for ch in text: key(names.get(ch, ch.lower()), shift=ch.isupper() or ch == "_")

picture_file, ox, oy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
at = lambda x, y: (ox + x, oy + y)
click(69, 39)                     # 打开
pause(1.5)
type_text(picture_file); key("Return")
pause(1.5)
drag(at(280, 70), at(840, 560))   # outline from corner to corner
drag(at(840, 70), at(920, 150))   # corner 2 onto the page
drag(at(280, 560), at(150, 470))  # corner 4 onto the page
move(*at(600, 600)); pause(0.5)
click(183, 39)                    # 矫正
pause(1.5)
move(1200, 700)
