"""A small SWF writer with no dependencies beyond the standard library.

Written from the published SWF file format. It covers what the reader's movies need: the
header, file attributes, background colour, shapes with solid fills and straight or curved
edges, placing, moving and removing characters, frame labels, frames, ActionScript 1/2 code
(DoAction) assembled from symbolic instructions, and buttons with actions on release.

Units: coordinates given to this module are pixels (floats allowed); the file stores twips
(1/20 pixel). Colours are (r, g, b) or (r, g, b, a) tuples.
"""

import math
import struct
import zlib

TWIPS = 20

# Tag codes.
END = 0
SHOW_FRAME = 1
DEFINE_SHAPE = 2
SET_BACKGROUND_COLOR = 9
DO_ACTION = 12
DEFINE_SHAPE2 = 22
PLACE_OBJECT2 = 26
REMOVE_OBJECT2 = 28
DEFINE_SHAPE3 = 32
DEFINE_BUTTON2 = 34
FRAME_LABEL = 43
FILE_ATTRIBUTES = 69


def twips(value):
    return int(round(value * TWIPS))


# ------------------------------------------------------------------ bits

class BitWriter:
    """Bit fields are written most significant bit first and padded to a byte."""

    def __init__(self):
        self.data = bytearray()
        self.acc = 0
        self.count = 0

    def ub(self, nbits, value):
        if value < 0 or value >= (1 << nbits) and nbits < 64:
            raise ValueError('%d does not fit in %d unsigned bits' % (value, nbits))
        for i in range(nbits - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.data.append(self.acc)
                self.acc = 0
                self.count = 0

    def sb(self, nbits, value):
        if nbits == 0:
            if value != 0:
                raise ValueError('%d does not fit in 0 bits' % value)
            return
        if not -(1 << (nbits - 1)) <= value < (1 << (nbits - 1)):
            raise ValueError('%d does not fit in %d signed bits' % (value, nbits))
        self.ub(nbits, value & ((1 << nbits) - 1))

    def signed_pair(self, a, b, fit=True):
        """Two signed values after their common 5-bit width (0 when both are 0 and fit)."""
        n = signed_bits(a, b) if (a or b or not fit) else 0
        self.ub(5, n)
        self.sb(n, a)
        self.sb(n, b)

    def align(self):
        if self.count:
            self.ub(8 - self.count, 0)

    def bytes(self):
        self.align()
        return bytes(self.data)


def signed_bits(*values):
    """The fewest bits a signed field needs to hold every value (at least 1)."""
    n = 1
    for v in values:
        while not -(1 << (n - 1)) <= v < (1 << (n - 1)):
            n += 1
    return n


def rect(xmin, xmax, ymin, ymax):
    """A RECT from twips."""
    n = signed_bits(xmin, xmax, ymin, ymax)
    w = BitWriter()
    w.ub(5, n)
    for v in (xmin, xmax, ymin, ymax):
        w.sb(n, v)
    return w.bytes()


def _fixed16(value):
    return int(round(value * 65536))


def matrix(tx=0.0, ty=0.0, scale=None, rotate=None):
    """A MATRIX: translation in pixels, scale (sx, sy) and rotate/skew (r0, r1) as floats."""
    w = BitWriter()
    for pair in (scale, rotate):
        w.ub(1, pair is not None)
        if pair is not None:
            w.signed_pair(_fixed16(pair[0]), _fixed16(pair[1]), fit=False)
    w.signed_pair(twips(tx), twips(ty))
    return w.bytes()


def cxform_alpha(mult=None, add=None):
    """A CXFORMWITHALPHA: mult (r, g, b, a) as floats (1.0 keeps a channel), add as ints."""
    w = BitWriter()
    mult_terms = [int(round(m * 256)) for m in mult] if mult is not None else []
    add_terms = list(add) if add is not None else []
    n = signed_bits(*(mult_terms + add_terms))
    w.ub(1, 1 if add is not None else 0)
    w.ub(1, 1 if mult is not None else 0)
    w.ub(4, n)
    for v in mult_terms + add_terms:
        w.sb(n, v)
    return w.bytes()


def string(text, encoding='utf-8'):
    return text.encode(encoding) + b'\0'


def tag(code, body=b''):
    """A tag with its short or long header."""
    if len(body) < 0x3F:
        return struct.pack('<H', (code << 6) | len(body)) + body
    return struct.pack('<HI', (code << 6) | 0x3F, len(body)) + body


def _rgb(colour, alpha):
    if alpha:
        return bytes(colour if len(colour) == 4 else tuple(colour) + (255,))
    return bytes(colour[:3])


# ------------------------------------------------------------------ shapes

class Shape:
    """A shape drawn with a pen: pick styles, move, draw lines and quadratic curves.

    Coordinates are pixels in the shape's own space; bounds are worked out from the points
    (widened by half the widest line)."""

    def __init__(self):
        self.fills = []    # colours
        self.lines = []    # (width in pixels, colour)
        self.records = []  # ('style', fill0, fill1, line, move_to) | ('line', dx, dy) | ('curve', ...)
        self.pos = (0, 0)  # the pen in twips
        self.points = []

    def fill(self, colour):
        """Adds a solid fill style; its index (1-based) for use()."""
        self.fills.append(colour)
        return len(self.fills)

    def line(self, width, colour):
        """Adds a line style; its index (1-based) for use()."""
        self.lines.append((width, colour))
        return len(self.lines)

    def use(self, fill=None, line=None, fill0=None):
        """Changes styles for the next edges: 0 switches a style off, None leaves it."""
        self.records.append(['style', fill0, fill, line, None])
        return self

    def move(self, x, y):
        p = (twips(x), twips(y))
        if self.records and self.records[-1][0] == 'style' and self.records[-1][4] is None:
            self.records[-1][4] = p
        else:
            self.records.append(['style', None, None, None, p])
        self.pos = p
        self.points.append(p)
        return self

    def line_to(self, x, y):
        p = (twips(x), twips(y))
        self.records.append(('line', p[0] - self.pos[0], p[1] - self.pos[1]))
        self.pos = p
        self.points.append(p)
        return self

    def curve_to(self, cx, cy, x, y):
        c = (twips(cx), twips(cy))
        p = (twips(x), twips(y))
        self.records.append(('curve', c[0] - self.pos[0], c[1] - self.pos[1],
                             p[0] - c[0], p[1] - c[1]))
        self.pos = p
        self.points.extend((c, p))
        return self

    def polygon(self, points):
        self.move(*points[0])
        for p in points[1:]:
            self.line_to(*p)
        return self.line_to(*points[0])

    def rectangle(self, x, y, w, h):
        return self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])

    def circle(self, cx, cy, r):
        """A circle of eight quadratic arcs."""
        k = r / math.cos(math.pi / 8)
        self.move(cx + r, cy)
        for i in range(8):
            a1 = math.pi / 4 * (i + 0.5)
            a2 = math.pi / 4 * (i + 1)
            self.curve_to(cx + k * math.cos(a1), cy + k * math.sin(a1),
                          cx + r * math.cos(a2), cy + r * math.sin(a2))
        return self

    def bounds(self):
        """(xmin, xmax, ymin, ymax) in twips."""
        if not self.points:
            return (0, 0, 0, 0)
        pad = max((twips(w) for w, _ in self.lines), default=0) // 2
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return (min(xs) - pad, max(xs) + pad, min(ys) - pad, max(ys) + pad)

    def _styles(self, version):
        alpha = version >= 3
        out = bytearray()
        for items, write in ((self.fills, lambda c: b'\x00' + _rgb(c, alpha)),
                             (self.lines, lambda l: struct.pack('<H', twips(l[0])) + _rgb(l[1], alpha))):
            if len(items) < 0xFF:
                out.append(len(items))
            else:
                out += b'\xff' + struct.pack('<H', len(items))
            for item in items:
                out += write(item)
        return bytes(out)

    def records_bytes(self):
        fill_bits = len(self.fills).bit_length()
        line_bits = len(self.lines).bit_length()
        w = BitWriter()
        w.ub(4, fill_bits)
        w.ub(4, line_bits)
        for r in self.records:
            if r[0] == 'style':
                _, fill0, fill1, line, move = r
                w.ub(1, 0)  # not an edge
                w.ub(1, 0)  # no new styles
                w.ub(1, line is not None)
                w.ub(1, fill1 is not None)
                w.ub(1, fill0 is not None)
                w.ub(1, move is not None)
                if move is not None:
                    w.signed_pair(*move, fit=False)
                if fill0 is not None:
                    w.ub(fill_bits, fill0)
                if fill1 is not None:
                    w.ub(fill_bits, fill1)
                if line is not None:
                    w.ub(line_bits, line)
            elif r[0] == 'line':
                _, dx, dy = r
                n = max(signed_bits(dx, dy), 2)
                w.ub(1, 1)  # edge
                w.ub(1, 1)  # straight
                w.ub(4, n - 2)
                if dx and dy:
                    w.ub(1, 1)  # general line
                    w.sb(n, dx)
                    w.sb(n, dy)
                else:
                    w.ub(1, 0)
                    w.ub(1, 1 if dx == 0 else 0)  # vertical
                    w.sb(n, dy if dx == 0 else dx)
            else:
                _, cx, cy, ax, ay = r
                n = max(signed_bits(cx, cy, ax, ay), 2)
                w.ub(1, 1)
                w.ub(1, 0)  # curved
                w.ub(4, n - 2)
                for v in (cx, cy, ax, ay):
                    w.sb(n, v)
        w.ub(6, 0)  # end of shape
        return w.bytes()

    def define(self, shape_id, version=3):
        """DefineShape (1), DefineShape2 (2) or DefineShape3 (3, with alpha)."""
        code = {1: DEFINE_SHAPE, 2: DEFINE_SHAPE2, 3: DEFINE_SHAPE3}[version]
        body = struct.pack('<H', shape_id) + rect(*self.bounds()) + self._styles(version) \
            + self.records_bytes()
        return tag(code, body)


# ------------------------------------------------------------------ tags

def file_attributes(as3=False, network=False):
    flags = (0x08 if as3 else 0) | (0x01 if network else 0)
    return tag(FILE_ATTRIBUTES, bytes([flags, 0, 0, 0]))


def set_background_color(colour):
    return tag(SET_BACKGROUND_COLOR, bytes(colour[:3]))


def place_object2(depth, char_id=None, matrix_bytes=None, cxform=None, move=False, name=None,
                  ratio=None, encoding='utf-8'):
    flags = ((0x20 if name is not None else 0) | (0x10 if ratio is not None else 0)
             | (0x08 if cxform is not None else 0) | (0x04 if matrix_bytes is not None else 0)
             | (0x02 if char_id is not None else 0) | (0x01 if move else 0))
    body = bytes([flags]) + struct.pack('<H', depth)
    if char_id is not None:
        body += struct.pack('<H', char_id)
    if matrix_bytes is not None:
        body += matrix_bytes
    if cxform is not None:
        body += cxform
    if ratio is not None:
        body += struct.pack('<H', ratio)
    if name is not None:
        body += string(name, encoding)
    return tag(PLACE_OBJECT2, body)


def remove_object2(depth):
    return tag(REMOVE_OBJECT2, struct.pack('<H', depth))


def frame_label(name, encoding='utf-8'):
    return tag(FRAME_LABEL, string(name, encoding))


def show_frame():
    return tag(SHOW_FRAME)


def end():
    return tag(END)


def do_action(actions):
    """DoAction from an Actions program (or already assembled bytes)."""
    code = actions.assemble() if isinstance(actions, Actions) else actions
    return tag(DO_ACTION, code + b'\0')


# Button states of a button record.
UP, OVER, DOWN, HIT = 0x01, 0x02, 0x04, 0x08
# Button conditions (the first of the two condition bytes).
ON_RELEASE = 0x0008
ON_PRESS = 0x0004
ON_ROLL_OVER = 0x0001
ON_ROLL_OUT = 0x0002


def define_button2(button_id, records, actions, track_as_menu=False):
    """records: (states, char_id, depth, matrix bytes or None, cxform bytes or None);
    actions: (condition, Actions) pairs."""
    chars = bytearray()
    for states, char_id, depth, mat, cx in records:
        chars.append(states)
        chars += struct.pack('<HH', char_id, depth)
        chars += mat if mat is not None else matrix()
        chars += cx if cx is not None else cxform_alpha()
    chars.append(0)
    conds = bytearray()
    for i, (condition, program) in enumerate(actions):
        code = (program.assemble() if isinstance(program, Actions) else program) + b'\0'
        size = 0 if i == len(actions) - 1 else 4 + len(code)
        conds += struct.pack('<HH', size, condition) + code
    # The offset counts from the offset field itself to the first condition.
    offset = 2 + len(chars) if actions else 0
    body = struct.pack('<HBH', button_id, 1 if track_as_menu else 0, offset) + chars + conds
    return tag(DEFINE_BUTTON2, body)


# ------------------------------------------------------------------ ActionScript 1/2

class Undefined:
    def __repr__(self):
        return 'undefined'


UNDEFINED = Undefined()


class Register:
    def __init__(self, number):
        self.number = number

    def __repr__(self):
        return 'r%d' % self.number

    def __eq__(self, other):
        return isinstance(other, Register) and other.number == self.number

    def __hash__(self):
        return hash(('r', self.number))


# Actions without data.
SIMPLE = {
    'next_frame': 0x04, 'prev_frame': 0x05, 'play': 0x06, 'stop': 0x07,
    'add': 0x0A, 'subtract': 0x0B, 'multiply': 0x0C, 'divide': 0x0D,
    'equals': 0x0E, 'less': 0x0F, 'and_': 0x10, 'or_': 0x11, 'not_': 0x12,
    'pop': 0x17, 'to_integer': 0x18, 'get_variable': 0x1C, 'set_variable': 0x1D,
    'set_target2': 0x20, 'string_add': 0x21, 'get_property': 0x22, 'set_property': 0x23,
    'trace': 0x26, 'get_time': 0x34, 'delete': 0x3A, 'delete2': 0x3B,
    'define_local': 0x3C, 'call_function': 0x3D, 'return_': 0x3E, 'modulo': 0x3F,
    'new_object': 0x40, 'define_local2': 0x41, 'init_array': 0x42, 'init_object': 0x43,
    'type_of': 0x44, 'target_path': 0x45, 'add2': 0x47, 'less2': 0x48, 'equals2': 0x49,
    'to_number': 0x4A, 'to_string': 0x4B, 'push_duplicate': 0x4C, 'stack_swap': 0x4D,
    'get_member': 0x4E, 'set_member': 0x4F, 'increment': 0x50, 'decrement': 0x51,
    'call_method': 0x52, 'new_method': 0x53, 'strict_equals': 0x66, 'greater': 0x67,
}


class Actions:
    """An AVM1 program built instruction by instruction, with named labels for branches.

    a = Actions(); a.push('x', 1).set_variable(); a.label('top'); a.jump('top')
    Every method returns the program, so calls chain."""

    def __init__(self, encoding='utf-8'):
        self.encoding = encoding
        self.items = []  # bytes | ('label', name) | ('branch', code, name)

    def __getattr__(self, name):
        if name in SIMPLE:
            code = SIMPLE[name]

            def emit():
                self.items.append(bytes([code]))
                return self
            return emit
        raise AttributeError(name)

    def _record(self, code, data=b''):
        self.items.append(bytes([code]) + struct.pack('<H', len(data)) + data)
        return self

    def _str(self, text):
        return string(text, self.encoding)

    def push(self, *values):
        data = bytearray()
        for v in values:
            if isinstance(v, str):
                data += b'\x00' + self._str(v)
            elif v is None:
                data += b'\x02'
            elif v is UNDEFINED:
                data += b'\x03'
            elif isinstance(v, Register):
                data += b'\x04' + bytes([v.number])
            elif isinstance(v, bool):
                data += b'\x05' + bytes([1 if v else 0])
            elif isinstance(v, int) and -2 ** 31 <= v < 2 ** 31:
                data += b'\x07' + struct.pack('<i', v)
            elif isinstance(v, (int, float)):
                # Doubles are stored with their two 32-bit halves swapped.
                d = struct.pack('<d', float(v))
                data += b'\x06' + d[4:] + d[:4]
            else:
                raise TypeError('cannot push %r' % (v,))
        return self._record(0x96, bytes(data))

    def goto_frame(self, frame):
        """Goes to a frame, 0-based."""
        return self._record(0x81, struct.pack('<H', frame))

    def goto_label(self, name):
        return self._record(0x8C, self._str(name))

    def get_url(self, url, target=''):
        return self._record(0x83, self._str(url) + self._str(target))

    def fscommand(self, command, args=''):
        """The host's command handler gets (command, args)."""
        return self.get_url('FSCommand:' + command, args)

    def get_url2(self, method=0, load_target=False, load_variables=False):
        """Pops target and URL. A level target ("_level1") with no flags loads a movie there;
        load_target loads it into the movie clip the target names. Players read the two load
        flags from the high bits and the method (1 GET, 2 POST) from the low bits, whatever
        order the format's tables suggest (checked with the emulator the reader uses)."""
        flags = (method & 3) | (0x40 if load_target else 0) | (0x80 if load_variables else 0)
        return self._record(0x9A, bytes([flags]))

    def goto_frame2(self, play=False):
        """Pops a frame (1-based number or label) and goes there."""
        return self._record(0x9F, bytes([1 if play else 0]))

    def set_target(self, name):
        return self._record(0x8B, self._str(name))

    def store_register(self, number):
        return self._record(0x87, bytes([number]))

    def constant_pool(self, names):
        data = struct.pack('<H', len(names)) + b''.join(self._str(n) for n in names)
        return self._record(0x88, data)

    def label(self, name):
        self.items.append(('label', name))
        return self

    def jump(self, name):
        self.items.append(('branch', 0x99, name))
        return self

    def if_(self, name):
        """Pops a value; branches when it is true."""
        self.items.append(('branch', 0x9D, name))
        return self

    def define_function(self, name, params, body):
        """DefineFunction: with an empty name the function is pushed on the stack."""
        code = body.assemble()
        data = self._str(name) + struct.pack('<H', len(params)) \
            + b''.join(self._str(p) for p in params) + struct.pack('<H', len(code))
        self._record(0x9B, data)
        self.items.append(code)
        return self

    def define_function2(self, name, params, body, registers=0, flags=0):
        """DefineFunction2: params are (register, name) pairs (register 0: none); flags the
        preload and suppress bits as one little-endian 16-bit value, 0x0001 preload this up to
        0x0080 preload parent, and 0x0100 preload _global."""
        code = body.assemble()
        data = self._str(name) + struct.pack('<HBH', len(params), registers, flags) \
            + b''.join(bytes([r]) + self._str(p) for r, p in params) + struct.pack('<H', len(code))
        self._record(0x8E, data)
        self.items.append(code)
        return self

    # Common sequences.

    def call(self, function, *args):
        """Calls a named function with constant arguments; the result stays on the stack."""
        if args:
            self.push(*reversed(args))
        return self.push(len(args), function).call_function()

    def assemble(self):
        # Sizes first, then label positions, then the bytes with branch offsets from the end
        # of each branch instruction.
        positions = {}
        pos = 0
        for it in self.items:
            if isinstance(it, tuple) and it[0] == 'label':
                if it[1] in positions:
                    raise ValueError('label %r defined twice' % it[1])
                positions[it[1]] = pos
            elif isinstance(it, tuple):
                pos += 5
            else:
                pos += len(it)
        out = bytearray()
        for it in self.items:
            if isinstance(it, tuple) and it[0] == 'label':
                continue
            if isinstance(it, tuple):
                _, code, name = it
                if name not in positions:
                    raise ValueError('no label %r' % name)
                offset = positions[name] - (len(out) + 5)
                out += bytes([code]) + struct.pack('<Hh', 2, offset)
            else:
                out += it
        return bytes(out)


# ------------------------------------------------------------------ movie

class Movie:
    """A movie: header values and its tags; frames are counted from ShowFrame tags."""

    def __init__(self, width, height, frame_rate=12.0, version=8, background=(255, 255, 255),
                 as3=False, network=False):
        self.width = width
        self.height = height
        self.frame_rate = frame_rate
        self.version = version
        self.encoding = 'utf-8' if version >= 6 else 'cp1251'
        self.tags = []
        self.frames = 0
        self.next_id = 1
        if version >= 8:
            self.tags.append(file_attributes(as3=as3, network=network))
        if background is not None:
            self.tags.append(set_background_color(background))

    def new_id(self):
        n = self.next_id
        self.next_id += 1
        return n

    def add(self, *tags):
        self.tags.extend(tags)
        return self

    def actions(self):
        return Actions(self.encoding)

    def shape(self, shape, version=3):
        """Defines a shape; its character id."""
        sid = self.new_id()
        self.add(shape.define(sid, version))
        return sid

    def label(self, name):
        return self.add(frame_label(name, self.encoding))

    def frame(self):
        self.frames += 1
        return self.add(show_frame())

    def to_bytes(self, compress=False):
        rate = int(round(self.frame_rate * 256))
        body = rect(0, twips(self.width), 0, twips(self.height)) + struct.pack('<HH', rate, self.frames) \
            + b''.join(self.tags) + end()
        length = 8 + len(body)
        if compress:
            return b'CWS' + bytes([self.version]) + struct.pack('<I', length) + zlib.compress(body, 9)
        return b'FWS' + bytes([self.version]) + struct.pack('<I', length) + body
