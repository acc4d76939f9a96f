#!/usr/bin/env python3
"""Writes the character prefab and its animations from the hands' shared skeleton.

    python3 tools/anim/make_character.py          # writes assets/prefabs/character.json,
                                                  # assets/anim/character.json and the clips
    python3 tools/anim/make_character.py --check  # exit 1 when the files differ from the output

The skeleton (part files, joints, standing pose, draw order) comes from
assets/art/hands/hand_00/manifest.json; every hand shares it, so a hand only swaps sprites
(the prefab's SkinSwapper lists the 15 hand folders). Poses below give joint rotations in
degrees, counter-clockwise; a limb at 0 hangs straight down, so a positive thigh or arm angle
swings it forward (the art faces right) and a negative shin angle bends the knee.
"""

import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
HANDS = 15

ROOT_SCALE = 0.3      # the character's own scale; the level's timed holds tween it to 0.3
SKIN_SCALE = 3.0      # the art at 0.3 x 3 = 0.9 of its size: about 1.5 world units tall
SORTING_BASE = 100    # above tiles (0) and props (up to 50)
BACK_TINT = [0.78, 0.78, 0.85, 1]

# What each state does, as keyframes: (time, {node: degrees, "torso": (x, y) or dy}).
# Nodes left out of a key keep the standing pose of the skeleton.
STATES = {
    "idle": dict(loop=True, length=1.6, keys=[
        (0.0, {}),
        (0.8, {"torso_dy": -0.012, "head": 3, "upper_arm_front": 11, "upper_arm_back": -11,
               "lower_arm_front": 18, "lower_arm_back": 16}),
        (1.6, {}),
    ]),
    "run": dict(loop=True, length=0.5, keys=[
        (0.0, {"torso": -9, "torso_dy": -0.02, "head": 6,
               "thigh_front": 38, "shin_front": -18, "thigh_back": -32, "shin_back": -78,
               "upper_arm_front": -38, "lower_arm_front": 72, "upper_arm_back": 40,
               "lower_arm_back": 62}),
        (0.125, {"torso": -9, "torso_dy": 0.03, "head": 6,
                 "thigh_front": 4, "shin_front": -12, "thigh_back": 8, "shin_back": -92,
                 "upper_arm_front": 0, "lower_arm_front": 70, "upper_arm_back": 0,
                 "lower_arm_back": 70}),
        (0.25, {"torso": -9, "torso_dy": -0.02, "head": 6,
                "thigh_front": -32, "shin_front": -78, "thigh_back": 38, "shin_back": -18,
                "upper_arm_front": 40, "lower_arm_front": 62, "upper_arm_back": -38,
                "lower_arm_back": 72}),
        (0.375, {"torso": -9, "torso_dy": 0.03, "head": 6,
                 "thigh_front": 8, "shin_front": -92, "thigh_back": 4, "shin_back": -12,
                 "upper_arm_front": 0, "lower_arm_front": 70, "upper_arm_back": 0,
                 "lower_arm_back": 70}),
        (0.5, "first"),
    ]),
    "air": dict(loop=True, length=0.6, keys=[
        (0.0, {"torso": -4, "thigh_front": 55, "shin_front": -75, "thigh_back": 12,
               "shin_back": -48, "upper_arm_front": 128, "lower_arm_front": 28,
               "upper_arm_back": -45, "lower_arm_back": 30, "head": 4}),
        (0.3, {"torso": -4, "thigh_front": 50, "shin_front": -68, "thigh_back": 16,
               "shin_back": -55, "upper_arm_front": 136, "lower_arm_front": 20,
               "upper_arm_back": -52, "lower_arm_back": 26, "head": 6}),
        (0.6, "first"),
    ]),
    "fallen": dict(loop=True, length=0.4, keys=[
        (0.0, {"torso": 8, "head": 12, "upper_arm_front": 132, "lower_arm_front": -20,
               "upper_arm_back": -132, "lower_arm_back": 20, "thigh_front": 30,
               "shin_front": -40, "thigh_back": -25, "shin_back": -50}),
        (0.2, {"torso": 12, "head": 16, "upper_arm_front": 100, "lower_arm_front": 30,
               "upper_arm_back": -100, "lower_arm_back": -30, "thigh_front": -10,
               "shin_front": -60, "thigh_back": 25, "shin_back": -30}),
        (0.4, "first"),
    ]),
    "ledgelaunch": dict(loop=False, length=0.35, keys=[
        (0.0, {"torso": -14, "torso_dy": -0.14, "head": 10, "thigh_front": 70,
               "shin_front": -105, "thigh_back": 55, "shin_back": -100,
               "upper_arm_front": -55, "lower_arm_front": 30, "upper_arm_back": -60,
               "lower_arm_back": 25}),
        (0.18, {"torso": -6, "torso_dy": 0.04, "head": 2, "thigh_front": -6, "shin_front": -4,
                "thigh_back": -14, "shin_back": -10, "upper_arm_front": 138,
                "lower_arm_front": 20, "upper_arm_back": 128, "lower_arm_back": 25}),
        (0.35, {"torso": -4, "head": 2, "thigh_front": 30, "shin_front": -50,
                "thigh_back": 10, "shin_back": -40, "upper_arm_front": 125,
                "lower_arm_front": 25, "upper_arm_back": 115, "lower_arm_back": 30}),
    ]),
    "climb": dict(loop=True, length=0.7, keys=[
        (0.0, {"torso": 6, "head": 8, "upper_arm_front": 140, "lower_arm_front": 25,
               "upper_arm_back": 100, "lower_arm_back": 55, "thigh_front": 42,
               "shin_front": -70, "thigh_back": 4, "shin_back": -20}),
        (0.35, {"torso": 6, "head": 8, "upper_arm_front": 100, "lower_arm_front": 55,
                "upper_arm_back": 140, "lower_arm_back": 25, "thigh_front": 4,
                "shin_front": -20, "thigh_back": 42, "shin_back": -70}),
        (0.7, "first"),
    ]),
    "hang": dict(loop=True, length=1.4, keys=[
        (0.0, {"torso": 4, "head": 6, "upper_arm_front": 134, "lower_arm_front": 36,
               "upper_arm_back": -134, "lower_arm_back": -36, "thigh_front": 14,
               "shin_front": -10, "thigh_back": -6, "shin_back": -16}),
        (0.7, {"torso": -4, "head": 2, "upper_arm_front": 130, "lower_arm_front": 40,
               "upper_arm_back": -138, "lower_arm_back": -32, "thigh_front": -8,
               "shin_front": -22, "thigh_back": 12, "shin_back": -8}),
        (1.4, "first"),
    ]),
    "hit": dict(loop=False, length=0.5, keys=[
        (0.0, {"color": [1, 1, 1, 1]}),
        (0.08, {"torso": 22, "head": 18, "upper_arm_front": 120, "lower_arm_front": 40,
                "upper_arm_back": -110, "lower_arm_back": -30, "thigh_front": 35,
                "shin_front": -30, "thigh_back": -30, "shin_back": -20,
                "color": [1, 0.45, 0.45, 1]}),
        (0.3, {"torso": 18, "head": 14, "upper_arm_front": 100, "lower_arm_front": 50,
               "upper_arm_back": -95, "lower_arm_back": -20, "thigh_front": 30,
               "shin_front": -35, "thigh_back": -25, "shin_back": -25,
               "color": [1, 0.75, 0.75, 1]}),
        (0.5, {"torso": 18, "head": 14, "upper_arm_front": 100, "lower_arm_front": 50,
               "upper_arm_back": -95, "lower_arm_back": -20, "thigh_front": 30,
               "shin_front": -35, "thigh_back": -25, "shin_back": -25,
               "color": [1, 1, 1, 1]}),
    ]),
    "won": dict(loop=True, length=0.8, keys=[
        (0.0, {"torso_dy": 0.0, "upper_arm_front": 132, "lower_arm_front": 10,
               "upper_arm_back": -132, "lower_arm_back": -10, "head": 4}),
        (0.2, {"torso_dy": 0.1, "upper_arm_front": 142, "lower_arm_front": 18,
               "upper_arm_back": -142, "lower_arm_back": -18, "head": 8, "thigh_front": 30,
               "shin_front": -60, "thigh_back": 20, "shin_back": -60}),
        (0.4, {"torso_dy": 0.0, "upper_arm_front": 132, "lower_arm_front": 10,
               "upper_arm_back": -132, "lower_arm_back": -10, "head": 4}),
        (0.6, {"torso_dy": -0.015, "upper_arm_front": 124, "lower_arm_front": 4,
               "upper_arm_back": -124, "lower_arm_back": -4, "head": 2}),
        (0.8, "first"),
    ]),
}
ORDER = ["idle", "run", "air", "fallen", "ledgelaunch", "climb", "hang", "hit", "won"]
FLASHED = ["torso", "head", "upper_arm_front", "lower_arm_front", "thigh_front", "shin_front"]


def skeleton():
    with open(os.path.join(ASSETS, "art/hands/hand_00/manifest.json")) as f:
        m = json.load(f)
    return m["slots"], m["parts"], m["skeleton"]


def node_paths(nodes):
    by = {n["node"]: n for n in nodes}

    def path(name):
        n = by[name]
        return (path(n["parent"]) + "/" if n["parent"] else "Skin/") + name
    return {name: path(name) for name in by}


def r(v):
    return round(v, 4)


def clip(state, nodes):
    state_keys = STATES[state]
    by = {n["node"]: n for n in nodes}
    paths = node_paths(nodes)
    keys = [(t, state_keys["keys"][0][1] if p == "first" else p) for t, p in state_keys["keys"]]
    animated = sorted({k for _, p in keys for k in p if k in by})
    curves = []
    for node in animated:
        rest = by[node]["rotation"]
        curves.append({"path": paths[node], "property": "rotation",
                       "keys": [{"time": t, "value": [0, 0, r(p.get(node, rest))]}
                                for t, p in keys]})
    if any("torso_dy" in p for _, p in keys):
        x, y = by["torso"]["position"]
        curves.append({"path": paths["torso"], "property": "position",
                       "keys": [{"time": t, "value": [x, r(y + p.get("torso_dy", 0)), 0]}
                                for t, p in keys]})
    if any("color" in p for _, p in keys):
        for node in FLASHED:
            curves.append({"path": paths[node], "property": "color",
                           "keys": [{"time": t, "value": p.get("color", [1, 1, 1, 1])}
                                    for t, p in keys]})
    return {"loop": state_keys["loop"], "length": state_keys["length"], "curves": curves}


def prefab(slots, parts, nodes):
    by_parent = {}
    for n in nodes:
        by_parent.setdefault(n["parent"], []).append(n)

    def build(n):
        fields = {"sprite": "art/hands/hand_00/" + parts[n["part"]]["file"],
                  "sortingOrder": SORTING_BASE + n["order"]}
        if "tint" in n:
            fields["color"] = n["tint"] + [1]
        obj = {"name": n["node"], "position": [n["position"][0], n["position"][1], 0],
               "components": [{"type": "SpriteRenderer", "fields": fields}]}
        if n["rotation"]:
            obj["rotation"] = [0, 0, n["rotation"]]
        kids = [build(c) for c in by_parent.get(n["node"], [])]
        if kids:
            obj["children"] = kids
        return obj

    paths = node_paths(nodes)
    front = {"upper_arm": "upper_arm_front", "lower_arm": "lower_arm_front",
             "thigh": "thigh_front", "shin": "shin_front"}
    back = {"upper_arm": "upper_arm_back", "lower_arm": "lower_arm_back",
            "thigh": "thigh_back", "shin": "shin_back"}
    body1 = ["@./" + paths[front.get(s, s)] for s in slots]
    body2 = ["@./" + paths[back.get(s, s)] for s in slots]
    k = 1 / ROOT_SCALE  # world units to the root's own units
    return {
        "name": "Player", "tag": "Player", "layer": "Player",
        "scale": [ROOT_SCALE, ROOT_SCALE, 1],
        "components": [
            {"type": "Rigidbody2D", "fields": {"mass": 1, "gravityScale": 1.5,
                                               "freezeRotation": True}},
            {"type": "CapsuleCollider2D", "fields": {"size": [r(0.5 * k), r(1.4 * k)],
                                                     "offset": [0, r(0.72 * k)]}},
            {"type": "Animator", "fields": {"controller": "anim/character.json"}},
            {"type": "SkinSwapper", "fields": {
                "folders": ["art/hands/hand_%02d" % i for i in range(HANDS)],
                "files": [parts[s]["file"] for s in slots],
                "body1": body1, "body2": body2, "index": 0}},
        ],
        "children": [
            {"name": "Skin", "scale": [SKIN_SCALE, SKIN_SCALE, 1],
             "children": [build(n) for n in by_parent[None]]},
            {"name": "GroundCheckL", "position": [r(-0.16 * k), r(0.03 * k), 0]},
            {"name": "GroundCheckR", "position": [r(0.16 * k), r(0.03 * k), 0]},
        ],
    }


def dump(value):
    """JSON with two-space indents; short lists and animation keys kept on one line."""
    text = json.dumps(value, indent=2)
    text = re.sub(r"\[\s*([^\[\]{}]*?)\s*\]",
                  lambda m: "[" + re.sub(r",\s+", ", ", m.group(1)) + "]"
                  if len(m.group(1)) < 160 else m.group(0), text)
    return re.sub(r"\{\s*(\"time\": [^,]+),\s*(\"value\": [^\n]+?)\s*\}",
                  r"{\1, \2}", text)


def outputs():
    slots, parts, nodes = skeleton()
    files = {"prefabs/character_art.json": prefab(slots, parts, nodes),
             "anim/character.json": {
                 "defaultState": "idle",
                 "states": [{"name": s, "clip": "anim/character_%s.json" % s} for s in ORDER]}}
    for s in ORDER:
        files["anim/character_%s.json" % s] = clip(s, nodes)
    return {k: dump(v) + "\n" for k, v in files.items()}


def main():
    check = "--check" in sys.argv[1:]
    bad = 0
    for rel, text in outputs().items():
        path = os.path.join(ASSETS, rel)
        if check:
            old = open(path).read() if os.path.exists(path) else None
            if old != text:
                print("differs: " + rel)
                bad += 1
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
