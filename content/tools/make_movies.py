#!/usr/bin/env python3
"""Writes the reader's Flash movies with our own SWF writer (swf.py).

The host movie, src/flashweb/host.swf, is a template. The Flash emulator the reader uses has
no frame control of its own, so the player loads this small ActionScript 2 movie at level 0
and the real movie into _level1 (its URL comes in the FlashVar "movie"). The host answers the
player page through ExternalInterface callbacks, frames counted from 0:
    chGoto(n)    go to frame n, keeping the movie playing if it played, stopped otherwise
    chCurrent()  the current frame;  chTotal()  the frame count (0 until the movie has loaded)
    chPlay()     play (from the start when the movie stands on its last frame with loop off)
    chStop()     stop;  chPlaying()  whether the movie's timeline advances (false until loaded)
    chLoop(flag) loop on or off (off at first: the movie then stops on its last frame)
    chLoaded()   whether _level1 has loaded completely
A loaded movie plays on its host's stage at its host's frame rate, so before use the player
copies into the template the real movie's frame rectangle and frame rate (header) and its
background colour (the SetBackgroundColor tag). That is why the template keeps its tags in this
fixed order: FileAttributes, SetBackgroundColor, DoAction, ShowFrame, End.

The other movies: the test movies under tests/fixtures/flash/ and the demo's animated map of
the rivers, content/demo/movies/rivers.swf.

Run:  python3 content/tools/make_movies.py [output root, the repository by default]
Every run writes the same bytes.
"""

import hashlib
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import swf  # noqa: E402
from swf import Movie, Shape, matrix, place_object2, remove_object2  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))

HOST = 'src/flashweb/host.swf'
FRAMES30 = 'tests/fixtures/flash/frames30.swf'
AS3 = 'tests/fixtures/flash/as3.swf'
BAD = 'tests/fixtures/flash/bad.swf'
RIVERS = 'content/demo/movies/rivers.swf'

# The callbacks the host registers, in the order it registers them.
HOST_CALLBACKS = ['chGoto', 'chCurrent', 'chTotal', 'chPlay', 'chStop', 'chPlaying', 'chLoop',
                  'chLoaded']

# The demo movie's button: the window's HTML view opens the essay about the Kemzha.
RIVERS_COMMAND = ('html_load', 'mm_text*essays\\zemlya\\kemzha.htm')


# ------------------------------------------------------------------ host

def get_path(a, path):
    """Pushes the value of a dotted path: a variable, then members."""
    first, *rest = path.split('.')
    a.push(first).get_variable()
    for name in rest:
        a.push(name).get_member()
    return a


def call_method(a, path, name, nargs=0):
    """Calls a method of the object at path; its nargs arguments are already on the stack
    (last argument pushed first). The result stays on the stack."""
    a.push(nargs)
    get_path(a, path)
    return a.push(name).call_method()


def host_movie():
    m = Movie(550, 400, frame_rate=12, version=8, background=(255, 255, 255))
    a = m.actions()

    # The state lives on the host's timeline, where the functions below find it.
    a.push('playing', True).set_variable()
    a.push('looping', False).set_variable()
    a.push('last', -1).set_variable()

    f = m.actions()
    # A placeholder level reports no bytes: wait for the real movie's total.
    f.push('mc', '_level1').get_variable().define_local()
    get_path(f, 'mc._totalframes').push(0).greater().not_().if_('no')
    call_method(f, 'mc', 'getBytesTotal').push(0).greater().not_().if_('no')
    call_method(f, 'mc', 'getBytesLoaded')
    call_method(f, 'mc', 'getBytesTotal')
    f.equals2().not_().if_('no')
    f.push(True).return_()
    f.label('no').push(False).return_()
    a.define_function('chLoaded', [], f)

    f = m.actions()
    f.call('chLoaded').not_().if_('no')
    get_path(f, '_level1._totalframes').return_()
    f.label('no').push(0).return_()
    a.define_function('chTotal', [], f)

    f = m.actions()
    f.call('chLoaded').not_().if_('no')
    get_path(f, '_level1._currentframe').push(1).subtract().return_()
    f.label('no').push(0).return_()
    a.define_function('chCurrent', [], f)

    f = m.actions()
    f.push('n').get_variable().to_number().push(1).add2()
    f.push('playing').get_variable().if_('play')
    call_method(f, '_level1', 'gotoAndStop', 1).pop().jump('done')
    f.label('play')
    call_method(f, '_level1', 'gotoAndPlay', 1).pop()
    f.label('done').push('last', -1).set_variable()
    a.define_function('chGoto', ['n'], f)

    f = m.actions()
    f.push('looping').get_variable().if_('play')
    get_path(f, '_level1._currentframe')
    get_path(f, '_level1._totalframes')
    f.less2().if_('play')
    # Standing on the last frame with loop off: play starts over.
    f.push(1)
    call_method(f, '_level1', 'gotoAndPlay', 1).pop().jump('done')
    f.label('play')
    call_method(f, '_level1', 'play').pop()
    f.label('done').push('playing', True).set_variable().push('last', -1).set_variable()
    a.define_function('chPlay', [], f)

    f = m.actions()
    call_method(f, '_level1', 'stop').pop()
    f.push('playing', False).set_variable().push('last', -1).set_variable()
    a.define_function('chStop', [], f)

    f = m.actions()
    f.call('chLoaded').not_().if_('no')
    f.push('playing').get_variable().return_()
    f.label('no').push(False).return_()
    a.define_function('chPlaying', [], f)

    f = m.actions()
    f.push('looping', 'flag').get_variable().not_().not_().set_variable()
    a.define_function('chLoop', ['flag'], f)

    for name in HOST_CALLBACKS:
        a.push(name).get_variable().push(None, name)
        call_method(a, 'flash.external.ExternalInterface', 'addCallback', 3).pop()

    # Every frame: stop on the last frame when loop is off, and tell from the frame number
    # whether the movie's timeline advances (the movie may stop or start itself).
    f = m.actions()
    f.call('chLoaded').not_().if_('done')
    f.push('mc', '_level1').get_variable().define_local()
    f.push('cur')
    get_path(f, 'mc._currentframe').define_local()
    f.push('tot')
    get_path(f, 'mc._totalframes').define_local()
    f.push('playing').get_variable().not_().if_('watch')
    f.push('looping').get_variable().if_('watch')
    f.push('cur').get_variable().push('tot').get_variable().less2().if_('watch')
    call_method(f, 'mc', 'stop').pop()
    f.push('playing', False).set_variable().jump('remember')
    f.label('watch')
    f.push('last').get_variable().push(-1).equals2().if_('remember')
    f.push('tot').get_variable().push(2).less2().if_('remember')
    f.push('playing', 'cur').get_variable().push('last').get_variable().equals2().not_() \
        .set_variable()
    f.label('remember').push('last', 'cur').get_variable().set_variable()
    f.label('done')
    a.push('onEnterFrame').define_function('', [], f).set_variable()

    a.push('movie').get_variable().not_().if_('nomovie')
    a.push('movie').get_variable().push('_level1').get_url2()
    a.label('nomovie')
    # The host has one frame and never moves on.
    a.stop()

    m.add(swf.do_action(a)).frame()
    return m.to_bytes()


# ------------------------------------------------------------------ test movies

def square(size, colour):
    s = Shape()
    s.use(fill=s.fill(colour))
    return s.rectangle(0, 0, size, size)


def frames30_movie():
    """320x240, 10 fps, 30 frames. A 40-pixel blue square moves right 9 pixels a frame
    (left edge at 10 + 9 * frame, top 100, frames from 0) and a bar at the bottom grows 10
    pixels a frame (width 10 * (frame + 1)), so a picture tells the frame. Labels "start",
    "middle" and "end" on frames 0, 15 and 29; FSCommand("hello", "мир") on frame 4 and
    FSCommand("tick", "") on frame 9. No stop: the movie loops."""
    m = Movie(320, 240, frame_rate=10, version=8, background=(240, 240, 232))
    box = m.shape(square(40, (30, 80, 200)))
    bar = Shape()
    bar.use(fill=bar.fill((200, 60, 40)))
    bar.rectangle(0, 0, 10, 10)
    bar_id = m.shape(bar)
    labels = {0: 'start', 15: 'middle', 29: 'end'}
    commands = {4: ('hello', 'мир'), 9: ('tick', '')}
    for i in range(30):
        if i in labels:
            m.label(labels[i])
        first = i == 0
        m.add(place_object2(1, box if first else None, matrix(10 + 9 * i, 100), move=not first))
        m.add(place_object2(2, bar_id if first else None, matrix(0, 225, scale=(i + 1, 1.0)),
                            move=not first))
        if i in commands:
            m.add(swf.do_action(m.actions().fscommand(*commands[i])))
        m.frame()
    return m.to_bytes()


def as3_movie():
    """An ActionScript 3 movie (the file attributes say so) of 10 frames of shapes, no code."""
    m = Movie(200, 150, frame_rate=10, version=10, background=(255, 255, 255), as3=True)
    disc = Shape()
    disc.use(fill=disc.fill((20, 150, 90)), line=disc.line(2, (0, 60, 30)))
    disc.circle(0, 0, 20)
    disc_id = m.shape(disc)
    for i in range(10):
        m.add(place_object2(1, disc_id if i == 0 else None, matrix(30 + 14 * i, 75),
                            move=i != 0))
        m.frame()
    return m.to_bytes()


def bad_movie():
    """An uncompressed signature followed by bytes that make no movie."""
    out = b''
    seed = b'not a movie'
    while len(out) < 200:
        seed = hashlib.sha256(seed).digest()
        out += seed
    return b'FWS' + out[:200]


# ------------------------------------------------------------------ the rivers

SEA = (118, 168, 208)
LAND = (181, 190, 128)
FOREST = (146, 168, 104)
MARSH = (160, 176, 126)
RIDGE = (150, 126, 96)
LAKE = (140, 190, 224)
RIVER = (40, 100, 188)
TOWN = (176, 40, 36)


def smooth(points, steps=8):
    """A Catmull-Rom curve through the points, as a polyline."""
    pts = [points[0]] + list(points) + [points[-1]]
    out = [points[0]]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(1, steps + 1):
            t = s / steps
            out.append(tuple(
                0.5 * (2 * p1[k] + (p2[k] - p0[k]) * t
                       + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t * t
                       + (3 * p1[k] - p0[k] - 3 * p2[k] + p3[k]) * t * t * t)
                for k in (0, 1)))
    return out


def blob(cx, cy, rx, ry, wobble, seed, n=10):
    """A closed smooth outline around a centre, irregular by a fixed seed."""
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        r = 1 + wobble * math.sin(seed * 1.7 + i * 2.3) * math.cos(seed + i * 0.9)
        pts.append((cx + rx * r * math.cos(a), cy + ry * r * math.sin(a)))
    return closed_curve(pts)


def closed_curve(pts, steps=6):
    ring = pts[-1:] + pts + pts[:2]
    out = smooth(ring, steps)
    # Drop the lead-in and lead-out of the open curve: what remains closes on itself.
    return out[steps:-steps]


def filled(points, colour, outline=None):
    s = Shape()
    s.use(fill=s.fill(colour), line=s.line(*outline) if outline else None)
    return s.polygon(points)


# Courses from source to mouth, in stage pixels (north up, the sea along the top).
STUDENA = [(98, 268), (130, 256), (172, 258), (215, 252), (252, 244), (292, 226), (322, 203),
           (345, 172), (352, 132), (346, 96), (350, 64), (352, 40)]
YAROGA = [(34, 160), (62, 170), (92, 188), (120, 196), (150, 214), (184, 236), (213, 250)]
KEMZHA = [(298, 145), (301, 164), (308, 184), (322, 203)]
LAKE_SVETLOE = (82, 285, 30, 20)
LAKE_DOLGOE = (298, 110, 11, 36)
FORESTS = [(150, 120, 50, 30, 1), (420, 120, 45, 40, 2), (250, 310, 60, 25, 3),
           (60, 320, 40, 22, 4)]
TOWNS = [(352, 52), (215, 258), (86, 262), (298, 70)]


def mezma_course():
    """Loop after loop from the marshes of the south-east to the Studena."""
    start, mouth = (430, 330), (252, 244)
    pts = []
    for i in range(25):
        t = i / 24
        x = start[0] + (mouth[0] - start[0]) * t
        y = start[1] + (mouth[1] - start[1]) * t
        swing = 20 * math.sin(t * math.pi * 6) * (1 - t * 0.5)
        # Across the general direction of the river.
        dx, dy = mouth[0] - start[0], mouth[1] - start[1]
        n = math.hypot(dx, dy)
        pts.append((x - dy / n * swing, y + dx / n * swing))
    pts[-1] = mouth
    return pts


def land_outline():
    coast = [(0, 44), (40, 36), (80, 46), (120, 34), (170, 42), (220, 30), (270, 40), (318, 30),
             (338, 40), (366, 36), (400, 26), (440, 38), (480, 30)]
    pts = smooth(coast, 5)
    return [(-10, 44)] + pts + [(490, 30), (490, 370), (-10, 370)]


def river_pieces(course, frames, width0, width1):
    """The river as growing pieces, one a frame: polylines and their line widths."""
    line = smooth(course, 8)
    pieces = []
    per = (len(line) - 1) / frames
    for j in range(frames):
        a, b = int(round(j * per)), int(round((j + 1) * per))
        width = width0 + (width1 - width0) * (j + 0.5) / frames
        pieces.append((line[a:b + 1], width))
    return pieces


def river_shape(points, width):
    s = Shape()
    s.use(line=s.line(width, RIVER))
    s.move(*points[0])
    for p in points[1:]:
        s.line_to(*p)
    return s


def legend_button(m, depth):
    """The legend in the sea's corner, a button: a wave and an open book on a card. On
    release it sends the command that opens the essay."""
    faces = []
    for card, border in (((250, 244, 226), (120, 100, 70)), ((255, 252, 238), (40, 100, 188)),
                         ((228, 220, 196), (40, 100, 188))):
        s = Shape()
        s.use(fill=s.fill(card), line=s.line(1.5, border))
        s.move(6, 0).line_to(74, 0).curve_to(80, 0, 80, 6).line_to(80, 30) \
            .curve_to(80, 36, 74, 36).line_to(6, 36).curve_to(0, 36, 0, 30).line_to(0, 6) \
            .curve_to(0, 0, 6, 0)
        # A wave.
        s.use(fill=0, line=s.line(3, RIVER))
        s.move(10, 20).curve_to(16, 12, 22, 20).curve_to(28, 28, 34, 20).curve_to(40, 12, 44, 18)
        # An open book.
        s.use(fill=s.fill((255, 255, 255)), line=s.line(1, (90, 80, 60)))
        s.polygon([(50, 11), (61, 14), (61, 29), (50, 26)])
        s.polygon([(72, 11), (61, 14), (61, 29), (72, 26)])
        faces.append(m.shape(s))
    bid = m.new_id()
    records = [(swf.UP | swf.HIT, faces[0], 1, None, None), (swf.OVER, faces[1], 1, None, None),
               (swf.DOWN, faces[2], 1, matrix(0, 1), None)]
    release = m.actions().fscommand(*RIVERS_COMMAND)
    m.add(swf.define_button2(bid, records, [(swf.ON_RELEASE, release)]))
    m.add(place_object2(depth, bid, matrix(10, 6), name='legend'))


def rivers_movie():
    """480x360 at 12 fps, 8 seconds: the land, then the rivers drawn growing one after the
    other (a label on each river's first frame), the towns, and a pause before it starts
    again."""
    m = Movie(480, 360, frame_rate=12, version=8, background=SEA)

    def place(depth, shape):
        m.add(place_object2(depth, m.shape(shape), matrix()))

    m.label('map')
    place(1, filled(land_outline(), LAND, (1.5, (150, 140, 96))))
    depth = 2
    for cx, cy, rx, ry, seed in FORESTS:
        place(depth, filled(blob(cx, cy, rx, ry, 0.18, seed), FOREST))
        depth += 1
    place(depth, filled(blob(400, 300, 55, 35, 0.22, 5), MARSH))
    depth += 1
    # Trees on the forests and tufts on the marsh, at fixed spots.
    marks = Shape()
    marks.use(fill=marks.fill((118, 146, 84)))
    for cx, cy, rx, ry, seed in FORESTS:
        for i in range(9):
            a = seed * 2.1 + i * 2.4
            r = 0.25 + 0.5 * ((i * 7 + seed) % 9) / 9
            marks.circle(cx + rx * r * math.cos(a), cy + ry * r * math.sin(a), 3.5)
    marks.use(fill=0, line=marks.line(1.2, (96, 140, 130)))
    for i in range(12):
        x, y = 372 + (i * 37) % 60, 282 + (i * 13) % 38
        marks.move(x, y).line_to(x + 8, y)
    place(depth, marks)
    depth += 1
    # The stone ridge of the west: a row of small hills.
    ridge = Shape()
    ridge.use(fill=ridge.fill(RIDGE), line=ridge.line(1, (116, 96, 72)))
    for i in range(6):
        x, y = 16 + 8 * (i % 2), 118 + 14 * i
        ridge.polygon([(x, y + 8), (x + 7, y - 2), (x + 14, y + 8)])
    place(depth, ridge)
    depth += 1
    for cx, cy, rx, ry in (LAKE_SVETLOE, LAKE_DOLGOE):
        place(depth, filled(blob(cx, cy, rx, ry, 0.1, cx), LAKE, (1, (90, 140, 180))))
        depth += 1

    tip = Shape()
    tip.use(fill=tip.fill((255, 255, 255, 200)), line=tip.line(1.5, RIVER))
    tip.circle(0, 0, 4)
    tip_id = m.shape(tip)
    tip_depth, town_depth, legend_depth = 800, 900, 1000

    legend_button(m, legend_depth)
    m.frame()
    for _ in range(5):
        m.frame()

    depth = 100
    tip_placed = False
    for label, course, frames, w0, w1 in (('studena', STUDENA, 24, 2.5, 5),
                                          ('yaroga', YAROGA, 14, 1.5, 3),
                                          ('mezma', mezma_course(), 20, 1.5, 3.5),
                                          ('kemzha', KEMZHA, 10, 1.5, 2.5)):
        m.label(label)
        for points, width in river_pieces(course, frames, w0, w1):
            place(depth, river_shape(points, width))
            depth += 1
            x, y = points[-1]
            m.add(place_object2(tip_depth, None if tip_placed else tip_id, matrix(x, y),
                                move=tip_placed))
            tip_placed = True
            m.frame()
        if label == 'studena':
            # The river splits into arms before the sea.
            delta = Shape()
            delta.use(line=delta.line(2, RIVER))
            delta.move(350, 64).curve_to(340, 52, 332, 38)
            delta.move(350, 64).curve_to(362, 52, 368, 38)
            place(depth, delta)
            depth += 1
    m.add(remove_object2(tip_depth))

    # The towns fade in once the rivers are drawn; the picture rests until the loop.
    m.label('towns')
    dot = Shape()
    dot.use(fill=dot.fill(TOWN), line=dot.line(1.5, (255, 250, 240)))
    dot.circle(0, 0, 4.5)
    dot_id = m.shape(dot)
    for step in range(1, 7):
        fade = swf.cxform_alpha(mult=(1, 1, 1, step / 6))
        for i, (x, y) in enumerate(TOWNS):
            m.add(place_object2(town_depth + i, dot_id if step == 1 else None, matrix(x, y),
                                cxform=fade, move=step != 1))
        m.frame()
    while m.frames < 96:
        m.frame()
    return m.to_bytes()


MOVIES = [(HOST, host_movie), (FRAMES30, frames30_movie), (AS3, as3_movie), (BAD, bad_movie),
          (RIVERS, rivers_movie)]


def write_all(root):
    for path, make in MOVIES:
        target = os.path.join(root, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as f:
            f.write(make())


if __name__ == '__main__':
    write_all(sys.argv[1] if len(sys.argv) > 1 else ROOT)
