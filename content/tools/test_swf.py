"""Reads back what swf.py and make_movies.py write, with a reader of its own.

The reader below is written from the file format, apart from the writer: header, frame
rectangle, tags, shapes, placing, buttons and ActionScript actions. A small ActionScript
machine runs the host movie's code against a pretend movie, so the frame control the player
relies on is checked here, before any player runs it."""

import math
import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_movies  # noqa: E402
import swf  # noqa: E402


# ------------------------------------------------------------------ reader

class Bits:
    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos  # byte
        self.bit = 0

    def ub(self, n):
        v = 0
        for _ in range(n):
            if self.pos >= len(self.data):
                raise ValueError('bit field past the end')
            v = (v << 1) | ((self.data[self.pos] >> (7 - self.bit)) & 1)
            self.bit += 1
            if self.bit == 8:
                self.bit = 0
                self.pos += 1
        return v

    def sb(self, n):
        v = self.ub(n)
        return v - (1 << n) if n and v & (1 << (n - 1)) else v

    def align(self):
        if self.bit:
            self.bit = 0
            self.pos += 1
        return self.pos


def read_rect(data, pos):
    b = Bits(data, pos)
    n = b.ub(5)
    r = tuple(b.sb(n) for _ in range(4))
    return r, b.align()


def read_matrix(data, pos):
    b = Bits(data, pos)
    sx = sy = 1.0
    r0 = r1 = 0.0
    if b.ub(1):
        n = b.ub(5)
        sx, sy = b.sb(n) / 65536, b.sb(n) / 65536
    if b.ub(1):
        n = b.ub(5)
        r0, r1 = b.sb(n) / 65536, b.sb(n) / 65536
    n = b.ub(5)
    tx, ty = b.sb(n), b.sb(n)
    return {'scale': (sx, sy), 'rotate': (r0, r1), 'translate': (tx, ty)}, b.align()


def read_cxform_alpha(data, pos):
    b = Bits(data, pos)
    has_add, has_mult, n = b.ub(1), b.ub(1), b.ub(4)
    mult = tuple(b.sb(n) for _ in range(4)) if has_mult else None
    add = tuple(b.sb(n) for _ in range(4)) if has_add else None
    return {'mult': mult, 'add': add}, b.align()


def cstring(data, pos):
    end = data.index(b'\0', pos)
    return data[pos:end].decode('utf-8'), end + 1


class Swf:
    """A whole movie: header fields and (code, body) tags."""

    def __init__(self, data):
        if len(data) < 8 or data[:3] not in (b'FWS', b'CWS'):
            raise ValueError('not an SWF file')
        self.signature = data[:3].decode()
        self.version = data[3]
        self.length = struct.unpack('<I', data[4:8])[0]
        body = data[8:]
        if self.signature == 'CWS':
            body = zlib.decompress(body)
        if self.length != 8 + len(body):
            raise ValueError('length %d in the header, %d in the file' % (self.length, 8 + len(body)))
        self.rect, pos = read_rect(body, 0)
        self.rate, self.frame_count = struct.unpack('<HH', body[pos:pos + 4])
        pos += 4
        self.tags = []
        while True:
            if pos + 2 > len(body):
                raise ValueError('no End tag')
            head = struct.unpack('<H', body[pos:pos + 2])[0]
            pos += 2
            code, size = head >> 6, head & 0x3F
            if size == 0x3F:
                size = struct.unpack('<I', body[pos:pos + 4])[0]
                pos += 4
            if pos + size > len(body):
                raise ValueError('tag %d runs past the end' % code)
            self.tags.append((code, body[pos:pos + size]))
            pos += size
            if code == swf.END:
                break
        if pos != len(body):
            raise ValueError('bytes after the End tag')

    def codes(self):
        return [c for c, _ in self.tags]

    def frames(self):
        """The tags of each frame."""
        out, current = [], []
        for code, body in self.tags:
            if code == swf.SHOW_FRAME:
                out.append(current)
                current = []
            elif code != swf.END:
                current.append((code, body))
        return out

    def labels(self):
        return {cstring(body, 0)[0]: i for i, frame in enumerate(self.frames())
                for code, body in frame if code == swf.FRAME_LABEL}


# ------------------------------------------------------------------ actions

PUSH_TYPES = {0: 'string', 1: 'float', 2: 'null', 3: 'undefined', 4: 'register', 5: 'bool',
              6: 'double', 7: 'int'}
NAMES = {code: name for name, code in swf.SIMPLE.items()}
NAMES.update({0x96: 'push', 0x81: 'goto_frame', 0x83: 'get_url', 0x8C: 'goto_label',
              0x9A: 'get_url2', 0x9F: 'goto_frame2', 0x8B: 'set_target', 0x87: 'store_register',
              0x88: 'constant_pool', 0x99: 'jump', 0x9D: 'if', 0x9B: 'define_function',
              0x8E: 'define_function2'})


class Undefined:
    pass


UNDEF = Undefined()


def decode_push(data):
    values, pos = [], 0
    while pos < len(data):
        kind = PUSH_TYPES[data[pos]]
        pos += 1
        if kind == 'string':
            v, pos = cstring(data, pos)
        elif kind == 'float':
            v, pos = struct.unpack('<f', data[pos:pos + 4])[0], pos + 4
        elif kind == 'null':
            v = None
        elif kind == 'undefined':
            v = UNDEF
        elif kind == 'register':
            v, pos = ('register', data[pos]), pos + 1
        elif kind == 'bool':
            v, pos = bool(data[pos]), pos + 1
        elif kind == 'double':
            raw = data[pos:pos + 8]
            v, pos = struct.unpack('<d', raw[4:] + raw[:4])[0], pos + 8
        else:
            v, pos = struct.unpack('<i', data[pos:pos + 4])[0], pos + 4
        values.append(v)
    return values


def decode_actions(code):
    """A list of (name, argument) with branch targets as indices into the list; a function's
    argument holds its decoded body. Stops at the end marker or the end of the bytes."""
    out, starts, pos = [], {}, 0
    while pos < len(code) and code[pos] != 0:
        starts[pos] = len(out)
        op = code[pos]
        data = b''
        pos += 1
        if op >= 0x80:
            size = struct.unpack('<H', code[pos:pos + 2])[0]
            data = code[pos + 2:pos + 2 + size]
            if len(data) != size:
                raise ValueError('action 0x%02x runs past the end' % op)
            pos += 2 + size
        name = NAMES.get(op)
        if name is None:
            raise ValueError('unknown action 0x%02x' % op)
        if name == 'push':
            arg = decode_push(data)
        elif name in ('goto_frame',):
            arg = struct.unpack('<H', data)[0]
        elif name in ('get_url',):
            url, p = cstring(data, 0)
            arg = (url, cstring(data, p)[0])
        elif name in ('goto_label', 'set_target'):
            arg = cstring(data, 0)[0]
        elif name in ('get_url2', 'goto_frame2', 'store_register'):
            arg = data[0]
        elif name in ('jump', 'if'):
            arg = ('offset', pos + struct.unpack('<h', data)[0])
        elif name == 'define_function':
            fname, p = cstring(data, 0)
            nparams = struct.unpack('<H', data[p:p + 2])[0]
            p += 2
            params = []
            for _ in range(nparams):
                param, p = cstring(data, p)
                params.append(param)
            size = struct.unpack('<H', data[p:p + 2])[0]
            body = code[pos:pos + size]
            if len(body) != size:
                raise ValueError('function body runs past the end')
            pos += size
            arg = (fname, params, decode_actions(body + b'\0'))
        elif name == 'define_function2':
            fname, p = cstring(data, 0)
            nparams, registers, flags = struct.unpack('<HBH', data[p:p + 5])
            p += 5
            params = []
            for _ in range(nparams):
                param, q = cstring(data, p + 1)
                params.append((data[p], param))
                p = q
            size = struct.unpack('<H', data[p:p + 2])[0]
            body = code[pos:pos + size]
            if len(body) != size:
                raise ValueError('function body runs past the end')
            pos += size
            arg = (fname, params, registers, flags, decode_actions(body + b'\0'))
        else:
            arg = data or None
        out.append([name, arg])
    starts[pos] = len(out)
    for item in out:
        if item[0] in ('jump', 'if'):
            target = item[1][1]
            if target not in starts:
                raise ValueError('a branch into the middle of an action')
            item[1] = starts[target]
    return out


def all_actions(movie):
    """(frame, actions) of every DoAction."""
    return [(i, decode_actions(body)) for i, frame in enumerate(movie.frames())
            for code, body in frame if code == swf.DO_ACTION]


def fscommands(actions):
    return [(url[len('FSCommand:'):], target) for name, arg in actions if name == 'get_url'
            for url, target in [arg] if url.startswith('FSCommand:')]


# ------------------------------------------------------------------ shapes, places, buttons

def read_styles(data, pos, version):
    colour = 4 if version >= 3 else 3
    styles = []
    for kind in ('fill', 'line'):
        count = data[pos]
        pos += 1
        if count == 0xFF:
            count = struct.unpack('<H', data[pos:pos + 2])[0]
            pos += 2
        items = []
        for _ in range(count):
            if kind == 'fill':
                if data[pos] != 0:
                    raise ValueError('only solid fills are written')
                items.append(tuple(data[pos + 1:pos + 1 + colour]))
                pos += 1 + colour
            else:
                width = struct.unpack('<H', data[pos:pos + 2])[0]
                items.append((width, tuple(data[pos + 2:pos + 2 + colour])))
                pos += 2 + colour
        styles.append(items)
    return styles[0], styles[1], pos


def read_shape(code, body):
    """(id, bounds, fills, lines, points drawn, styles picked, records end exactly)."""
    version = {swf.DEFINE_SHAPE: 1, swf.DEFINE_SHAPE2: 2, swf.DEFINE_SHAPE3: 3}[code]
    sid = struct.unpack('<H', body[:2])[0]
    bounds, pos = read_rect(body, 2)
    fills, lines, pos = read_styles(body, pos, version)
    b = Bits(body, pos)
    fill_bits, line_bits = b.ub(4), b.ub(4)
    x = y = 0
    points, picked = [], []
    while True:
        if b.ub(1) == 0:
            flags = b.ub(5)
            if flags == 0:
                break
            if flags & 0x10:
                raise ValueError('new styles are not written')
            if flags & 0x01:
                n = b.ub(5)
                x, y = b.sb(n), b.sb(n)
                points.append((x, y))
            for bit, nbits, kind, limit in ((0x02, fill_bits, 'fill0', len(fills)),
                                            (0x04, fill_bits, 'fill1', len(fills)),
                                            (0x08, line_bits, 'line', len(lines))):
                if flags & bit:
                    index = b.ub(nbits)
                    if index > limit:
                        raise ValueError('style %d of %d' % (index, limit))
                    picked.append((kind, index))
        elif b.ub(1):
            n = b.ub(4) + 2
            if b.ub(1):
                x, y = x + b.sb(n), y + b.sb(n)
            elif b.ub(1):
                y += b.sb(n)
            else:
                x += b.sb(n)
            points.append((x, y))
        else:
            n = b.ub(4) + 2
            cx, cy = x + b.sb(n), y + b.sb(n)
            x, y = cx + b.sb(n), cy + b.sb(n)
            points.extend(((cx, cy), (x, y)))
    exact = b.align() == len(body)
    return sid, bounds, fills, lines, points, picked, exact


def read_place(body):
    flags = body[0]
    depth = struct.unpack('<H', body[1:3])[0]
    pos = 3
    place = {'depth': depth, 'move': bool(flags & 1), 'char': None, 'matrix': None,
             'cxform': None, 'name': None}
    if flags & 0x02:
        place['char'] = struct.unpack('<H', body[pos:pos + 2])[0]
        pos += 2
    if flags & 0x04:
        place['matrix'], pos = read_matrix(body, pos)
    if flags & 0x08:
        place['cxform'], pos = read_cxform_alpha(body, pos)
    if flags & 0x10:
        pos += 2
    if flags & 0x20:
        place['name'], pos = cstring(body, pos)
    if flags & 0xC0:
        raise ValueError('clip depth and clip actions are not written')
    if pos != len(body):
        raise ValueError('PlaceObject2 of %d bytes, %d read' % (len(body), pos))
    return place


def read_button2(body):
    bid, _flags, offset = struct.unpack('<HBH', body[:5])
    pos = 5
    records = []
    while body[pos] != 0:
        states = body[pos]
        char, depth = struct.unpack('<HH', body[pos + 1:pos + 5])
        mat, pos = read_matrix(body, pos + 5)
        _cx, pos = read_cxform_alpha(body, pos)
        records.append((states, char, depth, mat))
    pos += 1
    if offset and offset != pos - 3:
        raise ValueError('the action offset points at byte %d, the conditions start at %d'
                         % (offset + 3, pos))
    conditions = []
    while offset:
        size, cond = struct.unpack('<HH', body[pos:pos + 4])
        end = pos + size if size else len(body)
        code = body[pos + 4:end]
        if code[-1:] != b'\0':
            raise ValueError('condition actions without their end')
        conditions.append((cond, decode_actions(code)))
        if not size:
            break
        pos = end
    return bid, records, conditions


def check_characters(test, movie):
    """Every placed character was defined before, every move finds its depth filled, every
    shape's records end where the tag ends and stay inside its bounds."""
    defined, depths = {}, set()
    for code, body in movie.tags:
        if code in (swf.DEFINE_SHAPE, swf.DEFINE_SHAPE2, swf.DEFINE_SHAPE3):
            sid, bounds, _f, _l, points, _p, exact = read_shape(code, body)
            test.assertTrue(exact, 'shape %d' % sid)
            test.assertNotIn(sid, defined)
            for x, y in points:
                test.assertTrue(bounds[0] <= x <= bounds[1] and bounds[2] <= y <= bounds[3],
                                'shape %d point %s outside %s' % (sid, (x, y), bounds))
            defined[sid] = 'shape'
        elif code == swf.DEFINE_BUTTON2:
            bid, records, _c = read_button2(body)
            for _s, char, _d, _m in records:
                test.assertIn(char, defined)
            defined[bid] = 'button'
        elif code == swf.PLACE_OBJECT2:
            place = read_place(body)
            if place['move']:
                test.assertIn(place['depth'], depths)
            else:
                test.assertNotIn(place['depth'], depths)
            if place['char'] is not None:
                test.assertIn(place['char'], defined)
            depths.add(place['depth'])
        elif code == swf.REMOVE_OBJECT2:
            depth = struct.unpack('<H', body)[0]
            test.assertIn(depth, depths)
            depths.discard(depth)
    return defined


# ------------------------------------------------------------------ a small ActionScript machine

class Obj(dict):
    """An ActionScript object: members in the dict, properties computed by a getter."""

    def __init__(self, getter=None, **members):
        super().__init__(members)
        self.getter = getter

    def member(self, name):
        if self.getter is not None:
            value = self.getter(name)
            if value is not UNDEF:
                return value
        return self.get(name, UNDEF)


class Function:
    def __init__(self, params, body):
        self.params = params
        self.body = body


def to_number(v):
    if v is UNDEF:
        return math.nan
    if v is None:
        return 0.0
    if isinstance(v, bool):
        return 1.0 if v else 0.0
    if isinstance(v, (int, float)):
        return float(v)
    if isinstance(v, str):
        try:
            return float(v)
        except ValueError:
            return math.nan
    return math.nan


def to_bool(v):
    if v is UNDEF or v is None:
        return False
    if isinstance(v, str):
        return v != ''
    if isinstance(v, (bool, int, float)):
        return bool(v) and not (isinstance(v, float) and math.isnan(v))
    return True


def loose_equals(a, b):
    if (a is UNDEF or a is None) and (b is UNDEF or b is None):
        return True
    if a is UNDEF or a is None or b is UNDEF or b is None:
        return False
    if isinstance(a, str) and isinstance(b, str):
        return a == b
    if isinstance(a, (bool, int, float, str)) and isinstance(b, (bool, int, float, str)):
        return to_number(a) == to_number(b)
    return a is b


def compare(a, b):
    """a < b, or undefined when either is not a number."""
    x, y = to_number(a), to_number(b)
    if math.isnan(x) or math.isnan(y):
        return UNDEF
    return x < y


class Machine:
    """Runs the host's code: one timeline (level 0), functions with their own locals."""

    def __init__(self, globals_):
        self.timeline = Obj()
        self.globals = globals_
        self.loaded = []  # (url, target) of GetURL2
        self.stopped = False

    def lookup(self, name, local):
        for scope in ([local] if local is not None else []) + [self.timeline, self.globals]:
            if name in scope:
                return scope[name]
        return UNDEF

    def call(self, fn, args, this=None):
        if callable(fn):
            return fn(*args)
        if not isinstance(fn, Function):
            return UNDEF
        local = {p: (args[i] if i < len(args) else UNDEF) for i, p in enumerate(fn.params)}
        return self.run(fn.body, local)

    def run(self, actions, local=None):
        stack, pc = [], 0
        steps = 0
        while pc < len(actions):
            steps += 1
            if steps > 100000:
                raise RuntimeError('runaway loop')
            name, arg = actions[pc]
            pc += 1
            pop = stack.pop
            if name == 'push':
                stack.extend(arg)
            elif name == 'pop':
                pop()
            elif name == 'get_variable':
                stack.append(self.lookup(pop(), local))
            elif name == 'set_variable':
                value, var = pop(), pop()
                if local is not None and var in local:
                    local[var] = value
                else:
                    self.timeline[var] = value
            elif name == 'define_local':
                value, var = pop(), pop()
                (local if local is not None else self.timeline)[var] = value
            elif name == 'get_member':
                member, obj = pop(), pop()
                stack.append(obj.member(member) if isinstance(obj, Obj) else UNDEF)
            elif name == 'call_function':
                fname, n = pop(), int(to_number(pop()))
                args = [pop() for _ in range(n)]
                stack.append(self.call(self.lookup(fname, local), args))
            elif name == 'call_method':
                method, obj, n = pop(), pop(), int(to_number(pop()))
                args = [pop() for _ in range(n)]
                fn = obj.member(method) if isinstance(obj, Obj) else UNDEF
                stack.append(self.call(fn, args, obj))
            elif name == 'define_function':
                fname, params, body = arg
                fn = Function(params, body)
                if fname:
                    self.timeline[fname] = fn
                else:
                    stack.append(fn)
            elif name == 'return_':
                return pop()
            elif name == 'if':
                if to_bool(pop()):
                    pc = arg
            elif name == 'jump':
                pc = arg
            elif name == 'not_':
                stack.append(not to_bool(pop()))
            elif name == 'equals2':
                b, a = pop(), pop()
                stack.append(loose_equals(a, b))
            elif name == 'less2':
                b, a = pop(), pop()
                stack.append(compare(a, b))
            elif name == 'greater':
                b, a = pop(), pop()
                stack.append(compare(b, a))
            elif name == 'add2':
                b, a = pop(), pop()
                stack.append(a + b if isinstance(a, str) or isinstance(b, str)
                             else to_number(a) + to_number(b))
            elif name == 'subtract':
                b, a = pop(), pop()
                stack.append(to_number(a) - to_number(b))
            elif name == 'to_number':
                stack.append(to_number(pop()))
            elif name == 'stop':
                self.stopped = True
            elif name == 'get_url2':
                target, url = pop(), pop()
                self.loaded.append((url, target, arg))
            else:
                raise NotImplementedError(name)
        return UNDEF


class PretendClip:
    """A loaded movie as the host sees it: a timeline of frames 1..total."""

    def __init__(self, total, loaded=True):
        self.total = total
        self.frame = 1
        self.playing = True
        self.bytes_total = 1000 if loaded else 0
        self.bytes_loaded = self.bytes_total
        self.calls = []
        self.obj = Obj(self.prop, play=self.play, stop=self.stop, gotoAndPlay=self.goto_play,
                       gotoAndStop=self.goto_stop, getBytesLoaded=lambda: self.bytes_loaded,
                       getBytesTotal=lambda: self.bytes_total)

    def prop(self, name):
        return {'_currentframe': self.frame, '_totalframes': self.total}.get(name, UNDEF)

    def play(self):
        self.calls.append('play')
        self.playing = True

    def stop(self):
        self.calls.append('stop')
        self.playing = False

    def goto(self, frame):
        self.frame = max(1, min(self.total, int(frame)))

    def goto_play(self, frame):
        self.calls.append(('gotoAndPlay', frame))
        self.goto(frame)
        self.playing = True

    def goto_stop(self, frame):
        self.calls.append(('gotoAndStop', frame))
        self.goto(frame)
        self.playing = False

    def advance(self):
        if self.playing:
            self.frame = self.frame % self.total + 1


class Host:
    """The host movie running in the machine, with callbacks as the player page sees them."""

    def __init__(self, data, flashvars):
        self.movie = Swf(data)
        self.callbacks = {}
        ext = Obj(addCallback=self.add_callback)
        self.level1 = None
        self.globals = {'flash': Obj(external=Obj(ExternalInterface=ext))}
        self.machine = Machine(self.globals)
        self.machine.timeline.update(flashvars)
        for _frame, actions in all_actions(self.movie):
            self.machine.run(actions)

    def add_callback(self, name, instance, fn):
        self.callbacks[name] = fn
        return True

    def load(self, clip):
        self.level1 = clip
        self.globals['_level1'] = clip.obj

    def __getattr__(self, name):
        if name.startswith('ch'):
            return lambda *args: self.machine.call(self.callbacks[name], list(args))
        raise AttributeError(name)

    def tick(self, script_first=False):
        """One frame: the loaded movie moves on, and the host's enter-frame handler runs
        (before or after the movie moves: the handler must cope with either)."""
        handler = self.machine.timeline.get('onEnterFrame')
        if script_first:
            self.machine.call(handler, [])
        if self.level1 is not None:
            self.level1.advance()
        if not script_first:
            self.machine.call(handler, [])


# ------------------------------------------------------------------ tests

def committed(path):
    with open(os.path.join(make_movies.ROOT, path), 'rb') as f:
        return f.read()


def tag_of(data):
    """The code and body of one tag on its own."""
    head = struct.unpack('<H', data[:2])[0]
    size, start = head & 0x3F, 2
    if size == 0x3F:
        size, start = struct.unpack('<I', data[2:6])[0], 6
    assert start + size == len(data)
    return head >> 6, data[start:]


class WriterTest(unittest.TestCase):
    def test_bit_fields_read_back(self):
        for values in ((0, 6400, 0, 4800), (-20, 20, -1, 1), (-300000, 5, 7, 123456), (0, 0, 0, 0)):
            with self.subTest(values=values):
                data = swf.rect(*values)
                self.assertEqual(read_rect(data, 0), (values, len(data)))

    def test_matrices_read_back(self):
        cases = [dict(tx=12.5, ty=-3), dict(scale=(2.5, -0.5)), dict(rotate=(0.25, -1), tx=1),
                 dict(), dict(tx=-1000, ty=2000, scale=(1, 1), rotate=(0, 0))]
        for case in cases:
            with self.subTest(case=case):
                m, end = read_matrix(swf.matrix(**case), 0)
                self.assertEqual(m['translate'], (swf.twips(case.get('tx', 0)),
                                                  swf.twips(case.get('ty', 0))))
                self.assertEqual(m['scale'], tuple(map(float, case.get('scale', (1, 1)))))
                self.assertEqual(m['rotate'], tuple(map(float, case.get('rotate', (0, 0)))))

    def test_colour_transforms_read_back(self):
        c, _ = read_cxform_alpha(swf.cxform_alpha(mult=(1, 0.5, 0, 1), add=(-255, 0, 10, 0)), 0)
        self.assertEqual(c, {'mult': (256, 128, 0, 256), 'add': (-255, 0, 10, 0)})
        c, _ = read_cxform_alpha(swf.cxform_alpha(), 0)
        self.assertEqual(c, {'mult': None, 'add': None})

    def test_tag_headers_short_and_long(self):
        for size in (0, 1, 62, 63, 64, 5000):
            with self.subTest(size=size):
                data = swf.tag(swf.DO_ACTION, b'x' * size)
                self.assertEqual(tag_of(data), (swf.DO_ACTION, b'x' * size))
                self.assertEqual(len(data), size + (2 if size < 63 else 6))

    def test_pushed_values_read_back(self):
        values = ['', 'мир', 'a\\b', None, swf.UNDEFINED, True, False, 0, -1, 2 ** 31 - 1, -2 ** 31,
                  2 ** 31, 1.5, -2.0 ** 40, 1e-300, swf.Register(3)]
        a = swf.Actions().push(*values)
        [(name, got)] = decode_actions(a.assemble())
        self.assertEqual(name, 'push')
        expected = [UNDEF if v is swf.UNDEFINED else ('register', 3) if isinstance(v, swf.Register)
                    else v for v in values]
        self.assertEqual(len(got), len(expected))
        for g, e in zip(got, expected):
            self.assertEqual(g, e)
            if isinstance(e, bool) or not isinstance(e, (int, float)):
                self.assertIs(type(g), type(e))

    def test_actions_with_data_read_back(self):
        body = swf.Actions().push(swf.Register(1)).return_()
        cases = [
            (lambda a: a.goto_frame(299), ('goto_frame', 299)),
            (lambda a: a.goto_label('кемжа'), ('goto_label', 'кемжа')),
            (lambda a: a.get_url('FSCommand:quit', ''), ('get_url', ('FSCommand:quit', ''))),
            (lambda a: a.fscommand('x', 'y*z'), ('get_url', ('FSCommand:x', 'y*z'))),
            (lambda a: a.get_url2(), ('get_url2', 0x00)),
            (lambda a: a.get_url2(method=2, load_target=True), ('get_url2', 0x42)),
            (lambda a: a.get_url2(load_variables=True), ('get_url2', 0x80)),
            (lambda a: a.goto_frame2(play=True), ('goto_frame2', 1)),
            (lambda a: a.set_target('/clip'), ('set_target', '/clip')),
            (lambda a: a.store_register(3), ('store_register', 3)),
            (lambda a: a.constant_pool(['a', 'bc']), ('constant_pool', b'\x02\x00a\x00bc\x00')),
            (lambda a: a.define_function('f', ['x', 'y'], body),
             ('define_function', ('f', ['x', 'y'], [['push', [('register', 1)]], ['return_', None]]))),
            (lambda a: a.define_function2('g', [(1, 'n')], body, registers=2, flags=0x0102),
             ('define_function2', ('g', [(1, 'n')], 2, 0x0102,
                                   [['push', [('register', 1)]], ['return_', None]]))),
        ]
        for emit, expected in cases:
            with self.subTest(expected=expected[0]):
                a = swf.Actions()
                emit(a)
                a.stop()
                self.assertEqual(decode_actions(a.assemble() + b'\0'),
                                 [list(expected), ['stop', None]])

    def test_branches_land_on_their_labels(self):
        a = swf.Actions()
        a.label('top').push('x').get_variable().if_('end').jump('top').push(1).label('end').pop()
        decoded = decode_actions(a.assemble())
        self.assertEqual([n for n, _ in decoded], ['push', 'get_variable', 'if', 'jump', 'push', 'pop'])
        self.assertEqual(decoded[2][1], 5)
        self.assertEqual(decoded[3][1], 0)
        with self.assertRaises(ValueError):
            swf.Actions().jump('nowhere').assemble()

    def test_shape_edges_end_where_drawn(self):
        s = swf.Shape()
        s.use(fill=s.fill((1, 2, 3)), line=s.line(2, (4, 5, 6, 128)))
        s.move(10, 10).line_to(50, 10).line_to(50, 40).curve_to(30, 60, 10, 40).line_to(10, 10)
        s.use(fill=0).circle(100, 100, 25)
        sid, bounds, fills, lines, points, picked, exact = read_shape(*tag_of(s.define(7)))
        self.assertTrue(exact)
        self.assertEqual(sid, 7)
        self.assertEqual(fills, [(1, 2, 3, 255)])
        self.assertEqual(lines, [(40, (4, 5, 6, 128))])
        self.assertEqual(picked, [('fill1', 1), ('line', 1), ('fill1', 0)])
        self.assertEqual(points[:5], [(200, 200), (1000, 200), (1000, 800), (600, 1200), (200, 800)])
        self.assertEqual(points[5], (200, 200))
        self.assertEqual(points[6], (2500, 2000))
        self.assertEqual(points[-1], (2500, 2000))  # the circle closes
        self.assertEqual(bounds[0], 200 - 20)
        # Older shapes carry colours without alpha.
        self.assertEqual(read_shape(*tag_of(s.define(8, version=1)))[2], [(1, 2, 3)])

    def test_compressed_movie_reads_back(self):
        m = swf.Movie(100, 50, frame_rate=24.5, version=8)
        m.frame().frame()
        plain, packed = Swf(m.to_bytes()), Swf(m.to_bytes(compress=True))
        self.assertEqual(packed.signature, 'CWS')
        for movie in (plain, packed):
            self.assertEqual(movie.rect, (0, 2000, 0, 1000))
            self.assertEqual(movie.rate, int(24.5 * 256))
            self.assertEqual(movie.frame_count, 2)
            self.assertEqual(movie.codes(), [69, 9, 1, 1, 0])


class MoviesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.movies = {path: committed(path) for path, _ in make_movies.MOVIES}

    def test_committed_movies_are_what_the_script_writes(self):
        with tempfile.TemporaryDirectory() as tmp:
            make_movies.write_all(tmp)
            for path, _ in make_movies.MOVIES:
                with self.subTest(path=path), open(os.path.join(tmp, path), 'rb') as f:
                    self.assertEqual(f.read(), self.movies[path],
                                     'stale: run content/tools/make_movies.py')

    def test_movies_are_well_formed(self):
        for path, frames, size, rate, version in (
                (make_movies.HOST, 1, (550, 400), 12, 8),
                (make_movies.FRAMES30, 30, (320, 240), 10, 8),
                (make_movies.AS3, 10, (200, 150), 10, 10),
                (make_movies.RIVERS, 96, (480, 360), 12, 8)):
            with self.subTest(path=path):
                movie = Swf(self.movies[path])
                self.assertEqual(movie.signature, 'FWS')
                self.assertEqual(movie.version, version)
                self.assertEqual(movie.rect, (0, size[0] * 20, 0, size[1] * 20))
                self.assertEqual(movie.rate, rate * 256)
                self.assertEqual(movie.frame_count, frames)
                self.assertEqual(len(movie.frames()), frames)
                self.assertEqual(movie.tags[-1], (swf.END, b''))
                check_characters(self, movie)
                for _frame, actions in all_actions(movie):
                    self.assertTrue(actions)

    def test_bad_movie_is_refused(self):
        data = self.movies[make_movies.BAD]
        self.assertEqual(data[:3], b'FWS')
        with self.assertRaises((ValueError, IndexError, struct.error)):
            Swf(data)

    def test_as3_movie_says_so_and_has_no_code(self):
        movie = Swf(self.movies[make_movies.AS3])
        self.assertEqual(movie.tags[0], (swf.FILE_ATTRIBUTES, bytes([0x08, 0, 0, 0])))
        self.assertFalse(all_actions(movie))

    def test_frames30_labels_commands_and_motion(self):
        movie = Swf(self.movies[make_movies.FRAMES30])
        self.assertEqual(movie.labels(), {'start': 0, 'middle': 15, 'end': 29})
        commands = [(frame, fscommands(actions)) for frame, actions in all_actions(movie)]
        self.assertEqual(commands, [(4, [('hello', 'мир')]), (9, [('tick', '')])])
        for _frame, actions in all_actions(movie):
            self.assertNotIn('stop', [n for n, _ in actions])
        # The square's left edge moves 9 pixels a frame from 10.
        xs = [read_place(body)['matrix']['translate'][0] for frame in movie.frames()
              for code, body in frame if code == swf.PLACE_OBJECT2 and read_place(body)['depth'] == 1]
        self.assertEqual(xs, [(10 + 9 * i) * 20 for i in range(30)])

    def test_rivers_button_opens_the_essay(self):
        movie = Swf(self.movies[make_movies.RIVERS])
        self.assertEqual(movie.labels(), {'map': 0, 'studena': 6, 'yaroga': 30, 'mezma': 44,
                                          'kemzha': 64, 'towns': 74})
        buttons = [read_button2(body) for code, body in movie.tags if code == swf.DEFINE_BUTTON2]
        self.assertEqual(len(buttons), 1)
        bid, records, conditions = buttons[0]
        self.assertTrue(any(states & swf.HIT for states, *_ in records))
        self.assertEqual([cond for cond, _ in conditions], [0x0008])  # over-down to over-up
        self.assertEqual(fscommands(conditions[0][1]),
                         [('html_load', 'mm_text*essays\\zemlya\\kemzha.htm')])
        placed = [read_place(body) for code, body in movie.tags if code == swf.PLACE_OBJECT2]
        self.assertIn(bid, [p['char'] for p in placed])


class HostTest(unittest.TestCase):
    def setUp(self):
        self.data = committed(make_movies.HOST)
        self.host = Host(self.data, {'movie': 'blob:movie'})

    def test_template_layout_the_player_rewrites(self):
        movie = Swf(self.data)
        self.assertEqual(movie.codes(), [swf.FILE_ATTRIBUTES, swf.SET_BACKGROUND_COLOR,
                                         swf.DO_ACTION, swf.SHOW_FRAME, swf.END])
        self.assertEqual(movie.version, 8)
        self.assertEqual(movie.tags[0][1][0] & 0x08, 0)  # ActionScript 1/2

    def test_loads_the_movie_into_level_one_and_registers_callbacks(self):
        self.assertEqual(self.host.machine.loaded, [('blob:movie', '_level1', 0)])
        self.assertEqual(sorted(self.host.callbacks), sorted(make_movies.HOST_CALLBACKS))
        self.assertTrue(self.host.machine.stopped)
        self.assertEqual(Host(self.data, {}).machine.loaded, [])

    def test_nothing_answers_before_the_movie_has_loaded(self):
        self.assertEqual((self.host.chLoaded(), self.host.chTotal(), self.host.chCurrent(),
                          self.host.chPlaying()), (False, 0, 0, False))
        self.host.tick()
        self.host.load(PretendClip(30, loaded=False))
        self.host.tick()
        self.assertEqual((self.host.chLoaded(), self.host.chTotal(), self.host.chPlaying()),
                         (False, 0, False))
        self.host.load(PretendClip(30))
        self.assertEqual((self.host.chLoaded(), self.host.chTotal(), self.host.chCurrent()),
                         (True, 30, 0))

    def test_goto_keeps_playing_or_stopped(self):
        clip = PretendClip(30)
        self.host.load(clip)
        self.host.chGoto(9)
        self.assertEqual(clip.calls[-1], ('gotoAndPlay', 10))
        self.assertEqual(self.host.chCurrent(), 9)
        self.host.chStop()
        self.assertFalse(self.host.chPlaying())
        self.host.chGoto('4')
        self.assertEqual(clip.calls[-1], ('gotoAndStop', 5))
        self.host.tick()
        self.assertEqual((self.host.chCurrent(), self.host.chPlaying()), (4, False))
        self.host.chPlay()
        self.host.tick()
        self.assertEqual((self.host.chCurrent(), self.host.chPlaying()), (5, True))

    def test_loop_off_stops_on_the_last_frame_and_play_starts_over(self):
        for script_first in (False, True):
            with self.subTest(script_first=script_first):
                host = Host(self.data, {'movie': 'm'})
                clip = PretendClip(30)
                host.load(clip)
                host.chGoto(26)
                for _ in range(10):
                    host.tick(script_first)
                self.assertEqual((host.chCurrent(), host.chPlaying()), (29, False))
                host.chPlay()
                self.assertEqual(clip.calls[-1], ('gotoAndPlay', 1))
                host.tick(script_first)
                self.assertTrue(host.chPlaying())

    def test_loop_on_runs_past_the_last_frame(self):
        clip = PretendClip(30)
        self.host.load(clip)
        self.host.chLoop(1)
        self.host.chGoto(27)
        frames = []
        for _ in range(5):
            self.host.tick()
            frames.append(self.host.chCurrent())
        self.assertEqual(frames, [28, 29, 0, 1, 2])
        self.assertTrue(self.host.chPlaying())
        self.host.chLoop(0)
        self.host.chPlay()
        self.assertEqual(clip.calls[-1], 'play')

    def test_notices_a_movie_that_stops_or_starts_itself(self):
        clip = PretendClip(30)
        self.host.load(clip)
        self.host.tick()
        self.host.tick()
        self.assertTrue(self.host.chPlaying())
        clip.playing = False  # the movie's own stop()
        self.host.tick()
        self.host.tick()
        self.assertFalse(self.host.chPlaying())
        clip.playing = True  # its own play(), from a button say
        self.host.tick()
        self.assertTrue(self.host.chPlaying())

    def test_a_single_frame_movie_plays_while_looping(self):
        self.host.load(PretendClip(1))
        self.host.chLoop(True)
        for _ in range(3):
            self.host.tick()
        self.assertEqual((self.host.chTotal(), self.host.chCurrent(), self.host.chPlaying()),
                         (1, 0, True))


if __name__ == '__main__':
    unittest.main()
