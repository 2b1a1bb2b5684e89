"""The settings, credits and latency calibration panels of the main scene, and the keyboard's focus ring.

Imported by make_main_scene.py. The panels sit on their own canvas ("Settings", order 15: over the menu,
under the review prompt and the blocker); the ring on one over everything but the debug console ("Focus",
order 500), with the FocusNavigator and KeyboardPlay beside it. Object names that scripts and tests use:
SettingsButton (on the menu), SettingsPanel, MasterVolumeSlider, MusicVolumeSlider, SfxVolumeSlider,
VibrationToggle, SafeModeToggle, ReducedMotionToggle, FullscreenToggle, CalibrateButton, AgeText,
AgeButton, CreditsButton, CreditsPanel, CalibrationPanel, CalibrationStartButton, TapPad, GrownUpGate
(with its keys Key0..Key9, EraseKey, OkKey, and AnswerText).
"""

import textwrap

BOLD = "fonts/DejaVuSans-Bold.ttf"
PLUM = "#3A1A45"
BROWN = "#7A4B34"
MIDDLE_CENTER = 4
MIDDLE_LEFT = 3
UPPER_LEFT = 0
PANEL_Y = -75  # the middle of what the banner leaves free
ROOT = "Settings"
DIM = "#12061AB8"


def rect(pos=(0, 0), size=(0, 0), **more):
    r = {"anchor": [0.5, 0.5], "pos": list(pos), "size": list(size)}
    r.update(more)
    return r


def label(name, value, pos, size, font_size, colour=PLUM, bold=True, alignment=MIDDLE_CENTER, translate=True):
    """A label that fits its box in every language: it wraps at spaces and shrinks, down to SHRINK_FLOOR of
    its size, when a translation is longer (a licence's legal text is shown as written: translate=False)."""
    comp = {"type": "Text", "text": value, "fontSize": font_size, "color": colour, "alignment": alignment,
            "raycastTarget": False, "minFontSize": shrink_floor(font_size)}
    if bold:
        comp["font"] = BOLD
    if not translate:
        comp["translate"] = False
    return {"name": name, "rect": rect(pos, size), "components": [comp]}


SHRINK_FLOOR = 0.7  # a label shrinks to at most this share of its size to fit its box


def shrink_floor(font_size):
    return max(12, round(font_size * SHRINK_FLOOR))


def pill_button(name, text, pos, width=320):
    return {"name": name, "rect": rect(pos, (width, 96)),
            "components": [{"type": "Image", "sprite": "art/ui/button.png", "raycastTarget": True},
                           {"type": "Button", "fadeDuration": 0.08}],
            "children": [label("Label", text, (0, 4), (width - 20, 70), 36, "#FFFFFF")]}


def close_button(pos):
    return {"name": "CloseButton", "rect": rect(pos, (96, 96)),
            "components": [{"type": "Image", "sprite": "art/ui/close_button.png", "raycastTarget": True},
                           {"type": "Button", "fadeDuration": 0.08}]}


def card(sprite, size, children, y=PANEL_Y):
    return {"name": "Card", "rect": rect((0, y), size),
            "components": [{"type": "Image", "sprite": sprite, "color": "#FFFFFF", "raycastTarget": True}],
            "children": children}


def backdrop():
    # Dims what lies under the panel and takes every press, so nothing under it is pressed by mistake (and
    # the keyboard cannot reach it either).
    return {"name": "Dim", "rect": {"stretch": True},
            "components": [{"type": "Image", "color": DIM, "raycastTarget": True}]}


def slider(name, path, pos, width=480):
    base = f"{path}/{name}"
    return {"name": name, "rect": rect(pos, (width, 32)),
            "components": [
                {"type": "Image", "sprite": "art/ui/slider_track.png", "raycastTarget": True},
                {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 1, "keyStep": 0.05,
                 "fillRect": f"{base}/Fill Area/Fill", "handleRect": f"{base}/Handle Slide Area/Handle"}],
            "children": [
                {"name": "Fill Area", "rect": {"stretch": True}, "children": [
                    {"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "size": [0, 0]},
                     "components": [{"type": "Image", "sprite": "art/ui/slider_fill.png", "raycastTarget": False}]}]},
                {"name": "Handle Slide Area", "rect": {"stretch": True}, "children": [
                    {"name": "Handle", "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "size": [64, 64]},
                     "components": [{"type": "Image", "sprite": "art/ui/slider_handle.png", "raycastTarget": True}]}]},
            ]}


def toggle(name, path, pos):
    base = f"{path}/{name}"
    return {"name": name, "rect": rect(pos, (132, 64)),
            "components": [
                {"type": "Image", "sprite": "art/ui/toggle_track.png", "raycastTarget": True},
                {"type": "Toggle", "track": base, "knob": f"{base}/Knob", "stateText": f"{base}/State",
                 "onColor": "#3DAA6A", "offColor": "#A79C93", "knobOnX": 34, "knobOffX": -34}],
            "children": [
                {"name": "Knob", "rect": rect((-34, 2), (56, 56)),
                 "components": [{"type": "Image", "sprite": "art/ui/toggle_knob.png", "raycastTarget": False}]},
                label("State", "Off", (118, 0), (96, 44), 28, BROWN, alignment=MIDDLE_LEFT),
            ]}


def setting_row(title, note, pos, control, width=420):
    """A setting's name (and a line saying what it does) on the left, its control on the right: the texts'
    boxes (width wide, from the column's left edge) end before the control, so that a longer translation
    shrinks rather than runs under it."""
    x, y = pos
    x -= (420 - width) / 2
    children = [label(f"{title} Label", title, (x, y + (16 if note else 0)), (width, 44), 32, PLUM,
                      alignment=MIDDLE_LEFT)]
    if note:
        children.append(label(f"{title} Note", note, (x, y - 22), (width, 34), 22, BROWN, bold=False,
                              alignment=MIDDLE_LEFT))
    return children + [control]


# ---- settings --------------------------------------------------------------------------------------------

def language_row(card_path, y):
    """The Language row: its name, and a button that shows the language spoken (in its own words) and moves
    on to the next at each press (LanguageRow)."""
    base = f"{card_path}/LanguageRow"
    return {"name": "LanguageRow", "rect": rect((0, 0), (0, 0)),
            "components": [{"type": "LanguageRow", "button": f"{base}/LanguageButton",
                            "nameText": f"{base}/LanguageButton/Label"}],
            "children": [label("Language Label", "Language", (-512, y), (156, 44), 32, PLUM, alignment=MIDDLE_LEFT),
                         untranslated(pill_button("LanguageButton", "English", (-300, y), 250))]}


def untranslated(button):
    """A button whose label is shown as written (a language's own name)."""
    button["children"][0]["components"][0]["translate"] = False
    return button


def settings_panel():
    card_path = f"{ROOT}/SettingsPanel/Content/Card"
    right = 60  # where the right column's names begin
    sound = [label("Sound", "Sound", (-330, 300), (460, 56), 40, "#C9821A")]
    for i, (title, name) in enumerate([("Master", "MasterVolumeSlider"), ("Music", "MusicVolumeSlider"),
                                       ("Effects", "SfxVolumeSlider")]):
        y = 215 - i * 110
        sound.append(label(f"{title} Label", title, (-330, y), (480, 44), 32, PLUM, alignment=MIDDLE_LEFT))
        sound.append(slider(name, card_path, (-330, y - 50), 440))
    sound += [label("Vibration Label", "Vibration", (-408, -145), (324, 44), 32, PLUM, alignment=MIDDLE_LEFT),
              toggle("VibrationToggle", card_path, (-170, -145))]
    # The first-run guide: seen, or coming back on the next stage; the button shows it again.
    sound += [label("Guide Label", "Guide", (-450, -235), (240, 44), 32, PLUM, alignment=MIDDLE_LEFT),
              label("GuideText", "", (-450, -275), (240, 36), 24, BROWN, bold=False, alignment=MIDDLE_LEFT),
              pill_button("GuideButton", "Show again", (-190, -255), 280)]
    play = [label("Play", "Play", (290, 300), (460, 56), 40, "#C9821A")]
    rows = [("Safe mode", "No horror on any stage", "SafeModeToggle"),
            ("Reduced motion", "Slides fade, no glances", "ReducedMotionToggle"),
            ("Full screen", "", "FullscreenToggle")]
    for i, (title, note, name) in enumerate(rows):
        y = 215 - i * 110
        play += setting_row(title, note, (right + 210, y), toggle(name, card_path, (430, y)), width=290)
    play += [
        label("Delay Label", "Sound delay", (right + 125, -125), (250, 44), 32, PLUM, alignment=MIDDLE_LEFT),
        label("LatencyText", "+0 ms", (right + 125, -165), (250, 36), 24, BROWN, bold=False,
              alignment=MIDDLE_LEFT),
        pill_button("CalibrateButton", "Calibrate", (440, -145), 240),
        # The age the gate was given, corrected behind the grown-up question.
        label("Age Label", "Age", (right + 125, -235), (250, 44), 32, PLUM, alignment=MIDDLE_LEFT),
        label("AgeText", "Not given yet", (right + 125, -275), (250, 36), 24, BROWN, bold=False,
              alignment=MIDDLE_LEFT),
        pill_button("AgeButton", "Change", (440, -255), 240),
    ]
    content = {
        "name": "Content", "rect": {"stretch": True},
        "children": [backdrop(), card("art/ui/settings_card.png", (1240, 900), [
            label("Title", "Settings", (0, 385), (700, 80), 56),
            close_button((560, 385)),
            *sound, *play,
            pill_button("CreditsButton", "Credits", (0, -350)),
            language_row(card_path, -350),  # beside the credits, left of them
        ])],
    }
    return {
        "name": "SettingsPanel", "rect": {"stretch": True},
        "components": [{
            "type": "SettingsPanel", "content": f"{ROOT}/SettingsPanel/Content",
            "closeButton": f"{card_path}/CloseButton", "settingsButton": "UI/MainMenu/Content/SettingsButton",
            "masterVolumeSlider": f"{card_path}/MasterVolumeSlider",
            "musicVolumeSlider": f"{card_path}/MusicVolumeSlider",
            "sfxVolumeSlider": f"{card_path}/SfxVolumeSlider",
            "vibrationToggle": f"{card_path}/VibrationToggle", "safeModeToggle": f"{card_path}/SafeModeToggle",
            "reducedMotionToggle": f"{card_path}/ReducedMotionToggle",
            "fullscreenToggle": f"{card_path}/FullscreenToggle",
            "latencyText": f"{card_path}/LatencyText",
            "calibrateButton": f"{card_path}/CalibrateButton", "creditsButton": f"{card_path}/CreditsButton",
            "calibrationPanel": f"{ROOT}/CalibrationPanel", "creditsPanel": f"{ROOT}/CreditsPanel",
            "grownUpGate": f"{ROOT}/GrownUpGate", "ageText": f"{card_path}/AgeText",
            "ageButton": f"{card_path}/AgeButton", "agePanelPrefab": "templates/ui/welcome_panel.json",
            "guideButton": f"{card_path}/GuideButton", "guideText": f"{card_path}/GuideText",
            "previewSources": [f"{ROOT}/SettingsPanel", f"{ROOT}/SettingsPanel:1"], "preview": "audio/click.wav",
        }, {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": "audio/mixer.json#Sfx"},
            {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": "audio/mixer.json#Music"}],
        "children": [content],
    }


# The gear's place from the screen's top-right corner: under the banner, as far in as on a 16:9 screen.
GEAR_FROM_CORNER = (-110, -225)
GEAR_SMALL_TOUCH = 132  # 48 points on a phone held sideways, 393 points tall


def settings_button():
    """The gear on the main menu that opens the settings, in the screen's top-right corner under the banner
    at every aspect (on a wide phone, where a thumb finds it), clear of a notch, and a thumb's size on a
    phone."""
    return {"name": "SettingsButton",
            "rect": {"anchor": [1, 1], "pos": list(GEAR_FROM_CORNER), "size": [110, 110]},
            "components": [{"type": "Image", "sprite": "art/ui/settings_button.png", "raycastTarget": True},
                           {"type": "Button", "fadeDuration": 0.08},
                           {"type": "SmallScreenLayout", "pos": list(GEAR_FROM_CORNER),
                            "touchSize": [GEAR_SMALL_TOUCH, GEAR_SMALL_TOUCH]},
                           {"type": "SafeArea"}]}


# ---- calibration -----------------------------------------------------------------------------------------

def calibration_panel():
    card_path = f"{ROOT}/CalibrationPanel/Content/Card"
    content = {
        "name": "Content", "rect": {"stretch": True},
        "children": [backdrop(), card("art/ui/settings_card.png", (1240, 900), [
            label("Title", "Sound delay", (0, 385), (700, 80), 56),
            close_button((560, 385)),
            label("Ask", "Play with the speakers or headphones you always use. Press Start, then tap the pad "
                  "(or press Space) on every click you hear: eight clicks, one a beat.", (0, 250), (1000, 110),
                  30, BROWN, bold=False),
            {"name": "TapPad", "rect": rect((0, 20), (520, 280)),
             "components": [{"type": "Image", "sprite": "art/ui/tap_pad.png", "raycastTarget": True},
                            {"type": "TapPad"}]},
            label("TapCount", "", (0, -160), (900, 50), 32, PLUM),
            label("StatusText", "", (0, -220), (1100, 60), 28, BROWN, bold=False),
            pill_button("CalibrationStartButton", "Start", (0, -330)),
        ])],
    }
    return {
        "name": "CalibrationPanel", "rect": {"stretch": True},
        "components": [{
            "type": "CalibrationPanel", "content": f"{ROOT}/CalibrationPanel/Content",
            "closeButton": f"{card_path}/CloseButton", "startButton": f"{card_path}/CalibrationStartButton",
            "tapPad": f"{card_path}/TapPad", "tapCountText": f"{card_path}/TapCount",
            "statusText": f"{card_path}/StatusText", "clickSource": f"{ROOT}/CalibrationPanel",
            "click": "audio/click.wav",
        }, {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": "audio/mixer.json#Sfx"}],
        "children": [content],
    }


# ---- the grown-up question -------------------------------------------------------------------------------

KEYPAD = [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], ["\u232b", "0", "OK"]]
KEY_X = (160, 330, 500)
KEY_ROWS_Y = (120, 0, -120, -240)


def keypad_key(name, text, pos, ok=False):
    return {"name": name, "rect": rect(pos, (150, 104)),
            "components": [{"type": "Image", "sprite": "art/ui/keypad_ok.png" if ok else "art/ui/keypad_key.png",
                            "raycastTarget": True},
                           {"type": "Button", "fadeDuration": 0.08}],
            "children": [label("Label", text, (0, 6), (140, 80), 40 if ok else 48, "#FFFFFF" if ok else PLUM)]}


def grown_up_gate():
    """A question for a grown-up before safe mode goes off or the age changes: the question on the left, a
    phone's keypad on the right."""
    card_path = f"{ROOT}/GrownUpGate/Content/Card"
    keys, names = [], {}
    for row, y in zip(KEYPAD, KEY_ROWS_Y):
        for text, x in zip(row, KEY_X):
            name = {"\u232b": "EraseKey", "OK": "OkKey"}.get(text, f"Key{text}")
            names[text] = name
            keys.append(keypad_key(name, text, (x, y), ok=text == "OK"))
    # DejaVu Sans Bold has no erase sign: that key is set in the regular face.
    erase = next(k for k in keys if k["name"] == "EraseKey")["children"][0]["components"][0]
    del erase["font"]
    answer = {"name": "AnswerField", "rect": rect((-270, -90), (320, 130)),
              "components": [{"type": "Image", "sprite": "art/ui/answer_field.png", "raycastTarget": False}],
              "children": [label("AnswerText", "", (0, 2), (300, 110), 84, "#E4572E")]}
    content = {
        "name": "Content", "rect": {"stretch": True},
        "children": [backdrop(), card("art/ui/settings_card.png", (1240, 900), [
            label("Title", "Ask a grown-up", (0, 385), (700, 80), 56),
            close_button((560, 385)),
            label("ReasonText", "", (-270, 170), (600, 90), 30, BROWN, bold=False),
            label("QuestionText", "", (-270, 50), (600, 120), 92, PLUM),
            answer,
            label("StatusText", "", (-270, -230), (600, 80), 28, BROWN, bold=False),
            *keys,
        ])],
    }
    return {
        "name": "GrownUpGate", "rect": {"stretch": True},
        "components": [{
            "type": "GrownUpGate", "content": f"{ROOT}/GrownUpGate/Content",
            "closeButton": f"{card_path}/CloseButton", "reasonText": f"{card_path}/ReasonText",
            "questionText": f"{card_path}/QuestionText", "answerText": f"{card_path}/AnswerField/AnswerText",
            "statusText": f"{card_path}/StatusText",
            "digitButtons": [f"{card_path}/Key{d}" for d in range(10)],
            "eraseButton": f"{card_path}/EraseKey", "okButton": f"{card_path}/OkKey",
        }],
        "children": [content],
    }


# ---- credits ---------------------------------------------------------------------------------------------

DEJAVU_LICENCE = """DejaVu fonts: Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a \
trademark of Bitstream, Inc. DejaVu changes are in public domain.

Permission is hereby granted, free of charge, to any person obtaining a copy of the fonts accompanying this \
license ("Fonts") and associated documentation files (the "Font Software"), to reproduce and distribute the \
Font Software, including without limitation the rights to use, copy, merge, publish, distribute, and/or sell \
copies of the Font Software, and to permit persons to whom the Font Software is furnished to do so, subject \
to the following conditions:
The above copyright and trademark notices and this permission notice shall be included in all copies of one \
or more of the Font Software typefaces.
The Font Software may be modified, altered, or added to, and in particular the designs of glyphs or \
characters in the Fonts may be modified and additional glyphs or characters may be added to the Fonts, only \
if the fonts are renamed to names not containing either the words "Bitstream" or the word "Vera".
This License becomes null and void to the extent applicable to Fonts or Font Software that has been modified \
and is distributed under the "Bitstream Vera" names.
The Font Software may be sold as part of a larger software package but no copy of one or more of the Font \
Software typefaces may be sold by itself.
THE FONT SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT \
LIMITED TO ANY WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT OF \
COPYRIGHT, PATENT, TRADEMARK, OR OTHER RIGHT. IN NO EVENT SHALL BITSTREAM OR THE GNOME FOUNDATION BE LIABLE \
FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, INCLUDING ANY GENERAL, SPECIAL, INDIRECT, INCIDENTAL, OR \
CONSEQUENTIAL DAMAGES, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF THE USE OR \
INABILITY TO USE THE FONT SOFTWARE OR FROM OTHER DEALINGS IN THE FONT SOFTWARE.
Except as contained in this notice, the names of Gnome, the Gnome Foundation, and Bitstream Inc., shall not \
be used in advertising or otherwise to promote the sale, use or other dealings in this Font Software without \
prior written authorization from the Gnome Foundation or Bitstream Inc., respectively. For further \
information, contact: fonts at gnome dot org."""

FLUID_LICENCE = """FluidR3 GM sound font: Copyright (c) 2000-2002, 2008 Frank Wen; Copyright (c) 2008 Toby \
Smithe. Fluid was constructed in part from samples found in the public domain and largely from recordings of \
its author's own, with the help of Suren M. Seron, Scott Hanan, Steve Aupperle, Chris Gillman, Alex Taubr, \
Chris Prola, Andrew Klenk, Winfried Hubbe, Dylan, Tim, Gort, Uros Katic and Ethan Winer. Every loop of the \
game is rendered from it. "I hereby release Fluid under the MIT license":

Permission is hereby granted, free of charge, to any person obtaining a copy of this software and associated \
documentation files (the "Software"), to deal in the Software without restriction, including without \
limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the \
Software, and to permit persons to whom the Software is furnished to do so, subject to the following \
conditions:
The above copyright notice and this permission notice shall be included in all copies or substantial \
portions of the Software.
THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT \
LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO \
EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN \
AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE \
OR OTHER DEALINGS IN THE SOFTWARE."""

GAME_CREDITS = """Quibblo: made by the Quibblo team. Every character, icon and stage is drawn by our own \
tools; every loop is written as a note pattern and rendered with FluidSynth from the FluidR3 GM sound font.

Text is set in DejaVu Sans (Bitstream Vera licence; the DejaVu changes are in the public domain).
The sound font is FluidR3 GM by Frank Wen (MIT licence).
Japanese and Chinese text is set in Noto Sans CJK (SIL Open Font License).

Their licences are on the next two pages."""

LINKS = [
    ("DejaVuLink", "https://dejavu-fonts.github.io/", "The DejaVu fonts: dejavu-fonts.github.io"),
    ("FluidLink", "https://packages.debian.org/fluid-soundfont-gm",
     "The FluidR3 GM sound font: packages.debian.org/fluid-soundfont-gm"),
    ("MitLink", "https://opensource.org/license/mit", "The MIT licence: opensource.org/license/mit"),
]


def link_label(name, url, shown, pos):
    return {"name": name, "rect": rect(pos, (1100, 44)),
            "components": [{"type": "RichText", "text": f'<link="{url}">{shown}</link>', "fontSize": 28,
                            "color": BROWN, "linkColor": "#1E5FB4", "alignment": MIDDLE_CENTER,
                            "raycastTarget": True, "minFontSize": shrink_floor(28)},
                           {"type": "ClickableText"}]}


BODY_SIZE = 30  # the credits' own text; the licences are as large, over as many pages as they need
LICENCE_BOX = (1120, 530)


def licence_pages(text, lines_per_page=14):
    """The licence cut at its paragraphs into pages of at most lines_per_page lines at BODY_SIZE (a long
    paragraph at a line break), as the game's font wraps it in LICENCE_BOX: about 70 characters a line,
    58 in capitals."""
    lines = []
    for paragraph in text.split("\n"):
        if not paragraph:
            lines.append("")
            continue
        width = 58 if sum(c.isupper() for c in paragraph) > len(paragraph) / 2 else 70
        lines += [(paragraph, line) for line in textwrap.wrap(paragraph, width)]
    pages, page, count = [], [], 0
    for entry in lines:
        if count == lines_per_page or (entry == "" and count >= lines_per_page - 1):
            pages.append(page)
            page, count = [], 0
        if entry == "" and count == 0:
            continue
        page.append(entry)
        count += 1
    pages.append(page)
    texts = []
    for page in pages:
        out, last = "", None
        for entry in page:
            if entry == "":
                out += "\n\n"
                last = None
                continue
            paragraph, line = entry
            out += ("" if not out or out.endswith("\n") else (" " if paragraph is last else "\n")) + line
            last = paragraph
        texts.append(out.strip("\n"))
    return texts


def credits_panel():
    card_path = f"{ROOT}/CreditsPanel/Content/Card"
    tabs = [("CreditsTab", "Credits", -380), ("FontsTab", "DejaVu fonts", 0), ("SoundFontTab", "FluidR3 GM", 380)]
    pages = [
        {"name": "CreditsPage", "rect": {"stretch": True}, "children": [
            label("Text", GAME_CREDITS, (0, 30), (1100, 340), BODY_SIZE, BROWN, bold=False),
            *[link_label(n, url, shown, (0, -170 - i * 60)) for i, (n, url, shown) in enumerate(LINKS)],
        ]},
    ]
    tab_pages = [0]
    for name, licence in (("FontsPage", DEJAVU_LICENCE), ("SoundFontPage", FLUID_LICENCE)):
        tab_pages.append(len(pages))
        parts = licence_pages(licence)
        for i, part in enumerate(parts):
            pages.append({"name": name if i == 0 else f"{name} {i + 1}", "rect": {"stretch": True}, "active": False,
                          "children": [label("Text", part, (0, -65), LICENCE_BOX, BODY_SIZE, BROWN, bold=False,
                                             alignment=UPPER_LEFT, translate=False),
                                       label("PageNumber", f"{i + 1} / {len(parts)}", (0, -375), (200, 44), 26,
                                             BROWN, bold=False)]})
    content = {
        "name": "Content", "rect": {"stretch": True},
        "children": [backdrop(), card("art/ui/settings_card.png", (1240, 900), [
            label("Title", "Credits", (0, 385), (700, 80), 56),
            close_button((560, 385)),
            *[pill_button(name, text, (x, 262), 340) for name, text, x in tabs],
            *pages,
            pill_button("PreviousPageButton", "Back", (-400, -375), 240),
            pill_button("NextPageButton", "More", (400, -375), 240),
        ])],
    }
    return {
        "name": "CreditsPanel", "rect": {"stretch": True},
        "components": [{
            "type": "CreditsPanel", "content": f"{ROOT}/CreditsPanel/Content",
            "closeButton": f"{card_path}/CloseButton",
            "tabs": [f"{card_path}/{name}" for name, _, _ in tabs],
            "pages": [f"{card_path}/{page['name']}" for page in pages],
            "tabPages": tab_pages,
            "nextPageButton": f"{card_path}/NextPageButton",
            "previousPageButton": f"{card_path}/PreviousPageButton",
        }],
        "children": [content],
    }


# ---- the canvases ----------------------------------------------------------------------------------------

def settings_canvas():
    return {"name": ROOT, "components": [{"type": "Canvas", "sortingOrder": 15}],
            "children": [settings_panel(), credits_panel(), calibration_panel(), grown_up_gate()]}


def edge(name, anchor_min, anchor_max, pivot, size, colour):
    return {"name": name, "rect": {"anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
                                   "size": size},
            "components": [{"type": "Image", "color": colour, "raycastTarget": False}]}


def focus_canvas():
    """The keyboard's focus ring: a bright yellow frame inside a dark one, so that it shows on any art."""
    frame = []
    for prefix, colour, inset, width in (("Outer", "#2A1430", 0, 12), ("Inner", "#FFD23F", 3, 6)):
        frame += [
            edge(f"{prefix}Top", [0, 1], [1, 1], [0.5, 1], [-2 * inset, width], colour),
            edge(f"{prefix}Bottom", [0, 0], [1, 0], [0.5, 0], [-2 * inset, width], colour),
            edge(f"{prefix}Left", [0, 0], [0, 1], [0, 0.5], [width, -2 * inset], colour),
            edge(f"{prefix}Right", [1, 0], [1, 1], [1, 0.5], [width, -2 * inset], colour),
        ]
    for e in frame:
        if e["name"].startswith("Inner"):
            r = e["rect"]
            # Each inner edge sits `inset` inside the outer one.
            r["pos"] = {"InnerTop": [0, -3], "InnerBottom": [0, 3], "InnerLeft": [3, 0],
                        "InnerRight": [-3, 0]}[e["name"]]
    return {"name": "Focus",
            "components": [{"type": "Canvas", "sortingOrder": 500},
                           {"type": "FocusNavigator", "ring": "Focus/Ring", "ringPadding": 10},
                           {"type": "KeyboardPlay"}],
            "children": [{"name": "Ring", "rect": rect((0, 0), (100, 100)), "active": False, "children": frame}]}
