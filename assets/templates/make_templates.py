#!/usr/bin/env python3
"""Writes the stage, idle-character and performer templates and their animation controllers.

Run by hand after changing a layout or a motion; the JSON it writes is what the game reads (the build
only copies it):

    python3 assets/templates/make_templates.py

With --out DIR it writes the same files below DIR instead of assets/ (the tests compare the two).

Units are those of the 1920x1080 reference canvas, y up, (0, 0) at the centre of the screen. The canvas
grows to the screen's aspect (2520x1080 at 21:9, 1920x1440 at 4:3): the buttons are anchored to the screen's
sides, the background covers the screen about the floor line, and the characters and the loop bar are
anchored to that line (FLOOR_ANCHOR), so that they stand on the floor at every aspect.

On a small screen (a phone held sideways, Screen::SMALL_SCREEN_POINTS) the loop bar, the badges and the
buttons take the layout of their SmallScreenLayout: every touch area at least SMALL_TOUCH units, 48 points
on a 393-point-tall phone (a thumb wants 44). The controls anchored to the screen's sides and corners keep
clear of a phone's notch and home bar (SafeArea); the background reaches under them.
"""
import argparse
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
OUT = ASSETS  # where write() puts the files: assets/, or --out

# stage number -> tempo, beats per loop, the stage's look
STAGES = {
    1: {"tempo": 100, "beats": 16, "name": "Sunset Hills"},
    2: {"tempo": 80, "beats": 16, "name": "Moonlit Graves"},
    4: {"tempo": 120, "beats": 16, "name": "Disco City"},
}
# stage number -> its combos: a name and the performers that earn it together; combo k plays the bonus
# loop music/stage<N>/bonus/combo<k>.flac
COMBOS = {
    1: [("Campfire Band", [1, 11, 12, 16]), ("Rhythm Friends", [1, 2, 4]), ("Sweet Harmony", [16, 17, 18])],
    2: [("Haunted Ensemble", [1, 11, 13, 16]), ("Midnight Clockwork", [3, 5, 12]), ("Ghost Choir", [16, 17, 18])],
    4: [("Funk Machine", [1, 11, 12, 14]), ("Party Percussion", [3, 4, 5]), ("Soul Sisters", [17, 19, 20])],
}
# The group colours of the loop bar (beats, effects, melodies, voices), as in assets/art/README.md.
GROUP_COLOURS = {
    1: ["#E4572E", "#A259C9", "#1FA187", "#F2A922"],
    2: ["#B23A48", "#6C4AB6", "#2E7D6B", "#8C7A3A"],
    4: ["#FF4F79", "#7B61FF", "#00B4D8", "#FFB703"],
}
HORROR_PERFORMER = {2: 20}  # stage -> the performer that is the horror performer
HORROR_ICON_STAGES = (1, 4)  # loop bars that carry a horror icon (ID 999)

# Characters are 200x300; every layer covers the whole rectangle. The feet stand on y = 284 of 300 from
# the top, so the pivot sits there: a character's anchored position is where its feet are.
CHARACTER_SIZE = [200, 300]
FEET_PIVOT = [0.5, round(16 / 300, 4)]
MOUTH_PIVOT = [0.5, 0.387]  # the open mouth's centre, (100, 184) from the top left

# The floor's back edge: y = -260 on the backgrounds, 280 of 1080 from their bottom. The background covers
# the screen about that line and the row and the loop bar are anchored to it.
FLOOR_Y = -260
FLOOR_ANCHOR = [0.5, round((540 + FLOOR_Y) / 1080, 4)]
# The row: the characters' anchored y is 500..549 relative to the container's centre, so the container
# sits 790 below the screen's centre and the feet land on the floor's back edge, just above the loop bar.
GUYS_Y = -790
# The loop bar: two rows of two groups of five on the floor, the horror icon at its left end.
ICON_SIZE = 96
ICON_STEP = 104
GROUP_GAP = 24
BAR_Y = -424
ROW_DY = 54
GROUP_WIDTH = 5 * ICON_STEP
ROW_COLUMNS = (-(GROUP_WIDTH + GROUP_GAP) / 2, (GROUP_WIDTH + GROUP_GAP) / 2)
HORROR_ICON_X = -(GROUP_WIDTH + GROUP_GAP) - 70
ICON_ENABLE = "#FFFFFF"
ICON_DISABLE = [0.42, 0.42, 0.45, 0.85]
# The small screen's loop bar: two rows of touch areas SMALL_TOUCH apart, from just under the feet (whose
# rect ends 16 below them) down to the bottom edge at 16:9.
SMALL_TOUCH = 132
SMALL_ICON_SIZE = 112
SMALL_ROW_DY = SMALL_TOUCH // 2
SMALL_BAR_Y = FLOOR_Y - 16 - SMALL_TOUCH
SMALL_GROUP_WIDTH = 5 * SMALL_TOUCH
SMALL_ROW_COLUMNS = (-(SMALL_GROUP_WIDTH + GROUP_GAP) / 2, (SMALL_GROUP_WIDTH + GROUP_GAP) / 2)
SMALL_HORROR_ICON_X = -(SMALL_GROUP_WIDTH + GROUP_GAP) - 90
# How opaque the bar's dark plate under the group plates is: Disco City's floor lines would show through
# the usual half.
PLATE_ALPHA = {4: 0.95}
# What belongs to horror mode only (the horror icons and the horror icon's plate): gone in safe mode.
HORROR_ONLY = {"type": "HorrorOnly"}
# The horror icon is dark already: greyed out, it also fades.
HORROR_ICON_DISABLE = [0.5, 0.5, 0.5, 0.45]


def dumps(value, indent=0):
    """JSON with anything that fits on one line of 110 characters kept on one line."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= 110 or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(v, indent + 2) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def with_button_sounds(node):
    """Gives every button of the tree that has no touch sound of its own the button sound (ButtonSound,
    on the effects group), so that every press is heard; returns the tree."""
    if isinstance(node, dict):
        types = [c.get("type") for c in node.get("components", [])]
        if "Button" in types and "ButtonSound" not in types:
            node["components"].append({"type": "ButtonSound"})
        for value in node.values():
            with_button_sounds(value)
    elif isinstance(node, list):
        for value in node:
            with_button_sounds(value)
    return node


def write(rel, data):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps(data) + "\n")


def image(name, sprite, rect=None, raycast=False, active=True, enabled=True, extra=None):
    comp = {"type": "Image", "sprite": sprite, "raycastTarget": raycast}
    if not enabled:
        comp["enabled"] = False
    if extra:
        comp.update(extra)
    node = {"name": name, "rect": rect or {"stretch": True}, "components": [comp]}
    if not active:
        node["active"] = False
    return node


def small_screen(pos, size=None, touch=None):
    """The SmallScreenLayout of an object: its place, size and touch area on a small screen."""
    comp = {"type": "SmallScreenLayout", "pos": list(pos)}
    if size:
        comp["size"] = list(size)
    if touch:
        comp["touchSize"] = [touch, touch]
    return comp


def safe_area():
    """Keeps a control anchored to the screen's side clear of a phone's notch and home bar (SafeArea)."""
    return {"type": "SafeArea"}


def floor_rect(y, size):
    """A rect anchored to the floor line, y above it."""
    return {"anchor": FLOOR_ANCHOR, "pos": [0, y], "size": size}


def rgba(hex_colour, alpha):
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [alpha]


# ---- animation -----------------------------------------------------------------------------------------

def r3(x):
    return round(x, 4)


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[r3(t), v] for t, v in keys]}


def calm_tracks(length):
    """The values every state of a character sets, so that a state cut short leaves nothing behind."""
    return [
        track("Figure", "scale", [(0, [1, 1]), (length / 2, [1.012, 0.988]), (length, [1, 1])]),
        track("Figure", "rotation", [(0, 0)]),
        track("Figure", "position", [(0, [0, 0])]),
        track("Figure/Pupils", "position", [(0, [0, 0])]),
        track("Figure/EyesClosed", "active", [(0, False)]),
    ]


def bob_keys(beat, beats, squash, stretch):
    """A squash on every beat, a stretch just after it, and rest before the next one."""
    keys = []
    for k in range(beats):
        t = k * beat
        keys += [(t, [1 + squash, 1 - squash]), (t + 0.22 * beat, [1 - stretch * 0.6, 1 + stretch]),
                 (t + 0.6 * beat, [1, 1]), (t + 0.96 * beat, [1, 1])]
    keys.append((beats * beat, [1 + squash, 1 - squash]))
    return keys


def performer_controller(tempo, horror=False):
    beat = 60.0 / tempo
    bar = 4 * beat
    blink = [(0, False), (3.5 * beat, True), (3.5 * beat + 0.12, False), (bar, False)]
    if not horror:
        loop1 = [
            track("Figure", "scale", bob_keys(beat, 4, 0.07, 0.05)),
            track("Figure", "rotation", [(0, 0), (beat, -3), (2 * beat, 0), (3 * beat, 3), (bar, 0)]),
            track("Figure", "position", [(0, [0, 0])]),
            track("Figure/Pupils", "position", [(0, [0, 2]), (bar, [0, 2])]),
            track("Figure/EyesClosed", "active", blink),
        ]
        hop = []
        for k in range(4):
            t = k * beat
            hop += [(t, [0, 0]), (t + 0.3 * beat, [0, 14]), (t + 0.62 * beat, [0, 0])]
        hop.append((bar, [0, 0]))
        loop2 = [
            track("Figure", "scale", bob_keys(beat, 4, 0.05, 0.07)),
            track("Figure", "rotation", [(0, 4), (2 * beat, -4), (bar, 4)]),
            track("Figure", "position", hop),
            track("Figure/Pupils", "position",
                  [(0, [-4, 1]), (1.8 * beat, [-4, 1]), (2 * beat, [4, 1]), (3.8 * beat, [4, 1]), (bar, [-4, 1])]),
            track("Figure/EyesClosed", "active", blink),
        ]
    else:
        # The horror performer: a slow lean, a sudden twitch of the head, eyes that stare and then roll.
        loop1 = [
            track("Figure", "scale", bob_keys(beat, 4, 0.04, 0.03)),
            track("Figure", "rotation",
                  [(0, 0), (1.85 * beat, 2), (2 * beat, -9), (3.85 * beat, -7), (bar, 0)]),
            track("Figure", "position", [(0, [0, 0]), (2 * beat, [0, -6]), (bar, [0, 0])]),
            track("Figure/Pupils", "position", [(0, [0, 0]), (2 * beat, [0, 0]), (2.1 * beat, [5, 4]), (bar, [0, 0])]),
            track("Figure/EyesClosed", "active", [(0, False)]),
        ]
        shake = [(0, [0, 0])]
        for k in range(16):
            t = (k + 0.5) * bar / 16
            shake.append((t, [3 if k % 2 else -3, 1 if k % 3 else -1]))
        shake.append((bar, [0, 0]))
        loop2 = [
            track("Figure", "scale", bob_keys(beat, 4, 0.06, 0.08)),
            track("Figure", "rotation", [(0, -6), (beat, 6), (2 * beat, -6), (3 * beat, 6), (bar, -6)]),
            track("Figure", "position", shake),
            track("Figure/Pupils", "position", [(0, [-5, 3]), (beat, [5, 3]), (2 * beat, [5, -3]), (3 * beat, [-5, -3]), (bar, [-5, 3])]),
            track("Figure/EyesClosed", "active", [(0, False), (0.5 * beat, True), (0.62 * beat, False), (bar, False)]),
        ]
    idle_length = 2 * bar
    return {
        "parameters": [{"name": "loop1", "type": "trigger"}, {"name": "loop2", "type": "trigger"},
                       {"name": "idle", "type": "trigger"}],
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clip": {"loop": True, "length": r3(idle_length), "tracks": calm_tracks(idle_length)}},
            {"name": "Loop1", "clip": {"loop": True, "length": r3(bar), "tracks": loop1}},
            {"name": "Loop2", "clip": {"loop": True, "length": r3(bar), "tracks": loop2}},
        ],
        # Every loop start restarts its state, so the motion stays on the beat of the rhythm clock.
        "transitions": [
            {"from": "*", "to": "Loop1", "conditions": [{"trigger": "loop1"}], "toSelf": True},
            {"from": "*", "to": "Loop2", "conditions": [{"trigger": "loop2"}], "toSelf": True},
            {"from": "*", "to": "Idle", "conditions": [{"trigger": "idle"}], "duration": 0.15},
        ],
    }


def idle_guy_controller():
    idle_length = 3.0
    look = [(0, [0, 0]), (0.15, [-5, 0]), (0.7, [-5, 0]), (0.85, [5, 1]), (1.4, [5, 1]), (1.6, [0, 0])]

    def with_(tracks, **over):
        # calm_tracks with some of its tracks replaced
        out = []
        for t in tracks:
            key = (t["path"], t["property"])
            out.append(over.get(f"{key[0]}|{key[1]}", t))
        return out

    def state(name, length, loop, replace, extra=()):
        tracks = calm_tracks(length) if loop else [
            track("Figure", "scale", [(0, [1, 1])]), track("Figure", "rotation", [(0, 0)]),
            track("Figure", "position", [(0, [0, 0])]), track("Figure/Pupils", "position", [(0, [0, 0])]),
            track("Figure/EyesClosed", "active", [(0, False)])]
        tracks = with_(tracks, **{f"{p}|{q}": track(p, q, k) for (p, q), k in replace.items()})
        tracks.append(track("Figure/Highlight", "active", [(0, name == "HighLight")]))
        tracks += list(extra)
        return {"name": name, "clip": {"loop": loop, "length": r3(length), "tracks": tracks}}

    highlight_pulse = [(0, [1.06, 1.06]), (0.35, [1.1, 1.1]), (0.7, [1.06, 1.06])]
    return {
        "parameters": [{"name": "LookAround", "type": "trigger"}, {"name": "Blink_1", "type": "trigger"},
                       {"name": "Blink_2", "type": "trigger"}, {"name": "HighLight", "type": "bool"}],
        "defaultState": "Idle",
        "states": [
            state("Idle", idle_length, True, {}),
            state("LookAround", 1.6, False, {("Figure/Pupils", "position"): look}),
            state("Blink_1", 0.16, False, {("Figure/EyesClosed", "active"): [(0, True), (0.16, False)]}),
            state("Blink_2", 0.42, False, {("Figure/EyesClosed", "active"):
                                           [(0, True), (0.12, False), (0.26, True), (0.4, False)]}),
            # Lit up under a dragged loop icon: the glow behind, a bigger and pulsing figure looking down
            # at the icon.
            state("HighLight", 0.7, True, {("Figure", "scale"): highlight_pulse,
                                           ("Figure/Pupils", "position"): [(0, [0, -4])]}),
        ],
        "transitions": [
            {"from": "*", "to": "HighLight", "conditions": [{"bool": "HighLight", "value": True}],
             "duration": 0.08},
            {"from": "HighLight", "to": "Idle", "conditions": [{"bool": "HighLight", "value": False}],
             "duration": 0.12},
            {"from": "Idle", "to": "LookAround", "conditions": [{"trigger": "LookAround"}]},
            {"from": "Idle", "to": "Blink_1", "conditions": [{"trigger": "Blink_1"}]},
            {"from": "Idle", "to": "Blink_2", "conditions": [{"trigger": "Blink_2"}]},
            {"from": "LookAround", "to": "Idle", "exitTime": 1},
            {"from": "Blink_1", "to": "Idle", "exitTime": 1},
            {"from": "Blink_2", "to": "Idle", "exitTime": 1},
        ],
    }


# ---- characters ----------------------------------------------------------------------------------------

def face_layers(art, mouth):
    return [
        image("Body", f"{art}/body.png", raycast=True),
        image("Eyes", f"{art}/eyes.png"),
        image("Pupils", f"{art}/pupils.png"),
        image("EyesClosed", f"{art}/eyes_closed.png", active=False),
        mouth,
        image("Accessory", f"{art}/accessory.png"),
    ]


def character_rect():
    return {"anchor": [0.5, 0.5], "pivot": FEET_PIVOT, "size": CHARACTER_SIZE}


def idle_guy(stage):
    art = f"art/stage{stage}/characters/idle"
    figure = {"name": "Figure", "rect": {"stretch": True, "pivot": FEET_PIVOT},
              "children": [image("Highlight", f"{art}/highlight.png", active=False)] +
              face_layers(art, image("Mouth", f"{art}/mouth_closed.png"))}
    return {
        "name": "IdleGuy",
        "rect": character_rect(),
        "components": [
            {"type": "IdleGuy", "state": 0, "image": "Figure/Body", "isShown": True},
            {"type": "Animator", "controller": "anim/stage/idle_guy.json"},
        ],
        "children": [figure],
    }


def performer(stage, n):
    art = f"art/stage{stage}/characters/p{n:02d}"
    music = f"music/stage{stage}/p{n:02d}"
    horror = HORROR_PERFORMER.get(stage) == n
    controller = f"anim/stage/beatboxer_stage{stage}{'_horror' if horror else ''}.json"
    mouth = {
        "name": "Mouth", "rect": {"stretch": True},
        "components": [{
            "type": "MouthSync",
            "envelope_1": f"{music}_loop1.env.json", "envelope_2": f"{music}_loop2.env.json",
            "audioSource_1": ".:0", "audioSource_2": ".:1",
            "mouthOpen": "Figure/Mouth/Open", "mouthClosed": "Figure/Mouth/Closed",
        }],
        "children": [
            image("Closed", f"{art}/mouth_closed.png"),
            image("Open", f"{art}/mouth_open.png", rect={"stretch": True, "pivot": MOUTH_PIVOT}, enabled=False),
        ],
    }
    source = {"type": "AudioSource", "playOnAwake": False, "loop": False,
              "outputAudioMixerGroup": "audio/mixer.json#Loops"}
    tempo = STAGES[stage]["tempo"]
    # Above the head, clear of the tallest hats; its own presses never reach the performer.
    badge = {
        "name": "MuteBadge", "rect": {"anchor": [0.5, 1], "pos": [0, 34], "size": [64, 64]},
        "components": [
            {"type": "Image", "sprite": "art/ui/mute_badge_heard.png", "raycastTarget": True},
            {"type": "MuteBadge", "icon": "MuteBadge", "holdRing": "MuteBadge/Hold",
             "heardSprite": "art/ui/mute_badge_heard.png", "mutedSprite": "art/ui/mute_badge_muted.png",
             "soloSprite": "art/ui/mute_badge_solo.png", "silencedSprite": "art/ui/mute_badge_silenced.png"},
            small_screen([0, 34], touch=SMALL_TOUCH),
        ],
        "children": [image("Hold", "art/ui/mute_badge_ring.png", rect={"anchor": [0.5, 0.5], "size": [76, 76]},
                           enabled=False, extra={"imageType": 1, "fillMethod": 2, "fillOrigin": 2,
                                                 "fillClockwise": True, "fillAmount": 0})],
    }
    # While it waits for the loop boundary: a ring that fills to the moment it joins, the beats left inside.
    wait = {
        "name": "Wait", "rect": {"anchor": [0.5, 0.5], "pos": [0, -95], "size": [120, 120]},
        "children": [
            image("Back", "art/ui/stopall_ring_back.png", rect={"anchor": [0.5, 0.5], "size": [120, 120]}),
            image("Ring", "art/ui/stopall_ring.png", rect={"anchor": [0.5, 0.5], "size": [120, 120]},
                  extra={"imageType": 1, "fillMethod": 2, "fillOrigin": 2, "fillClockwise": True, "fillAmount": 0}),
            text("Beats", "", {"anchor": [0.5, 0.5], "size": [100, 60]}, 44, colour="#2B1F3F"),
        ],
    }
    return {
        "name": "Beatboxer",
        "rect": character_rect(),
        "components": [
            {"type": "Beatboxer", "audioSource_1": ".:0", "audioSource_2": ".:1",
             "loop_1": f"{music}_loop1.flac", "loop_2": f"{music}_loop2.flac", "animator": ".",
             "tempo": tempo, "beatsPerLoop": STAGES[stage]["beats"],
             "waitIndicator": "Wait", "waitRing": "Wait/Ring", "waitBeats": "Wait/Beats"},
            dict(source), dict(source),
            {"type": "Animator", "controller": controller},
        ],
        "children": [{"name": "Figure", "rect": {"stretch": True, "pivot": FEET_PIVOT},
                      "children": face_layers(art, mouth)}, badge, wait],
    }


# ---- the stage -----------------------------------------------------------------------------------------

def loop_icon(stage, icon_id, x, y, sprite, size=ICON_SIZE, disable=ICON_DISABLE, horror=False, close_up=None,
              small=None):
    close_up = close_up or {}
    components = [
        {"type": "Image", "sprite": sprite, "raycastTarget": True, "preserveAspect": True},
        {"type": "LoopIcon", "ID": icon_id, "icon": f"LoopBar/LoopIcon {icon_id}", "enable": True,
         "enableColor": ICON_ENABLE, "disableColor": disable},
    ]
    if not horror:  # a tap plays a bar of the icon's first loop (the ghost is left to scare)
        components[1]["previewLoop"] = f"music/stage{stage}/p{icon_id:02d}_loop1.flac"
    if horror:
        components.append(dict(HORROR_ONLY, **close_up))  # safe mode takes it off the bar
    if small:
        components.append(small)
    return {
        "name": f"LoopIcon {icon_id}",
        "rect": {"anchor": [0.5, 0.5], "pos": [x, y], "size": [size, size]},
        "components": components,
    }


def loop_bar(stage):
    children = []
    icons = []
    plate_w = GROUP_WIDTH + 8
    plate_h = ICON_SIZE + 14
    small_plate_w, small_plate_h = SMALL_GROUP_WIDTH + 8, SMALL_TOUCH - 2
    children.append({"name": "Plate", "rect": {"anchor": [0.5, 0.5], "size": [2 * plate_w + GROUP_GAP + 12, plate_h + 2 * ROW_DY + 12]},
                     "components": [{"type": "Image", "color": [0.08, 0.04, 0.08, PLATE_ALPHA.get(stage, 0.5)],
                                     "raycastTarget": False},
                                    small_screen([0, 0], [2 * small_plate_w + GROUP_GAP + 12, 2 * SMALL_TOUCH + 10])]})
    for g in range(4):
        row, col = divmod(g, 2)
        cx = ROW_COLUMNS[col]
        cy = ROW_DY if row == 0 else -ROW_DY
        small_cx = SMALL_ROW_COLUMNS[col]
        small_cy = SMALL_ROW_DY if row == 0 else -SMALL_ROW_DY
        children.append({"name": ["Beats", "Effects", "Melodies", "Voices"][g],
                         "rect": {"anchor": [0.5, 0.5], "pos": [cx, cy], "size": [plate_w, plate_h]},
                         "components": [{"type": "Image", "color": rgba(GROUP_COLOURS[stage][g], 0.6),
                                         "raycastTarget": False},
                                        small_screen([small_cx, small_cy], [small_plate_w, small_plate_h])]})
        for k in range(5):
            n = g * 5 + k + 1
            sprite = f"art/stage{stage}/icons/icon_p{n:02d}.png"
            disable = ICON_DISABLE
            horror = HORROR_PERFORMER.get(stage) == n
            close_up = {}
            if horror:
                sprite = f"art/stage{stage}/icons/icon_horror.png"
                disable = HORROR_ICON_DISABLE
                # In safe mode the icon is taken off its row; the four before it stay in the columns of
                # the row above (centred, they stood half a step out of line with them).
                assert k == 4, "the horror performer's icon closes its row"
            small = small_screen([small_cx + (k - 2) * SMALL_TOUCH, small_cy], [SMALL_ICON_SIZE] * 2, SMALL_TOUCH)
            icons.append(loop_icon(stage, n, cx + (k - 2) * ICON_STEP, cy, sprite, disable=disable, horror=horror,
                                   close_up=close_up, small=small))
    if stage in HORROR_ICON_STAGES:
        children.append({"name": "HorrorPlate", "rect": {"anchor": [0.5, 0.5], "pos": [HORROR_ICON_X, 0], "size": [128, 128]},
                         "components": [{"type": "Image", "sprite": "art/ui/horror_plate.png", "raycastTarget": False},
                                        HORROR_ONLY, small_screen([SMALL_HORROR_ICON_X, 0], [140, 140])]})
        icons.append(loop_icon(stage, 999, HORROR_ICON_X, 0, f"art/stage{stage}/icons/icon_horror.png", 112,
                               HORROR_ICON_DISABLE, horror=True,
                               small=small_screen([SMALL_HORROR_ICON_X, 0], [120, 120], SMALL_TOUCH)))
    return {"name": "LoopBar", "rect": floor_rect(BAR_Y - FLOOR_Y, [1100, 220]),
            "components": [small_screen([0, SMALL_BAR_Y - FLOOR_Y])],
            "children": children + icons}


def text(name, value, rect, font_size, colour="#FFFFFF", alignment=4):
    return {"name": name, "rect": rect,
            "components": [{"type": "Text", "text": value, "fontSize": font_size, "color": colour,
                            "alignment": alignment, "font": "fonts/DejaVuSans-Bold.ttf", "raycastTarget": False,
                            **fits(value, font_size)}]}


def fits(value, font_size):
    """A label of words fits its box in every language: it wraps at spaces, and shrinks to 70 % of its size
    when it must. A number (a beat count, empty until the game sets it) keeps its size."""
    return {"minFontSize": max(12, round(font_size * 0.7))} if value else {}


def round_button(name, sprite, x):
    """A 110-unit round button in the top row, counted from the right edge."""
    return {"name": name, "rect": {"anchor": [1, 1], "pos": [x, -228], "size": [110, 110]},
            "components": [{"type": "Image", "sprite": sprite}, {"type": "Button", "fadeDuration": 0.08},
                           small_screen([x, -228], touch=SMALL_TOUCH), {"type": "ButtonSound"}, safe_area()]}


def mix_controls():
    """The record button with its light, its clock and its notice, and the auto-mix die beside it."""
    record = round_button("RecordButton", "art/ui/record_button.png", -90)
    record["components"].append(
        {"type": "RecordButton", "recorder": ".", "face": "RecordButton", "light": "RecordButton/Light",
         "idleSprite": "art/ui/record_button.png", "recordingSprite": "art/ui/record_button_on.png",
         "timeText": "RecordButton/Time", "keptNotice": "KeptNotice"})
    record["children"] = [
        image("Light", "art/ui/record_light.png", rect={"anchor": [0.5, 0.5], "size": [150, 150]}, enabled=False),
        text("Time", "0:00", {"anchor": [0.5, 0.5], "pos": [0, -86], "size": [160, 44]}, 32),
    ]
    kept = {"name": "KeptNotice", "rect": {"anchor": [1, 1], "pos": [-250, -380], "size": [340, 72]},
            "components": [{"type": "Image", "sprite": "art/menu/notice.png", "raycastTarget": False}, safe_area()],
            "children": [text("Label", "Mix kept!", {"anchor": [0.5, 0.5], "pos": [24, 2], "size": [260, 56]}, 30)]}
    dice = round_button("AutoMixButton", "art/ui/dice_button.png", -230)
    dice["components"].append({"type": "AutoMixButton", "groupSize": 5, "face": "AutoMixButton"})
    return [record, kept, dice]


def bonus_combos(stage):
    """The stage's combos, the source of their bonus loops, and the celebration a bonus starts with."""
    combos = [{"name": name, "performers": performers, "loop": f"music/stage{stage}/bonus/combo{k}.flac"}
              for k, (name, performers) in enumerate(COMBOS[stage], 1)]
    component = {"type": "BonusCombos", "stage": stage, "stageName": STAGES[stage]["name"], "combos": combos,
                 "bonusSource": "BonusLoop",
                 "celebration": "Celebration", "celebrationText": "Celebration/Banner/Label",
                 "burst": "Celebration/Burst"}
    source = {"name": "BonusLoop", "components": [
        {"type": "AudioSource", "playOnAwake": False, "loop": True, "outputAudioMixerGroup": "audio/mixer.json#Loops"}]}
    celebration = {
        "name": "Celebration", "rect": {"anchor": [0.5, 1], "pos": [0, -300], "size": [720, 150]},
        "children": [
            image("Burst", "art/ui/celebration_burst.png", rect={"anchor": [0.5, 0.5], "size": [400, 400]}),
            {"name": "Banner", "rect": {"anchor": [0.5, 0.5], "size": [720, 150]},
             "components": [{"type": "Image", "sprite": "art/ui/bonus_banner.png", "raycastTarget": False}],
             "children": [text("Label", "Bonus!", {"anchor": [0.5, 0.5], "pos": [0, 8], "size": [580, 80]}, 44,
                               "#FFE66D")]},
        ],
    }
    return component, [source, celebration]


def replay_cover():
    """While a mix plays back: a cover that keeps the player's hands off the stage, and the bar on it."""
    bar = {
        "name": "Bar", "rect": {"anchor": [0.5, 1], "pos": [0, -228], "size": [900, 110]},
        "components": [{"type": "Image", "sprite": "art/ui/replay_bar.png", "raycastTarget": True}],
        "children": [
            text("Title", "Replaying", {"anchor": [0.5, 0.5], "pos": [-90, 18], "size": [480, 48]}, 34,
                 alignment=3),
            text("Time", "0:00 / 0:00", {"anchor": [0.5, 0.5], "pos": [245, 18], "size": [220, 48]}, 30, "#FFE9C7",
                 alignment=5),
            image("Track", "art/ui/slider_track.png", rect={"anchor": [0.5, 0.5], "pos": [70, -24], "size": [680, 20]}),
            image("Fill", "art/ui/slider_fill.png", rect={"anchor": [0.5, 0.5], "pos": [70, -24], "size": [680, 20]},
                  extra={"imageType": 1, "fillMethod": 0, "fillOrigin": 0, "fillAmount": 0}),
            {"name": "LeaveButton", "rect": {"anchor": [1, 0.5], "pos": [-56, 0], "size": [80, 80]},
             "components": [{"type": "Image", "sprite": "art/ui/close_button.png"},
                            {"type": "Button", "fadeDuration": 0.08}, small_screen([-56, 0], touch=SMALL_TOUCH)]},
        ],
    }
    # Ends the replay and leaves the stage to the player, for a mix of their own.
    play_own = {"name": "PlayOwnButton", "rect": {"anchor": [0.5, 1], "pos": [0, -340], "size": [320, 84]},
                "components": [{"type": "Image", "sprite": "art/ui/button.png"},
                               {"type": "Button", "fadeDuration": 0.08}],
                "children": [text("Label", "Play your own", {"anchor": [0.5, 0.5], "size": [300, 60]}, 30,
                                  alignment=4)]}
    # Said for a moment when the stage is touched during the replay.
    notice = {"name": "ReplayNotice", "rect": {"anchor": [0.5, 1], "pos": [0, -440], "size": [900, 72]},
              "components": [{"type": "Image", "sprite": "art/ui/replay_bar.png", "raycastTarget": False}],
              "active": False,
              "children": [text("Label", "", {"anchor": [0.5, 0.5], "pos": [30, 0], "size": [800, 50]}, 26)]}
    return {"name": "ReplayCover", "rect": {"stretch": True},
            "components": [{"type": "Image", "color": [0, 0, 0, 0.001], "raycastTarget": True},
                           {"type": "ReplayCover"}],
            "children": [bar, play_own, notice]}


def keep_button():
    # A shared mix's replay offers to keep it among the player's mixes (hidden for their own). Beside the
    # cover, not on it: a listener who heard the mix to its end may still keep it, until they leave the
    # stage or make their own.
    return {"name": "KeepButton", "rect": {"anchor": [0.5, 1], "pos": [300, -340], "size": [220, 84]},
            "active": False,
            "components": [{"type": "Image", "sprite": "art/ui/button.png"},
                           {"type": "Button", "fadeDuration": 0.08}],
            "children": [text("Label", "Keep", {"anchor": [0.5, 0.5], "size": [200, 60]}, 30, alignment=4)]}


def skipped_notice():
    return {"name": "SkippedNotice", "rect": {"anchor": [0.5, 1], "pos": [0, -228], "size": [1100, 72]},
            "components": [{"type": "Image", "sprite": "art/menu/notice.png", "raycastTarget": False}],
            "children": [text("Label", "", {"anchor": [0.5, 0.5], "pos": [30, 2], "size": [1000, 56]}, 26)]}


def stage_template(stage):
    cfg = STAGES[stage]
    idle = "templates/idle_guy.json" if stage == 1 else f"templates/stage{stage}/idle_guy.json"
    stage_fields = {
        "type": "Stage",
        "exitButton": "ExitButton",
        "stopAllLoopButton": "StopAll/StopAllLoopButton",
        "tempo": cfg["tempo"], "beatsPerLoop": cfg["beats"],
        "idleGuyPrefab": idle,
        "guysContainer": "Guys",
        "totalGuys": 7, "spaceBetweenGuys": 220,
        "beatboxerPrefabs": [f"templates/stage{stage}/beatboxer_{n:02d}.json" for n in range(1, 21)],
        "bgImage": "Background",
        "bgSprites": [f"art/stage{stage}/backgrounds/bg{k}.png" for k in (1, 2)],
    }
    if stage in HORROR_PERFORMER:
        stage_fields["horrorLoopIcon"] = f"LoopBar/LoopIcon {HORROR_PERFORMER[stage]}"
    # The block image is the button's sibling, drawn over it: a child would pass its clicks up to the
    # button, and the cover must take the pointer while no rhythm plays.
    stop_all = {
        "name": "StopAll",
        "rect": {"anchor": [1, 0], "pos": [-150, 150], "size": [200, 200]},
        "components": [safe_area()],
        "children": [
            image("RingBack", "art/ui/stopall_ring_back.png"),
            image("BeatIndicator", "art/ui/stopall_ring.png",
                  extra={"imageType": 1, "fillMethod": 2, "fillOrigin": 2, "fillClockwise": True, "fillAmount": 0}),
            {"name": "StopAllLoopButton", "rect": {"anchor": [0.5, 0.5], "size": [160, 160]},
             "components": [{"type": "Image", "sprite": "art/ui/stopall_button.png"}, {"type": "Button"},
                            {"type": "ButtonSound", "sound": "stopall"},
                            {"type": "StopAllLoopButton", "beatIndicator": "StopAll/BeatIndicator",
                             "blockImage": "StopAll/Block"}]},
            image("Block", "art/ui/stopall_block.png", rect={"anchor": [0.5, 0.5], "size": [160, 160]}, raycast=True),
        ],
    }
    exit_button = {"name": "ExitButton", "rect": {"anchor": [0, 1], "pos": [90, -228], "size": [110, 110]},
                   "components": [{"type": "Image", "sprite": "art/ui/exit_button.png"}, {"type": "Button"},
                                  small_screen([90, -228], touch=SMALL_TOUCH), {"type": "ButtonSound"},
                                  safe_area()]}
    player = {"type": "MixPlayer", "cover": "ReplayCover", "titleText": "ReplayCover/Bar/Title",
              "timeText": "ReplayCover/Bar/Time", "progressFill": "ReplayCover/Bar/Fill",
              "leaveButton": "ReplayCover/Bar/LeaveButton", "playOwnButton": "ReplayCover/PlayOwnButton",
              "notice": "ReplayCover/ReplayNotice", "noticeText": "ReplayCover/ReplayNotice/Label",
              "skippedNotice": "SkippedNotice",
              "skippedText": "SkippedNotice/Label"}
    combos, combo_objects = bonus_combos(stage)
    return {
        "name": f"Stage {stage}",
        "rect": {"stretch": True},
        "components": [{"type": "Conductor", "debug": False}, stage_fields, {"type": "MixDesk"},
                       {"type": "MixRecorder", "stageName": cfg["name"]}, player, combos, {"type": "ComboSound"}],
        "children": [
            image("Background", f"art/stage{stage}/backgrounds/bg1.png", rect={"stretch": True, "pivot": FLOOR_ANCHOR},
                  extra={"cover": True}),
            {"name": "Guys", "rect": floor_rect(GUYS_Y - FLOOR_Y, [0, 0])},
            exit_button,
            stop_all,
        ] + mix_controls() + combo_objects + [
            skipped_notice(),
            # Last but the cover, so that a dragged icon is drawn over everything else of the stage.
            loop_bar(stage),
            replay_cover(),
            keep_button(),
        ],
    }


def main():
    global OUT
    parser = argparse.ArgumentParser(description="Writes the stage, character and performer templates.")
    parser.add_argument("--out", default=ASSETS, help="the folder to write below (default: assets/)")
    OUT = parser.parse_args().out
    write("anim/stage/idle_guy.json", idle_guy_controller())
    for stage, cfg in STAGES.items():
        write(f"anim/stage/beatboxer_stage{stage}.json", performer_controller(cfg["tempo"]))
        if stage in HORROR_PERFORMER:
            write(f"anim/stage/beatboxer_stage{stage}_horror.json", performer_controller(cfg["tempo"], True))
        write("templates/idle_guy.json" if stage == 1 else f"templates/stage{stage}/idle_guy.json", idle_guy(stage))
        for n in range(1, 21):
            write(f"templates/stage{stage}/beatboxer_{n:02d}.json", performer(stage, n))
        write(f"templates/stage_{stage}.json", with_button_sounds(stage_template(stage)))


if __name__ == "__main__":
    main()
