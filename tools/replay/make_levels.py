#!/usr/bin/env python3
"""Writes the shipped levels (assets/levels/level1.tmj .. level24.tmj) and the tilesets of the
worlds from the compact descriptions below, so a level can be changed in one place and its map
stays valid Tiled JSON. With --tables it writes the generated tables of assets/levels/README.md
instead: the mechanics of each level and the difficulty figures of the replay solver.

Coordinates are map units: one tile is one unit, y up from the map's bottom, x from its left
edge. The ground surface is at y 2 unless a platform says otherwise; the character starts at
x 4.63 on it (the gameplay scene puts the level root at (-14, -2))."""

import json
import os
import random
import sys

H = 12  # rows
TOP, TOP_LEFT, TOP_RIGHT, FILL, ROCKS = 1, 2, 3, 4, 5  # tile ids of ground.tsj (firstgid 1)


def level(width, columns, objects, tileset="ground.tsj"):
    """columns: {col: surface height} (0: a pit); objects: list of (class, cx, cy, props)."""
    data = [0] * (width * H)
    for col in range(width):
        h = columns.get(col, 2)
        for y in range(h):
            row = H - 1 - y
            if y == h - 1:
                left = columns.get(col - 1, 2) < h
                right = columns.get(col + 1, 2) < h
                gid = TOP_LEFT if left and not right else TOP_RIGHT if right and not left else TOP
            else:
                gid = ROCKS if (col * 7 + y) % 5 == 0 else FILL
            data[row * width + col] = gid
    objs = []
    for i, (cls, cx, cy, props) in enumerate(objects, start=1):
        o = {"id": i, "class": cls, "name": props.pop("name", ""),
             "x": round(cx * 100 - 50, 2), "y": round((H - cy) * 100 - 50, 2),
             "width": 100, "height": 100, "rotation": 0, "visible": True}
        plist = []
        for k, v in props.items():
            t = "bool" if isinstance(v, bool) else "int" if isinstance(v, int) else \
                "float" if isinstance(v, float) else "string"
            if isinstance(v, tuple) and v[0] == "object":
                t, v = "object", v[1]
            plist.append({"name": k, "type": t, "value": v})
        if plist:
            o["properties"] = plist
        objs.append(o)
    return {
        "type": "map", "version": "1.10", "tiledversion": "1.10.2",
        "orientation": "orthogonal", "renderorder": "right-down", "infinite": False,
        "width": width, "height": H, "tilewidth": 100, "tileheight": 100,
        "nextlayerid": 3, "nextobjectid": len(objs) + 1,
        "tilesets": [{"firstgid": 1, "source": tileset}],
        "layers": [
            {"id": 1, "type": "tilelayer", "name": "Ground", "width": width, "height": H,
             "x": 0, "y": 0, "opacity": 1, "visible": True, "data": data,
             "properties": [{"name": "collides", "type": "bool", "value": True},
                            {"name": "layer", "type": "string", "value": "Ground"},
                            {"name": "sortingOrder", "type": "int", "value": 0}]},
            {"id": 2, "type": "objectgroup", "name": "Props", "x": 0, "y": 0, "opacity": 1,
             "visible": True, "draworder": "topdown", "objects": objs},
        ],
    }


def coins(x0, n, y=2.5, step=1.0):
    return [("coin", x0 + i * step, y, {}) for i in range(n)]


def turn(x):
    """An enemy turns where its probe meets this marker: before a pad or a raised block, which
    its probe cannot tell from the ground it walks on, and where a bridge of shaking or hidden
    tiles begins, which it must not cross. The marker stands on the ground line at x."""
    return ("enemyturn", x, 2.5, {})


def pits(*ranges):
    out = {}
    for a, b in ranges:
        for c in range(a, b + 1):
            out[c] = 0
    return out


def raised(a, b, h):
    return {c: h for c in range(a, b + 1)}


# Level 1: coins, a hidden bridge, a jump tile, an enemy, an explosive, a checkpoint.
L1 = level(64, {**pits((17, 20), (44, 45))}, [
    *coins(8, 4),
    ("hiddentile", 16.5, 1.5, {}),                      # bridges columns 17..20
    *coins(17.5, 4, 3.0),
    ("checkpoint", 24.5, 2.5, {}),
    ("jumptile", 29.5, 2.5, {}),
    *coins(29.5, 3, 5.0),
    ("enemy", 37.5, 2.5, {"moveSpeed": 1.0}),         # between the jump tile and the pit
    ("tnt", 41.5, 2.5, {}),
    *coins(44, 2, 4.0),
    ("coin", 50.5, 2.5, {}),
    ("checkpoint", 52.5, 2.5, {}),
    *coins(54.5, 3),
    ("door", 60.5, 2.5, {"name": "DoorComplete"}),
])

# Level 2: a ledge to hop up, a ledge to climb, shaking tiles over a pit, a pad, an enemy.
L2 = level(70, {**raised(14, 19, 4), **raised(26, 31, 5), **pits((36, 40)), **pits((52, 53))}, [
    *coins(8, 3),
    ("ledge", 13.5, 2.2, {}),                           # hop up onto the 2-high step
    *coins(15, 3, 4.5),
    ("checkpoint", 22.5, 2.5, {}),
    ("ledgeclimb", 25.6, 2.5, {}),                      # climb the 3-high wall
    *coins(27, 3, 5.5),
    ("shakingtile", 36.5, 1.75, {}),
    ("shakingtile", 37.5, 1.75, {}),
    ("shakingtile", 38.5, 1.75, {}),
    ("shakingtile", 39.5, 1.75, {}),
    ("shakingtile", 40.5, 1.75, {}),
    *coins(37, 4, 2.5),
    turn(41.1),                                         # the shaking tiles end at 41
    ("enemy", 47.5, 2.5, {"moveSpeed": 1.0}),
    turn(49.9),
    ("pad", 50.5, 2.5, {}),
    *coins(52, 2, 5.0),
    ("checkpoint", 57.5, 2.5, {}),
    *coins(59, 3),
    ("door", 66.5, 2.5, {"name": "DoorComplete"}),
])

# Level 3: a bar to hang from across a pit, a hand pickup on a high step, explosives,
# enemies, a jump tile, shaking tiles and a hidden bridge.
L3 = level(78, {**pits((15, 17)), **raised(24, 27, 5), **pits((33, 34)), **pits((46, 49)),
                **pits((60, 62))}, [
    *coins(7, 3),
    ("ledgehang", 14.5, 5.0, {}),                       # swing over the pit 15..17
    ("checkpoint", 20.5, 2.5, {}),
    ("pickup", 25.5, 6.0, {"index": 3}),                # up on the 3-high block
    ("jumptile", 22.5, 2.5, {}),
    *coins(24.5, 4, 6.5),
    turn(28.1),                                         # the block ends at 28
    ("enemy", 30.5, 2.5, {"moveSpeed": 1.0}),
    turn(32.9),
    ("shakingtile", 33.5, 1.75, {}),
    ("shakingtile", 34.5, 1.75, {}),
    ("tnt", 38.5, 2.5, {}),
    *coins(40, 3),
    ("hiddentile", 45.5, 1.5, {}),                      # bridges columns 46..49
    *coins(46.5, 4, 3.0),
    ("checkpoint", 52.5, 2.5, {}),
    turn(50.1),
    ("enemy", 56.5, 2.5, {"moveSpeed": 1.0}),
    turn(57.9),
    ("pad", 58.5, 2.5, {}),
    *coins(60.5, 3, 5.5),
    *coins(69, 3),
    ("door", 74.5, 2.5, {"name": "DoorComplete"}),
])



class Course:
    """A level laid out left to right from pieces, each a few columns wide; `x` is the next
    free column. Pieces put turn markers where a patrolling enemy must not walk on."""

    def __init__(self):
        self.x = 0
        self.columns = {}
        self.objects = []
        self.last_checkpoint = 0
        self.pieces = []  # (first column, next free column, name, args) of each piece

    def add(self, *objs):
        self.objects.extend(objs)

    def run(self, n, n_coins=0, y=2.5):
        self.add(*coins(self.x + 1.5, min(n_coins, max(n - 2, 0)), y))
        self.x += n

    def gap(self, w=2):
        """A pit to jump, with coins over it."""
        self.columns.update(pits((self.x, self.x + w - 1)))
        self.add(*coins(self.x + 0.5, w, 4.0))
        self.x += w
        self.run(3)

    def hidden(self):
        """A pit of four that a hidden bridge covers once the character passes its trigger."""
        self.add(("hiddentile", self.x - 0.5, 1.5, {}))
        self.columns.update(pits((self.x, self.x + 3)))
        self.add(*coins(self.x + 0.5, 4, 3.0))
        self.x += 4
        self.run(3)

    def jumptile(self):
        """A jump tile under a row of high coins."""
        self.add(("jumptile", self.x + 0.5, 2.5, {}), *coins(self.x + 0.5, 3, 5.0))
        self.x += 1
        self.run(4)

    def enemy(self, n=8, speed=1.0):
        """A patrol between two markers on flat ground."""
        self.add(turn(self.x + 0.1), ("enemy", self.x + n / 2 + 0.5, 2.5, {"moveSpeed": speed}),
                 turn(self.x + n - 0.1))
        self.x += n

    def tnt(self, lead=3):
        """An explosive on flat ground, a few steps from whatever came before; a smaller
        `lead` puts it sooner, leaving more room after it in the same width."""
        self.x += lead
        self.add(("tnt", self.x + 1.5, 2.5, {}))
        self.x += 6 - lead
        self.run(1)

    def droptnt(self):
        """A wall to climb whose far side drops onto an explosive: the jump must come before
        the edge."""
        self.climb()
        self.x -= 3
        self.add(("tnt", self.x + 3.5, 2.5, {}))
        self.x += 5
        self.run(2)

    def ledge(self, n=6):
        """A two-high step to hop onto."""
        self.add(turn(self.x - 0.9), ("ledge", self.x - 0.5, 2.2, {}),
                 *coins(self.x + 1, n - 2, 4.5))
        self.columns.update(raised(self.x, self.x + n - 1, 4))
        self.x += n
        self.run(3)

    def climb(self, n=6):
        """A three-high wall to climb."""
        self.add(turn(self.x - 0.9), ("ledgeclimb", self.x - 0.4, 2.5, {}),
                 *coins(self.x + 1, n - 2, 5.5))
        self.columns.update(raised(self.x, self.x + n - 1, 5))
        self.x += n
        self.run(3)

    def hang(self):
        """A bar to swing from across a pit of three."""
        self.add(("ledgehang", self.x - 0.5, 5.0, {}))
        self.columns.update(pits((self.x, self.x + 2)))
        self.x += 3
        self.run(4)

    def shaky(self, w=5):
        """Shaking tiles over a pit: they give way a moment after they are touched."""
        self.add(turn(self.x - 0.9))
        self.columns.update(pits((self.x, self.x + w - 1)))
        for i in range(w):
            self.add(("shakingtile", self.x + i + 0.5, 1.75, {}))
        self.add(*coins(self.x + 1, w - 1, 2.5))
        self.x += w
        self.add(turn(self.x + 0.1))
        self.run(3)

    def pad(self, w=3):
        """A double-jump pad before a pit of `w`; its throw carries over the pit."""
        self.add(turn(self.x - 0.6), ("pad", self.x + 0.5, 2.5, {}))
        self.columns.update(pits((self.x + 2, self.x + 1 + w)))
        self.add(*coins(self.x + 2.5, w, 5.5 if w <= 3 else 6.0))
        self.x += 2 + w
        self.run(3)

    def pickup(self, index):
        """A hand pickup on a high block that a jump tile throws the character onto."""
        self.add(("jumptile", self.x + 0.5, 2.5, {}))
        self.columns.update(raised(self.x + 2, self.x + 5, 5))
        self.add(("pickup", self.x + 3.5, 6.0, {"index": index}), *coins(self.x + 2.5, 4, 6.5),
                 turn(self.x + 6.1))
        self.x += 6
        self.run(3)

    # Pieces that combine two hazards with little room between them.
    def gapenemy(self, speed=1.5, room=4):
        """A pit, and a patrol `room` steps past where the jump lands."""
        self.columns.update(pits((self.x, self.x + 1)))
        self.x += 2
        self.run(room)
        self.enemy(6, speed)

    def doublegap(self):
        """Two pits with one column of ground between them."""
        self.columns.update(pits((self.x, self.x + 1), (self.x + 3, self.x + 4)))
        self.add(("coin", self.x + 2.5, 3.0, {}))
        self.x += 5
        self.run(3)

    def gaptnt(self):
        """An explosive just past a pit."""
        self.columns.update(pits((self.x, self.x + 1)))
        self.add(("tnt", self.x + 3.5, 2.5, {}))
        self.x += 5
        self.run(2)

    def widepad(self):
        """A pit of five that only a pad's throw clears."""
        self.pad(5)

    def hanggap(self):
        """A bar over a pit, then a pit of one a step after the landing (a pit of two there
        was cleared by a jump that won at one frame only, a frame off dropping the character
        into it)."""
        self.hang()
        self.x -= 3
        self.columns.update(pits((self.x, self.x)))
        self.add(("coin", self.x + 0.5, 4.0, {}))
        self.x += 1
        self.run(4)  # the piece keeps its width, so what follows stays where it was

    def checkpoint(self):
        self.add(("checkpoint", self.x + 0.5, 2.5, {}))
        self.last_checkpoint = self.x
        self.x += 2

    def finish(self, tileset, closing=False):
        # A checkpoint shortly before the door, so that a long level has one past its first
        # minute; `closing` puts one right before the door.
        if self.x - self.last_checkpoint > 20:
            self.checkpoint()
        self.run(2, 2)
        if closing:
            self.checkpoint()
        self.add(("door", self.x + 3.5, 2.5, {"name": "DoorComplete"}))
        self.x += 8
        return level(self.x, self.columns, self.objects, tileset)


def course(tileset, seed, pieces, length, every=45, closing=False, ease=None):
    """A level of about `length` columns: the pieces drawn from `pieces` (names of Course
    methods, or (name, args...)) in a shuffled round, flat runs between them, a checkpoint
    every `every` columns or so. `ease` maps the number of a piece in the level (from 1) to a
    milder form of it, for a place whose jump won at one frame only."""
    c = Course()
    rnd = random.Random(seed)
    c.run(8, 3)
    deck = []
    while c.x < length:
        if not deck:
            deck = list(pieces)
            rnd.shuffle(deck)
        piece = deck.pop()
        piece = (ease or {}).get(len(c.pieces) + 1, piece)
        name, args = (piece, ()) if isinstance(piece, str) else (piece[0], piece[1:])
        start = c.x
        getattr(c, name)(*args)
        c.pieces.append((start, c.x, name, args))
        c.run(rnd.choice((2, 3, 4, 5)), rnd.choice((0, 2, 3)))
        if c.x - c.last_checkpoint >= every:
            c.checkpoint()
            c.run(2)
    COURSES.append(c)
    return c.finish(tileset, closing)


COURSES = []  # the Course of each level made by course(), for looking up where a piece lies


GRASS_TILES, SNOW_TILES, CAVE_TILES = "ground.tsj", "snow.tsj", "cave.tsj"

# World 1, grass hills, after its three short openers: the ledges, pads and jump tiles, the
# bar, enemies and explosives, then all of them together. Within a world the levels are in
# the order of the solver's figures (assets/levels/README.md).
LEVELS = [L1, L2, L3]
LEVELS += [
    course(GRASS_TILES, 4, ["ledge", "climb", "gap", "ledge"], 130),
    course(GRASS_TILES, 6, ["pad", "jumptile", "gap", "hidden", "widepad"], 160),
    course(GRASS_TILES, 5, ["hang", "gap", "hang", "climb"], 190),
    course(GRASS_TILES, 7, ["enemy", "tnt", "gap", "enemy", "ledge", "gaptnt"], 230),
    course(GRASS_TILES, 8, ["enemy", "tnt", "hang", "pad", "climb", "shaky", ("pickup", 4),
                            "hidden", "gapenemy", "doublegap", "droptnt"], 270, closing=True),
]
# World 2, snow and ice: ice that gives way, then jump tiles and bars, hidden bridges, pads,
# then mixes.
LEVELS += [
    course(SNOW_TILES, 9, ["shaky", "gap", ("shaky", 4)], 190),
    course(SNOW_TILES, 12, ["hang", "jumptile", "shaky", ("pickup", 6), "ledge", "doublegap"], 220),
    course(SNOW_TILES, 10, ["hidden", "gap", "enemy", "shaky"], 240),
    course(SNOW_TILES, 11, ["pad", "widepad", "jumptile", "gap", "tnt"], 260),
    course(SNOW_TILES, 13, ["enemy", "ledge", "climb", "tnt", "gapenemy", "gaptnt"], 280,
           closing=True),
    course(SNOW_TILES, 14, ["shaky", ("enemy", 6, 1.5), "hidden", "hanggap", "tnt", "doublegap",
                            "gapenemy"], 300),
    # A step more before its patrols after a pit: the enemy came at the landing so that only
    # a jump out of the pit at one frame got past it.
    course(SNOW_TILES, 15, ["widepad", "shaky", ("enemy", 6, 1.5), "climb", "hanggap",
                            ("pickup", 8), "doublegap", "gaptnt", ("gapenemy", 1.5, 5),
                            "droptnt"], 330),
    course(SNOW_TILES, 116, ["shaky", ("shaky", 7), ("gapenemy", 2.0), "hidden", "widepad",
                            "hanggap", "ledge", "gaptnt", "doublegap", "doublegap", "droptnt"],
           370, every=50),
]
# World 3, night caves: bars over pits, walls, hidden bridges, explosives, then everything,
# faster enemies.
LEVELS += [
    course(CAVE_TILES, 17, ["hang", "climb", "gap"], 220),
    # Its 13th piece, an explosive, came so late that the jump over it landed at the pit of
    # the bar after it.
    course(CAVE_TILES, 18, ["climb", "ledge", "tnt", "hang", "hanggap"], 250,
           ease={13: ("tnt", 2)}),
    course(CAVE_TILES, 20, ["hidden", ("gapenemy", 1.5), "shaky", "jumptile", "doublegap"], 270),
    course(CAVE_TILES, 21, ["widepad", ("shaky", 6), "hanggap", "gaptnt", ("pickup", 10),
                            "gapenemy"], 290),
    course(CAVE_TILES, 319, ["tnt", "gaptnt", ("enemy", 6, 1.5), "gap", "doublegap"], 310),
    course(CAVE_TILES, 922, [("gapenemy", 2.0), "climb", "hidden", "doublegap", "widepad",
                             "gaptnt", "hanggap", "droptnt"], 340),
    course(CAVE_TILES, 123, ["hanggap", ("shaky", 7), ("gapenemy", 2.0), "ledge", "gaptnt",
                            "widepad", "hidden", "doublegap", "doublegap", "droptnt"], 370,
           every=50),
    course(CAVE_TILES, 24, ["hanggap", ("shaky", 7), ("gapenemy", 2.0), "climb", "gaptnt",
                            "widepad", "hidden", "doublegap", ("pickup", 12), "jumptile",
                            "doublegap", "gapenemy", "droptnt"], 420, every=50),
]


def tileset(name, art):
    """The image-collection tileset of a world: top, its two ends, fill and a rocky fill."""
    parts = ("top", "top_left", "top_right", "fill", "fill_rocks")
    return {"name": name, "type": "tileset", "version": "1.10", "tiledversion": "1.10.2",
            "tilewidth": 100, "tileheight": 100, "tilecount": len(parts), "columns": 0,
            "grid": {"orientation": "orthogonal", "width": 1, "height": 1},
            "margin": 0, "spacing": 0,
            "tiles": [{"id": i, "image": "../art/level/%s_%s.svg" % (art, p),
                       "imagewidth": 100, "imageheight": 100} for i, p in enumerate(parts)]}


TILESETS = {SNOW_TILES: tileset("snow", "snow"), CAVE_TILES: tileset("cave", "cave")}

MECHANICS = [  # (column of the table, classes that show it)
    ("coins", {"coin"}), ("enemies", {"enemy"}), ("explosives", {"tnt"}),
    ("checkpoints", {"checkpoint"}), ("hand pickup", {"pickup"}), ("ledge hop", {"ledge"}),
    ("ledge climb", {"ledgeclimb"}), ("hang bar", {"ledgehang"}), ("jump tiles", {"jumptile"}),
    ("pads", {"pad"}), ("shaking tiles", {"shakingtile"}), ("hidden tiles", {"hiddentile"}),
    ("exit door", {"door"}),
]


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def replace_section(text, heading, body):
    """The section under `heading` (up to the next heading of its level) replaced by `body`;
    added at the end when the file has none."""
    lines = text.split("\n")
    try:
        start = lines.index(heading)
    except ValueError:
        return text.rstrip("\n") + "\n\n" + heading + "\n\n" + body.rstrip("\n") + "\n"
    end = start + 1
    while end < len(lines) and not lines[end].startswith("## "):
        end += 1
    tail = lines[end:]
    return "\n".join(lines[:start + 1] + ["", body.rstrip("\n"), ""] + tail).rstrip("\n") + "\n"


def tables(out):
    worlds = json.load(open(os.path.join(out, "worlds.json")))["worlds"]
    world_of = {}
    for w in worlds:
        for n in range(w["first"], w["first"] + w["count"]):
            world_of[n] = w["name"]
    rows = ["| level | world | " + " | ".join(m for m, _ in MECHANICS) + " |",
            "|---|---|" + "---|" * len(MECHANICS)]
    uses = {m: 0 for m, _ in MECHANICS}
    for n in range(1, len(LEVELS) + 1):
        classes = {o["class"] for o in json.load(open(os.path.join(out, "level%d.tmj" % n)))
                   ["layers"][1]["objects"]}
        marks = []
        for m, cls in MECHANICS:
            here = bool(classes & cls)
            uses[m] += here
            marks.append("x" if here else "")
        rows.append("| %d | %s | %s |" % (n, world_of.get(n, ""), " | ".join(marks)))
    rows.append("| levels | | " + " | ".join(str(uses[m]) for m, _ in MECHANICS) + " |")
    mechanics = ("Generated by `tools/replay/make_levels.py --tables` from the level files: an x "
                 "where a level holds the mechanic, and the number of levels that hold each.\n\n"
                 + "\n".join(rows))
    figures = {f["level"]: f for f in json.load(open(os.path.join(out, "difficulty.json")))["levels"]}
    rows = ["| level | world | seconds | last checkpoint (s) | jumps | pad waits "
            "| tightest slack (frames, earlier/later, which jump) | slack, the rest held "
            "| deaths of the rule player |",
            "|---|---|---|---|---|---|---|---|---|"]
    for n in range(1, len(LEVELS) + 1):
        f = figures.get(n)
        if not f:
            rows.append("| %d | %s | | | | | not measured | | |" % (n, world_of.get(n, "")))
            continue
        cap = lambda v: "%d+" % v if v >= 8 else "%d" % v  # tried up to 8 frames each way
        slack = "%d (-%s/+%s, jump %d)" % (f["slack"], cap(f["slackEarlier"]),
                                            cap(f["slackLater"]), f.get("slackJump", 0)) \
            if f["slack"] >= 0 else "no inputs"
        # Figures from before the held window had its own name: the same measure.
        held = f.get("slackHeld", f["slack"] if "slackJump" not in f else -1)
        held = "%d" % held if held >= 0 else ""
        deaths = "%d%s" % (f["ruleDeaths"], "" if f["ruleWon"] else ", not won")
        checkpoint = "%.1f" % f["lastCheckpoint"] if f.get("lastCheckpoint", -1) >= 0 else ""
        rows.append("| %d | %s | %.1f | %s | %d | %d | %s | %s | %s |" % (
            n, world_of.get(n, ""), f["seconds"], checkpoint, f["jumps"], f["padWaits"], slack,
            held, deaths))
    difficulty = (
        "Generated by `tools/replay/make_levels.py --tables` from `difficulty.json`, which "
        "`tools/replay/make_replays.sh` (the replay solver) writes. Per level: the seconds the "
        "solver's winning run takes to the door, and when it touches its last checkpoint; the "
        "jump taps and the stops on double-jump pads "
        "it needs; the tightest timing window of those inputs as a player has it (for each "
        "jump, how many frames earlier and later it may start, tried up to 8 frames each way, "
        "and the level still be won, with the later jumps either kept at their frames, where the "
        "run at its steady pace brings the character to the same places, or moved by as much "
        "as the jump, as after a landing on a step or a climb that comes sooner or later; the "
        "smallest sum over the jumps, 0 for a jump that wins at one frame only, and which jump "
        "that is, counted from the first); the same window with the other jumps always kept "
        "at their frames; and how often a "
        "rule-following player dies (it holds run and jumps only when the ground ends a step "
        "ahead, a wall stands ahead or an enemy or explosive is close ahead, and is revived "
        "through the rewarded ad after each death, at most 10 times).\n\n" + "\n".join(rows))
    readme = os.path.join(out, "README.md")
    text = open(readme).read() if os.path.exists(readme) else "# Levels\n"
    text = replace_section(text, "## Difficulty", difficulty)
    text = replace_section(text, "## Mechanics by level", mechanics)
    with open(readme, "w") as f:
        f.write(text)
    print("wrote the tables of", readme)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "assets", "levels")
    if sys.argv[1:] == ["--tables"]:
        tables(out)
        sys.exit(0)
    for name, ts in TILESETS.items():
        write_json(os.path.join(out, name), ts)
    for n, m in enumerate(LEVELS, start=1):
        write_json(os.path.join(out, "level%d.tmj" % n), m)
    print("wrote %d levels and %d tilesets" % (len(LEVELS), len(TILESETS)))
