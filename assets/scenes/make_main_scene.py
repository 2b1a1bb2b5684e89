#!/usr/bin/env python3
"""Writes the game's scene (scenes/main.json) and the animation controllers of its menus.

Run by hand after changing a layout or a motion; the JSON it writes is what the game reads (the build
only copies it):

    python3 assets/scenes/make_main_scene.py

With --out DIR it writes the same files below DIR instead of assets/ (the tests compare the two).

Units are those of the 1920x1080 reference canvas, y up, (0, 0) at the centre of the screen; the top 150
units stay free for the banner, as on the stages. The scene is
one root, "Game", so that the managers' references reach the panels (every reference is a path from it):

    Game
      GameManager     the game's flow (kept across loads: it moves itself to the root when created)
      AudioManager    the stored volumes, applied to the mixer at start
      PlayerSettings  safe mode, reduced motion and the latency calibration, stored
      UI              canvas 0: the stage container, the first-run guide over it (first_run_guide.py), the
                      main menu over them, "My mixes" over all
      Settings        canvas 15: the settings, credits and calibration panels (settings_panels.py)
      Overlay         canvas 20: the review prompt, then the screen blocker over them
      WelcomePanel    the first start's age gate (templates/ui/welcome_panel.json), canvas 100
      AdsManager      the ads and their pacing
      MobileDebug     the on-screen debug console (templates/ui/mobile_debug.json), canvas 1000
      Focus           canvas 500: the keyboard's focus ring, its navigator and the stage's keyboard play

Canvases are drawn in their order, the highest last: the age gate over the prompt, the focus ring over the
age gate, the console over all.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "templates"))
import make_templates  # noqa: E402
from make_templates import (ASSETS, CHARACTER_SIZE, COMBOS, FEET_PIVOT, STAGES, dumps, face_layers,  # noqa: E402
                            image, track, with_button_sounds, write)
sys.path.insert(0, HERE)
import settings_panels  # noqa: E402
import first_run_guide  # noqa: E402

BOLD = "fonts/DejaVuSans-Bold.ttf"
PLUM = "#3A1A45"
MIDDLE_CENTER = 4

# stage number -> the card's name, ribbon colour, and the three performers standing in its picture (the
# middle one sings)
CARDS = {
    1: {"name": "Sunset Hills", "colour": "#F2762E", "cast": ["p01", "p12", "p08"]},
    2: {"name": "Moonlit Graves", "colour": "#7B4BB5", "cast": ["p05", "p20", "p07"], "safe": "p13"},
    4: {"name": "Disco City", "colour": "#F15BB5", "cast": ["p01", "p09", "p05"]},
}
CARD_SIZE = [460, 430]
CARD_STEP = 520
CARDS_Y = -90
# The picture's window in the card, from its centre: 412x232 with its centre 75 above the card's.
WINDOW = {"pos": [0, 74], "size": [412, 232]}
CAST_X = (-122, 0, 122)
CAST_FEET_Y = -92  # in the window, a little in front of the backgrounds' floor line
CAST_SCALE = 0.52


def rect(pos=(0, 0), size=(0, 0), **more):
    r = {"anchor": [0.5, 0.5], "pos": list(pos), "size": list(size)}
    r.update(more)
    return r


def text(name, value, pos, size, font_size, colour, bold=True, alignment=MIDDLE_CENTER):
    # Fits its box in every language: wraps at spaces, and shrinks to 70 % of its size when it must.
    comp = {"type": "Text", "text": value, "fontSize": font_size, "color": colour, "alignment": alignment,
            "raycastTarget": False, "minFontSize": max(12, round(font_size * 0.7))}
    if bold:
        comp["font"] = BOLD
    return {"name": name, "rect": rect(pos, size), "components": [comp]}


def shadowed_text(name, value, pos, size, font_size, colour, shadow="#00000066"):
    """A label with a soft drop shadow under it, as the game's titles have."""
    return {"name": name, "rect": rect(pos, size), "children": [
        text("Shadow", value, (0, -4), size, font_size, shadow),
        text("Label", value, (0, 0), size, font_size, colour),
    ]}


def character(name, art, pos, scale, singing):
    mouth = image("Mouth", f"{art}/{'mouth_open' if singing else 'mouth_closed'}.png")
    layers = face_layers(art, mouth)
    for layer in layers:
        layer["components"][0]["raycastTarget"] = False
    return {"name": name,
            "rect": {"anchor": [0.5, 0.5], "pivot": FEET_PIVOT, "pos": list(pos), "size": CHARACTER_SIZE,
                     "scale": [scale, scale, 1]},
            "children": layers}


# ---- the main menu -------------------------------------------------------------------------------------

def download_bar(stage):
    """The card's download of the stage's files: a bar over the picture while they come in, and a label on a
    dark band across the picture that says how far it is, or that it failed."""
    base = f"UI/MainMenu/Content/Cards/Stage{stage}Button/Download"
    component = {"type": "StageDownload", "group": f"stage{stage}", "progressBar": f"{base}/Bar",
                 "progressFill": f"{base}/Bar/Fill", "status": f"{base}/Status", "statusText": f"{base}/Status/Text"}
    bar = {"name": "Bar", "rect": rect((0, 30), (360, 26)),
           "components": [{"type": "Image", "sprite": "art/ui/slider_track.png", "raycastTarget": False}],
           "children": [{"name": "Fill", "rect": {"stretch": True},
                         "components": [{"type": "Image", "sprite": "art/ui/slider_fill.png", "raycastTarget": False,
                                         "imageType": 1, "fillMethod": 0, "fillAmount": 0}]}]}
    status = {"name": "Status", "rect": rect((0, 80), WINDOW["size"][:1] + [72]),
              "components": [{"type": "Image", "color": "#1B1430B8", "raycastTarget": False}],
              "children": [text("Text", "", (0, 0), (396, 68), 24, "#FFFFFF")]}
    return component, {"name": "Download", "rect": {"stretch": True}, "children": [bar, status]}


def stage_card(stage, x):
    card = CARDS[stage]
    cast = [character(f"Guy {i + 1}", f"art/stage{stage}/characters/{p}", (CAST_X[i], CAST_FEET_Y), CAST_SCALE,
                      i == 1)
            for i, p in enumerate(card["cast"])]
    if "safe" in card:
        # The middle singer is the horror performer: in safe mode another one sings in its place.
        stand_in = character("Guy 2 Safe", f"art/stage{stage}/characters/{card['safe']}", (CAST_X[1], CAST_FEET_Y),
                             CAST_SCALE, True)
        stand_in["active"] = False
        base = f"UI/MainMenu/Content/Cards/Stage{stage}Button/Picture"
        cast[1]["components"] = [{"type": "HorrorOnly", "standIn": f"{base}/Guy 2 Safe", "followSwitch": True}]
        cast.append(stand_in)
    # The card's own picture, the stage's first background made at the size the card shows it.
    picture = {"name": "Picture", "rect": rect(WINDOW["pos"], WINDOW["size"]),
               "components": [{"type": "Image", "sprite": f"art/menu/cards/stage{stage}.png",
                               "raycastTarget": False}],
               "children": cast}
    download, download_view = download_bar(stage)
    return {
        "name": f"Stage{stage}Button",
        "rect": rect((x, CARDS_Y), CARD_SIZE),
        "components": [
            {"type": "Image", "sprite": "art/menu/card_back.png", "raycastTarget": True},
            {"type": "Button", "targetGraphic": f"UI/MainMenu/Content/Cards/Stage{stage}Button/Picture",
             "highlightedColor": [1, 0.95, 0.88, 1],
             "pressedColor": [0.8, 0.74, 0.7, 1], "fadeDuration": 0.08},
            download,
        ],
        "children": [
            picture,
            image("Frame", "art/menu/card_frame.png"),
            image("Ribbon", "art/menu/ribbon.png", rect((0, -135), (420, 100)), extra={"color": card["colour"]}),
            shadowed_text("Name", card["name"], (0, -128), (360, 60), 36, "#FFFFFF"),
            image("Play", "art/menu/play_badge.png", rect((178, -46), (110, 110))),
            download_view,
        ],
    }


# Cards of stage packs: the pages after the stages' own. Their picture, name and author come from the pack.
PACK_CARDS = 3
PACK_RIBBON = "#2E9C8F"
ARROW_X = 3 * CARD_STEP // 2 + 90


def pack_cast_member(name, pos):
    """A performer in a pack card's picture, its layers' pictures given by the pack when the card is shown."""
    guy = character(name, "", pos, CAST_SCALE, False)
    for layer in guy["children"]:
        del layer["components"][0]["sprite"]
    return guy


def pack_card(i, x):
    path = f"UI/MainMenu/Content/Cards/PackCard {i}"
    return {
        "name": f"PackCard {i}",
        "active": False,
        "rect": rect((x, CARDS_Y), CARD_SIZE),
        "components": [
            {"type": "Image", "sprite": "art/menu/card_back.png", "raycastTarget": True},
            {"type": "Button", "targetGraphic": f"{path}/Picture", "highlightedColor": [1, 0.95, 0.88, 1],
             "pressedColor": [0.8, 0.74, 0.7, 1], "fadeDuration": 0.08},
        ],
        "children": [
            {"name": "Picture", "rect": rect(WINDOW["pos"], WINDOW["size"]),
             "components": [{"type": "Image", "raycastTarget": False, "preserveAspect": False}],
             "children": [pack_cast_member(f"Guy {i + 1}", (CAST_X[i], CAST_FEET_Y)) for i in range(3)]},
            image("Frame", "art/menu/card_frame.png"),
            image("Ribbon", "art/menu/ribbon.png", rect((0, -122), (420, 100)), extra={"color": PACK_RIBBON}),
            shadowed_text("Name", "", (0, -115), (360, 60), 34, "#FFFFFF"),
            text("Author", "", (0, -180), (380, 36), 24, "#7A4B34", bold=False),
            image("Play", "art/menu/play_badge.png", rect((178, -46), (110, 110))),
        ],
    }


def page_arrow(name, sprite, x):
    return {"name": name, "active": False, "rect": rect((x, CARDS_Y + 40), (110, 110)),
            "components": [{"type": "Image", "sprite": sprite, "raycastTarget": True},
                           {"type": "Button", "fadeDuration": 0.08}]}


def main_menu():
    content = {
        "name": "Content",
        "rect": {"stretch": True},
        "children": [
            # Covers the screen at any aspect (the menu's canvas grows to it).
            image("Background", "art/menu/background.png", raycast=True, extra={"cover": True}),
            image("Title", "art/menu/title.png", rect((0, 268), (880, 240))),
            text("Tagline", "Drag a loop onto a friend and build a mix that stays in time!", (0, 158), (1200, 44),
                 30, "#FFE9C7", bold=False),
            {"name": "Cards", "rect": {"stretch": True},
             "components": [{
                 "type": "PackShelf",
                 "stageCards": [f"UI/MainMenu/Content/Cards/Stage{stage}Button" for stage in CARDS],
                 "packCards": [f"UI/MainMenu/Content/Cards/PackCard {i + 1}" for i in range(PACK_CARDS)],
                 "cardStep": CARD_STEP,
                 "previousButton": "UI/MainMenu/Content/Cards/PreviousPage",
                 "nextButton": "UI/MainMenu/Content/Cards/NextPage"}],
             "children": [stage_card(stage, (i - 1) * CARD_STEP) for i, stage in enumerate(CARDS)] +
                         [pack_card(i + 1, (i - 1) * CARD_STEP) for i in range(PACK_CARDS)] +
                         [page_arrow("PreviousPage", "art/menu/page_previous.png", -ARROW_X),
                          page_arrow("NextPage", "art/menu/page_next.png", ARROW_X)]},
            sprite_button("MixesButton", "art/menu/mixes_button.png", rect((-50, -400), (360, 104)),
                          [shadowed_text("Label", "My mixes", (40, 4), (240, 70), 40, "#FFFFFF", "#3A1A4599")]),
            # The combo book: what each stage's combos are, and which the player has found.
            sprite_button("CombosButton", "art/ui/button.png", rect((-420, -400), (300, 104)),
                          [shadowed_text("Label", "Combos", (0, 4), (270, 70), 40, "#FFFFFF", "#3A1A4599")]),
            {"name": "ShareButton", "rect": rect((390, -400), (360, 104)),
             "components": [{"type": "Image", "sprite": "art/menu/share_button.png", "raycastTarget": True},
                            {"type": "Button", "fadeDuration": 0.08}],
             "children": [shadowed_text("Label", "Share", (32, 4), (220, 70), 42, "#FFFFFF", "#0E5C4C99")]},
            # Why a shared link did not open.
            {"name": "LinkNotice", "rect": rect((0, 474), (1240, 64)),
             "components": [{"type": "LinkNotice", "notice": "UI/MainMenu/Content/LinkNotice/Notice",
                             "noticeText": "UI/MainMenu/Content/LinkNotice/Notice/Label"}],
             "children": [{"name": "Notice", "rect": {"stretch": True},
                           "components": [{"type": "Image", "color": "#1B1430D8", "raycastTarget": False}],
                           "children": [text("Label", "", (0, 2), (1200, 56), 30, "#FFE9C7")]}]},
            {"name": "ShareNotice", "rect": rect((620, -400), (340, 72)),
             "components": [{"type": "Image", "sprite": "art/menu/notice.png", "raycastTarget": False}],
             "children": [text("Label", "Link copied!", (24, 2), (260, 56), 30, "#FFFFFF")]},
            # Over the title while another copy of the game writes the data folder.
            {"name": "SharedFolder", "rect": {"stretch": True},
             "components": [{"type": "SharedFolderNotice", "notice": "UI/MainMenu/Content/SharedFolder/OpenTwiceNotice"}],
             "children": [{"name": "OpenTwiceNotice", "rect": rect((0, 474), (860, 64)),
                           "components": [{"type": "Image", "color": "#1B1430D8", "raycastTarget": False}],
                           "children": [text("Label", "The game is open twice: nothing is saved here",
                                             (0, 2), (820, 56), 30, "#FFE9C7")]}]},
            settings_panels.settings_button(),
        ],
    }
    return {
        "name": "MainMenu",
        "rect": {"stretch": True},
        "components": [
            {"type": "MainMenuPanel", "content": "UI/MainMenu/Content",
             "stage1Button": "UI/MainMenu/Content/Cards/Stage1Button",
             "stage2Button": "UI/MainMenu/Content/Cards/Stage2Button",
             "stage4Button": "UI/MainMenu/Content/Cards/Stage4Button",
             "shareButton": "UI/MainMenu/Content/ShareButton",
             **{f"stage{stage}Download": f"UI/MainMenu/Content/Cards/Stage{stage}Button" for stage in CARDS},
             "shareNotice": "UI/MainMenu/Content/ShareNotice",
             "packShelf": "UI/MainMenu/Content/Cards"},
            {"type": "Animator", "controller": "anim/menu/main_menu.json"},
        ],
        "children": [content],
    }


def pop(path, start, overshoot=1.08, length=0.3):
    """A scale from nothing to a little over full size and back, from time start on."""
    return track(path, "scale", [(0, 0), (start, 0), (start + length * 0.65, overshoot), (start + length, 1)])


# The menu's idle loop: 1.2 s of motion (the title breathes, the badges and the casts bob), then rest.
IDLE_SECONDS = 6.0


def main_menu_controller():
    cards = "Content/Cards/"
    # The entrance is over within 0.4 s, and the cards pop from its first frame on: a card takes a tap
    # as soon as it shows, and the player never waits for the menu.
    show = [
        track("Content/Title", "position", [(0, [0, 420]), (0.2, [0, -18]), (0.28, [0, 6]), (0.34, [0, 0])]),
        track("Content/Title", "scale", [(0, 0.9), (0.2, 1.04), (0.34, 1)]),
        track("Content/Tagline", "alpha", [(0, 0), (0.12, 0), (0.3, 1)]),
        pop("Content/CombosButton", 0.07, length=0.24),
        pop("Content/MixesButton", 0.1, length=0.24),
        pop("Content/ShareButton", 0.13, length=0.24),
    ]
    idle = [
        track("Content/Title", "position", [(0, [0, 0])]),
        track("Content/Title", "scale", [(0, 1), (0.6, 1.025), (1.2, 1)]),
        track("Content/Tagline", "alpha", [(0, 1)]),
        track("Content/CombosButton", "scale", [(0, 1)]),
        track("Content/MixesButton", "scale", [(0, 1)]),
        track("Content/ShareButton", "scale", [(0, 1)]),
    ]
    for i, stage in enumerate(CARDS):
        card = f"{cards}Stage{stage}Button"
        show.append(pop(card, 0.04 * i, 1.07, 0.24))
        show.append(pop(f"{card}/Play", 0.1 + 0.04 * i, 1.2, 0.2))
        idle.append(track(card, "scale", [(0, 1)]))
        # The play badges breathe, one after another; the cast bobs on the beat.
        beat = 0.6
        idle.append(track(f"{card}/Play", "scale",
                          [(0, 1), (0.2 * i, 1), (0.2 * i + 0.15, 1.12), (0.2 * i + 0.35, 1), (1.2, 1)]))
        for g in range(3):
            phase = beat / 2 if (g + i) % 2 else 0
            keys = [(0, [1, 1])]
            for k in range(2):
                t = phase + k * beat
                keys += [(t, [1.04, 0.96]), (t + 0.15, [0.98, 1.04]), (t + 0.35, [1, 1])]
            keys.append((1.2, [1, 1]))
            keys = sorted({round(t, 4): v for t, v in keys if t <= 1.2}.items())
            idle.append(track(f"{card}/Picture/Guy {g + 1}", "scale",
                              [(t, [v[0] * 0.52, v[1] * 0.52]) for t, v in keys]))
    # With reduced motion nothing drops in or pops: the title and the tagline fade in where they stand.
    calm = [
        track("Content/Title", "position", [(0, [0, 0])]),
        track("Content/Title", "scale", [(0, 1)]),
        track("Content/Title", "alpha", [(0, 0), (0.3, 1)]),
        track("Content/Tagline", "alpha", [(0, 0), (0.1, 0), (0.4, 1)]),
        track("Content/ShareButton", "scale", [(0, 1)]),
    ] + [track(f"{cards}Stage{stage}Button", "scale", [(0, 1)]) for stage in CARDS]
    return {
        "parameters": [{"name": "show", "type": "trigger"}, {"name": "reducedMotion", "type": "bool"}],
        "defaultState": "Idle",
        "states": [
            {"name": "Show", "clip": {"length": 0.4, "tracks": show}},
            {"name": "ShowCalm", "clip": {"length": 0.4, "tracks": calm}},
            # The idle motion plays for 1.2 s and then the menu rests: a still menu draws no frames.
            {"name": "Idle", "clip": {"loop": True, "length": IDLE_SECONDS, "tracks": idle}},
        ],
        "transitions": [
            {"from": "*", "to": "ShowCalm", "conditions": [{"trigger": "show"}, {"bool": "reducedMotion", "value": True}],
             "toSelf": True},
            {"from": "*", "to": "Show", "conditions": [{"trigger": "show"}], "toSelf": True},
            {"from": "Show", "to": "Idle", "exitTime": 1},
            {"from": "ShowCalm", "to": "Idle", "exitTime": 1},
        ],
    }


def dim():
    """Dims the menu and takes every press, so that nothing under a panel is pressed by mistake."""
    return {"name": "Dim", "rect": {"stretch": True},
            "components": [{"type": "Image", "color": "#12061AB8", "raycastTarget": True}]}


def sprite_button(name, sprite, r, children=()):
    """A button that is its picture."""
    node = {"name": name, "rect": r,
            "components": [{"type": "Image", "sprite": sprite, "raycastTarget": True},
                           {"type": "Button", "fadeDuration": 0.08}]}
    if children:
        node["children"] = list(children)
    return node


# ---- "My mixes" -----------------------------------------------------------------------------------------

MIDDLE_LEFT = 3


def mix_row():
    """One kept mix in the list (templates/ui/mix_row.json): its stage, when and how long, play and export."""
    return {
        "name": "MixRow",
        "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "size": [1120, 100]},
        "components": [
            {"type": "Image", "sprite": "art/menu/mix_row.png", "raycastTarget": False},
            {"type": "MixListRow", "titleText": "Title", "detailText": "Detail", "playButton": "PlayButton",
             "exportButton": "ExportButton", "deleteButton": "DeleteButton", "renameButton": "RenameButton",
             "shareButton": "ShareMixButton", "safeModeMark": "SafeModeMark"},
        ],
        "children": [
            text("Title", "", (-160, 18), (560, 44), 34, PLUM, alignment=MIDDLE_LEFT),
            # The title is pressed to rename the mix.
            {"name": "RenameButton", "rect": rect((-160, 18), (560, 48)),
             "components": [{"type": "Image", "color": [1, 1, 1, 0.001], "raycastTarget": True},
                            {"type": "Button", "fadeDuration": 0.08}]},
            # In safe mode, on a mix that holds horror: it plays, and becomes a song, without it.
            dict(image("SafeModeMark", "art/menu/safe_mark.png", rect((230, 18), (200, 40)), active=False),
                 children=[text("Label", "Safe mode", (16, 0), (160, 36), 22, "#FFFFFF")]),
            text("Detail", "", (-40, -20), (800, 36), 24, "#7A4B34", bold=False, alignment=MIDDLE_LEFT),
            sprite_button("PlayButton", "art/menu/row_play.png", rect((330, 0), (84, 84))),
            sprite_button("ExportButton", "art/menu/row_export.png", rect((430, 0), (84, 84))),
            # Shares the mix as a link.
            sprite_button("ShareMixButton", "art/menu/row_share.png", rect((230, 0), (84, 84))),
            # Deletes, with an undo on the list for a few seconds.
            sprite_button("DeleteButton", "art/ui/close_button.png", rect((515, 0), (64, 64))),
        ],
    }


RENAME_ROWS = ["QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"]


def rename_key(name, label_text, pos, width=84, sprite="art/ui/keypad_key.png", colour=PLUM):
    return {"name": name, "rect": rect(pos, (width, 84)),
            "components": [{"type": "Image", "sprite": sprite, "raycastTarget": True},
                           {"type": "Button", "fadeDuration": 0.08}],
            "children": [text("Label", label_text, (0, 4), (width - 8, 70), 36, colour)]}


def rename_bar():
    """The field that renames a mix, with its own letters, so that a phone needs no keyboard of its own."""
    keys = []
    for row, letters in enumerate(RENAME_ROWS):
        y = 40 - 96 * row
        for k, letter in enumerate(letters):
            x = (k - (len(letters) - 1) / 2) * 96
            keys.append(rename_key(f"Key{letter}", letter, (x, y)))
    keys += [
        rename_key("SpaceKey", "Space", (-288, -248), 300),
        rename_key("EraseKey", "Erase", (-24, -248), 180),
        rename_key("CancelKey", "Cancel", (180, -248), 180),
        rename_key("OkKey", "OK", (372, -248), 160, "art/ui/keypad_ok.png", "#FFFFFF"),
    ]
    field = dict(image("Field", "art/ui/answer_field.png", rect((0, 158), (860, 100))),
                 children=[text("Typed", "", (0, 2), (820, 80), 44, PLUM)])
    return dict(image("RenameBar", "art/menu/mixes_card.png", rect((0, -60), (1180, 700)), raycast=True, active=False),
                children=[text("Heading", "A name for the mix", (0, 262), (800, 60), 38, PLUM), field] + keys)


def mix_list_panel():
    base = "UI/MixList/Content/"
    export_bar = {
        "name": "ExportBar", "rect": rect((0, -330), (1120, 90)),
        "children": [
            text("Status", "", (-130, 34), (860, 36), 24, "#7A4B34", bold=False, alignment=MIDDLE_LEFT),
            image("Track", "art/ui/slider_track.png", rect((-130, -18), (860, 24))),
            image("Fill", "art/ui/slider_fill.png", rect((-130, -18), (860, 24)),
                  extra={"imageType": 1, "fillMethod": 0, "fillOrigin": 0, "fillAmount": 0}),
            sprite_button("OpenButton", "art/menu/open_button.png", rect((440, 0), (220, 76)),
                          [text("Label", "Open", (0, 4), (200, 56), 32, "#FFFFFF")]),
        ],
    }
    # Where the export bar is: a deleted mix can be brought back for a few seconds.
    undo_bar = dict(image("UndoBar", "art/menu/mix_row.png", rect((0, -330), (1120, 90)), active=False),
                    children=[text("Status", "", (-60, 0), (720, 40), 26, "#7A4B34", bold=False,
                                   alignment=MIDDLE_LEFT),
                              sprite_button("UndoButton", "art/menu/open_button.png", rect((420, 0), (220, 76)),
                                            [text("Label", "Undo", (0, 4), (200, 56), 32, "#FFFFFF")])])
    content = {
        "name": "Content",
        "rect": {"stretch": True},
        "children": [
            dim(),
            image("Card", "art/menu/mixes_card.png", rect((0, -30), (1240, 840)), raycast=True),
            shadowed_text("Title", "My mixes", (0, 332), (700, 80), 56, "#FFFFFF", "#3A1A4599"),
            # The first row's top a little below the card's header band (which ends 261 above the centre).
            {"name": "Rows", "rect": rect((0, 244), (1120, 0))},
            text("Empty", "No mixes yet: press the record button on a stage, play, and press it again.",
                 (0, 60), (1100, 60), 30, "#7A4B34", bold=False),
            export_bar,
            undo_bar,
            # A shared link went on the clipboard, or why the mix has none.
            dict(image("ShareNotice", "art/menu/notice.png", rect((0, -330), (720, 72)), active=False),
                 children=[text("Label", "Link copied!", (20, 2), (640, 60), 26, "#FFFFFF", bold=False)]),
            sprite_button("NewerButton", "art/menu/page_previous.png", rect((-110, -410), (72, 72))),
            text("Page", "", (0, -410), (140, 50), 30, PLUM),
            sprite_button("OlderButton", "art/menu/page_next.png", rect((110, -410), (72, 72))),
            sprite_button("CloseButton", "art/ui/close_button.png", rect((560, 332), (96, 96))),
            rename_bar(),
        ],
    }
    rename = base + "RenameBar/"
    return {
        "name": "MixList",
        "rect": {"stretch": True},
        "components": [{
            "type": "MixListPanel", "content": "UI/MixList/Content", "closeButton": base + "CloseButton",
            "openButton": "UI/MainMenu/Content/MixesButton", "rowPrefab": "templates/ui/mix_row.json",
            "rows": base + "Rows", "emptyNotice": base + "Empty", "olderButton": base + "OlderButton",
            "newerButton": base + "NewerButton", "pageText": base + "Page", "exportBar": base + "ExportBar",
            "exportFill": base + "ExportBar/Fill", "exportText": base + "ExportBar/Status",
            "openSongButton": base + "ExportBar/OpenButton", "undoBar": base + "UndoBar",
            "undoText": base + "UndoBar/Status", "undoButton": base + "UndoBar/UndoButton",
            "shareNotice": base + "ShareNotice", "shareNoticeText": base + "ShareNotice/Label",
            "renameBar": base + "RenameBar", "renameText": rename + "Field/Typed",
            "letterButtons": [rename + f"Key{letter}" for letter in "".join(RENAME_ROWS)],
            "spaceButton": rename + "SpaceKey", "eraseButton": rename + "EraseKey",
            "cancelButton": rename + "CancelKey", "okButton": rename + "OkKey"}],
        "children": [content],
    }


# ---- the combo book ------------------------------------------------------------------------------------

BOOK_ROWS = max(len(combos) for combos in COMBOS.values())
BOOK_MEMBERS = max(len(performers) for combos in COMBOS.values() for _, performers in combos)
BOOK_ROW_STEP = 140
BOOK_MEMBER_STEP = 110


def combo_book_row(i):
    members = [dict(image(f"Member {m + 1}", None, rect((40 + m * BOOK_MEMBER_STEP, 0), (96, 96))))
               for m in range(BOOK_MEMBERS)]
    for member in members:
        del member["components"][0]["sprite"]
        member["components"][0]["preserveAspect"] = True
    return dict(image(f"Row {i + 1}", "art/menu/mix_row.png", rect((0, 60 - i * BOOK_ROW_STEP), (1120, 124))),
                children=[text("Name", "", (-250, 0), (400, 50), 34, PLUM, alignment=MIDDLE_LEFT)] + members +
                [sprite_button("PlayButton", "art/menu/row_play.png", rect((480, 0), (84, 84)))])


def combo_book():
    """Each stage's combos, a stage a page: silhouettes of their performers until found, then in colour with
    their bonus loop to play."""
    base = "UI/ComboBook/Content/"
    content = {
        "name": "Content",
        "rect": {"stretch": True},
        "children": [
            dim(),
            image("Card", "art/menu/mixes_card.png", rect((0, -30), (1240, 840)), raycast=True),
            shadowed_text("Title", "Combo book", (0, 332), (700, 80), 56, "#FFFFFF", "#3A1A4599"),
            sprite_button("PreviousStage", "art/menu/page_previous.png", rect((-380, 236), (72, 72))),
            text("Stage", "", (0, 236), (600, 60), 42, PLUM),
            sprite_button("NextStage", "art/menu/page_next.png", rect((380, 236), (72, 72))),
            text("Count", "", (0, 176), (600, 40), 28, "#7A4B34", bold=False),
        ] + [combo_book_row(i) for i in range(BOOK_ROWS)] + [
            text("Hint", "Put a combo's friends on the stage together to find it.", (0, -350), (1100, 44), 28,
                 "#7A4B34", bold=False),
            sprite_button("CloseButton", "art/ui/close_button.png", rect((560, 332), (96, 96))),
        ],
    }
    # The book reads each stage's combos and icons from the stage's template: named here, the page would
    # bring the stages' icons and music over with its first screen.
    stages = [{"stage": stage, "name": STAGES[stage]["name"], "stageTemplate": f"templates/stage_{stage}.json",
               "group": f"stage{stage}"} for stage in CARDS]
    rows = [{"row": f"{base}Row {i + 1}", "nameText": f"{base}Row {i + 1}/Name",
             "members": [f"{base}Row {i + 1}/Member {m + 1}" for m in range(BOOK_MEMBERS)],
             "playButton": f"{base}Row {i + 1}/PlayButton"} for i in range(BOOK_ROWS)]
    return {
        "name": "ComboBook",
        "rect": {"stretch": True},
        "components": [
            {"type": "ComboBook", "content": "UI/ComboBook/Content", "closeButton": base + "CloseButton",
             "openButton": "UI/MainMenu/Content/CombosButton", "stages": stages, "rows": rows,
             "stageText": base + "Stage", "countText": base + "Count", "previousButton": base + "PreviousStage",
             "nextButton": base + "NextStage", "loopSource": "UI/ComboBook"},
            {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": "audio/mixer.json#Sfx"},
        ],
        "children": [content],
    }


# ---- the review prompt and the screen blocker ------------------------------------------------------------

def answer_button(name, sprite, label, colour, x):
    return {"name": name, "rect": rect((x, -160), (320, 96)),
            "components": [{"type": "Image", "sprite": sprite, "raycastTarget": True},
                           {"type": "Button", "fadeDuration": 0.08}],
            "children": [text("Label", label, (0, 4), (300, 70), 40, colour)]}


def review_panel():
    content = {
        "name": "Content",
        "rect": {"stretch": True},
        "children": [
            dim(),
            character("Fan", "art/stage1/characters/p12", (-250, 190), 0.9, True),
            image("Card", "art/review/panel.png", rect((0, -20), (780, 520)), raycast=True),
            text("Question", "Enjoying Quibblo?", (-10, 150), (600, 80), 60, PLUM),  # clear of the close button
            image("Stars", "art/review/stars.png", rect((0, 60), (440, 88))),
            text("Ask", "A few stars help more players find the beat.", (0, -30), (680, 50), 30, "#7A4B34",
                 bold=False),
            answer_button("LikeButton", "art/ui/button.png", "Love it!", "#FFFFFF", -180),
            answer_button("DislikeButton", "art/review/button_secondary.png", "Not really", "#7A4B34", 180),
            sprite_button("CloseButton", "art/ui/close_button.png", rect((350, 200), (96, 96))),
        ],
    }
    base = "Overlay/ReviewPanel/Content/"
    return {
        "name": "ReviewPanel",
        "rect": {"stretch": True},
        "components": [
            {"type": "ReviewPanel", "content": "Overlay/ReviewPanel/Content", "closeButton": base + "CloseButton",
             "likeButton": base + "LikeButton", "dislikeButton": base + "DislikeButton"},
            {"type": "Animator", "controller": "anim/menu/review_panel.json"},
        ],
        "children": [content],
    }


def quit_panel():
    """"Leave Quibblo?", asked by Escape (or a phone's back button) on the menu; Stay is focused."""
    base = "Overlay/QuitPanel/Content/"
    content = {
        "name": "Content",
        "rect": {"stretch": True},
        "children": [
            dim(),
            image("Card", "art/review/panel.png", rect((0, -20), (780, 440)), raycast=True),
            text("Question", "Leave Quibblo?", (0, 110), (700, 80), 60, PLUM),
            text("Note", "The characters will wait for you.", (0, 20), (680, 50), 30, "#7A4B34", bold=False),
            answer_button("StayButton", "art/ui/button.png", "Stay", "#FFFFFF", -180),
            answer_button("LeaveButton", "art/review/button_secondary.png", "Leave", "#7A4B34", 180),
        ],
    }
    for button in content["children"][-2:]:
        button["rect"]["pos"][1] = -110
    return {
        "name": "QuitPanel",
        "rect": {"stretch": True},
        "components": [{"type": "QuitPanel", "content": "Overlay/QuitPanel/Content",
                        "stayButton": base + "StayButton", "leaveButton": base + "LeaveButton"}],
        "children": [content],
    }


def review_panel_controller():
    # The fan waves its head a little while the prompt is up.
    return {
        "states": [{"name": "Idle", "clip": {"loop": True, "length": 1.6, "tracks": [
            track("Content/Fan", "rotation", [(0, -4), (0.8, 4), (1.6, -4)]),
            track("Content/Stars", "scale", [(0, 1), (0.8, 1.05), (1.6, 1)]),
        ]}}],
    }


def screen_blocker():
    return {
        "name": "ScreenBlocker",
        "rect": {"stretch": True},
        "components": [
            {"type": "ScreenBlocker", "content": "Overlay/ScreenBlocker/Content",
             "progress": "Overlay/ScreenBlocker/Content/Progress",
             "progressFill": "Overlay/ScreenBlocker/Content/Progress/Ring",
             "progressText": "Overlay/ScreenBlocker/Content/Progress/Label"},
            {"type": "Animator", "controller": "anim/menu/screen_blocker.json"},
        ],
        "children": [{
            "name": "Content",
            "rect": {"stretch": True},
            "children": [
                image("Cover", "art/ui/blocker.png", raycast=True, extra={"cover": True}),
                image("Eyes", "art/ui/blocker_eyes.png", rect((0, 40), (360, 140))),
                # While the dark stage's files come in (the page): a ring under the eyes, and words.
                {"name": "Progress", "rect": rect((0, -190), (1200, 260)), "active": False, "children": [
                    image("RingBack", "art/ui/stopall_ring_back.png", rect((0, 40), (120, 120))),
                    image("Ring", "art/ui/stopall_ring.png", rect((0, 40), (120, 120)),
                          extra={"imageType": 1, "fillMethod": 2, "fillOrigin": 2, "fillClockwise": True,
                                 "fillAmount": 0}),
                    text("Label", "", (0, -80), (1200, 60), 36, "#E8D8F0", bold=False),
                ]},
            ],
        }],
    }


def screen_blocker_controller():
    # Up: the cover at full strength and the eyes glowing on and off. "fadeout": everything fades within
    # the 0.3 s the blocker waits before it hides its content; back up once that is over.
    up = [
        track("Content/Cover", "alpha", [(0, 1)]),
        track("Content/Eyes", "alpha", [(0, 0.25), (0.5, 1), (1.2, 1), (1.5, 0.1), (1.6, 0.25)]),
        track("Content/Eyes", "scale", [(0, [1, 1]), (1.2, [1, 1]), (1.3, [1, 0.1]), (1.4, [1, 1])]),
    ]
    fade = [
        track("Content/Cover", "alpha", [(0, 1), (0.28, 0)]),
        track("Content/Eyes", "alpha", [(0, 1), (0.15, 0)]),
        track("Content/Eyes", "scale", [(0, [1, 1])]),
    ]
    return {
        "parameters": [{"name": "fadeout", "type": "trigger"}],
        "defaultState": "Up",
        "states": [
            {"name": "Up", "clip": {"loop": True, "length": 1.6, "tracks": up}},
            {"name": "FadeOut", "clip": {"length": 0.3, "tracks": fade}},
        ],
        "transitions": [
            {"from": "*", "to": "FadeOut", "conditions": [{"trigger": "fadeout"}], "toSelf": True},
            # Well after the content has gone, so that the cover never comes back for a frame.
            {"from": "FadeOut", "to": "Up", "exitTime": 1.5},
        ],
    }


# ---- the scene -------------------------------------------------------------------------------------------

def audio_manager():
    mixer = "audio/mixer.json"
    return {
        "name": "AudioManager",
        "components": [
            {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": mixer + "#Sfx"},
            {"type": "AudioSource", "playOnAwake": False, "loop": True, "outputAudioMixerGroup": mixer + "#Music"},
            {"type": "AudioManager", "mixer": mixer, "musicMixerGroup": mixer + "#Music",
             "sfxMixerGroup": mixer + "#Sfx", "sfxAudioSource": "AudioManager", "musicAudioSource": "AudioManager:1",
             # Named here rather than found by the manager, so that the page's assets can give them in a
             # format of their own (scripts/web-assets.py renames a clip wherever a file names it).
             "clips": [{"name": name, "audioClip": f"audio/sounds/{name}.flac"}
                       for name in ("button", "pickup", "drop", "leave", "stopall", "combo")]},
        ],
    }


def scene():
    return {"objects": [{
        "name": "Game",
        "children": [
            {"name": "GameManager", "components": [{
                "type": "GameManager", "dontDestroy": True,
                "mainMenuPanel": "UI/MainMenu", "reviewPanel": "Overlay/ReviewPanel", "quitPanel": "Overlay/QuitPanel",
                "stageContainer": "UI/StageContainer",
                "stragePrefabs": ["templates/stage_1.json", "templates/stage_2.json", "templates/stage_4.json"],
                "allowInAppReview": True}]},
            audio_manager(),
            {"name": "PlayerSettings", "components": [{"type": "PlayerSettings"}]},
            {"name": "UI", "components": [{"type": "Canvas", "sortingOrder": 0, "backgroundColor": "#1B1F2E"}],
             "children": [{"name": "StageContainer", "rect": {"stretch": True}}, first_run_guide.first_run_guide(),
                          main_menu(), mix_list_panel(), combo_book()]},
            settings_panels.settings_canvas(),
            {"name": "Overlay", "components": [{"type": "Canvas", "sortingOrder": 20}],
             "children": [review_panel(), quit_panel(), screen_blocker()]},
            {"template": "templates/ui/welcome_panel.json", "name": "WelcomePanel"},
            {"name": "AdsManager", "components": [{
                "type": "AdsManager", "debug": False, "delayForInitAds": 10,
                "timeIntervalShowInterstitialAds": 180, "coinRewardedAdsAmount": 100}]},
            {"template": "templates/ui/mobile_debug.json", "name": "MobileDebug"},
            settings_panels.focus_canvas(),
        ],
    }]}


def main():
    parser = argparse.ArgumentParser(description="Writes the game's scene and its menus' controllers.")
    parser.add_argument("--out", default=ASSETS, help="the folder to write below (default: assets/)")
    make_templates.OUT = parser.parse_args().out  # where write() puts the files
    write("scenes/main.json", with_button_sounds(scene()))
    write("templates/ui/mix_row.json", with_button_sounds(mix_row()))
    write("anim/menu/main_menu.json", main_menu_controller())
    write("anim/menu/review_panel.json", review_panel_controller())
    write("anim/menu/screen_blocker.json", screen_blocker_controller())


if __name__ == "__main__":
    main()
