#!/usr/bin/env python3
"""Writes the three shipped levels (assets/levels/level1.tmj .. level3.tmj) from the compact
descriptions below, so a level can be changed in one place and its map stays valid Tiled JSON.

Coordinates are map units: one tile is one unit, y up from the map's bottom, x from its left
edge. The ground surface is at y 2 unless a platform says otherwise; the character starts at
x 4.63 on it (the gameplay scene puts the level root at (-14, -2))."""

import json
import os

H = 12  # rows
TOP, TOP_LEFT, TOP_RIGHT, FILL, ROCKS = 1, 2, 3, 4, 5  # tile ids of ground.tsj (firstgid 1)


def level(width, columns, objects):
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
        "tilesets": [{"firstgid": 1, "source": "ground.tsj"}],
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

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "assets", "levels")
    for name, m in (("level1", L1), ("level2", L2), ("level3", L3)):
        with open(os.path.join(out, name + ".tmj"), "w") as f:
            json.dump(m, f, indent=1)
            f.write("\n")
        print("wrote", name + ".tmj")
