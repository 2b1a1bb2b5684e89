"""The first-run guide of the main scene: a hand that shows a new player the drag, the tap, the wait ring
and the stop-all on their first stage (src/ui/FirstRunGuide.h).

Imported by make_main_scene.py. It lies on the UI canvas between the stage container and the main menu,
so that it is drawn over the stage and under every menu and panel, and never over the age gate (a canvas
of its own, far above). Nothing in it takes a touch but its skip button. Object names that scripts and
tests use: FirstRunGuide, GuideHand, GuideWords, GuideSkipButton.
"""

BOLD = "fonts/DejaVuSans-Bold.ttf"
PLUM = "#3A1A45"
MIDDLE_CENTER = 4
ROOT = "UI/FirstRunGuide"
# The words hang from the top of the screen, under the 150 units kept for the banner and between the
# stage's top buttons (whose touch areas reach 664 units either side of the middle).
BUBBLE_SIZE = (1100, 124)
BUBBLE_TOP = -156
SMALL_BUBBLE_SIZE = (1290, 160)
SKIP_SIZE = (150, 64)
# The fingertip of art/ui/guide_hand.svg, (53, 7) of its 140x180: the hand turns about it.
HAND_SIZE = (140, 180)
HAND_PIVOT = (0.38, 0.96)


def centred(size, pivot=(0.5, 0.5)):
    return {"anchor": [0.5, 0.5], "pivot": list(pivot), "pos": [0, 0], "size": list(size)}


def picture(name, sprite, rect, colour=None):
    comp = {"type": "Image", "raycastTarget": False}
    if sprite:
        comp["sprite"] = sprite
    if colour:
        comp["color"] = colour
    return {"name": name, "rect": rect, "components": [comp]}


def bubble():
    skip_width = SKIP_SIZE[0]
    # The words fill the card but for its rims and the skip button on the right.
    words = {"name": "GuideWords",
             "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pos": [-(skip_width + 40) / 2, 0],
                      "size": [-(skip_width + 80), -24]},
             "components": [{"type": "Text", "text": "", "font": BOLD, "fontSize": 32, "color": PLUM,
                             "alignment": MIDDLE_CENTER, "raycastTarget": False, "minFontSize": 22}]}
    skip = {"name": "GuideSkipButton",
            "rect": {"anchor": [1, 0.5], "pos": [-(skip_width / 2 + 30), 0], "size": list(SKIP_SIZE)},
            "components": [{"type": "Image", "sprite": "art/ui/guide_skip.png", "raycastTarget": True,
                            "touchSize": [170, 102]},
                           {"type": "Button", "fadeDuration": 0.08}, {"type": "ButtonSound"}],
            "children": [{"name": "Label", "rect": {"stretch": True, "pos": [0, 3]},
                          "components": [{"type": "Text", "text": "Skip", "font": BOLD, "fontSize": 28,
                                          "color": "#FFFFFF", "alignment": MIDDLE_CENTER,
                                          "raycastTarget": False, "minFontSize": 16}]}]}
    node = picture("GuideBubble", "art/ui/guide_bubble.png",
                   {"anchor": [0.5, 1], "pivot": [0.5, 1], "pos": [0, BUBBLE_TOP],
                    "size": list(BUBBLE_SIZE)})
    node["children"] = [words, skip]
    return node


def first_run_guide():
    content = f"{ROOT}/Content"
    words = f"{content}/GuideBubble"
    return {
        "name": "FirstRunGuide", "rect": {"stretch": True},
        "components": [{
            "type": "FirstRunGuide", "content": content, "hand": f"{content}/GuideHand",
            "ghost": f"{content}/GuideGhost", "bubble": words, "bubbleText": f"{words}/GuideWords",
            "skipButton": f"{words}/GuideSkipButton",
            # What covers the stage: the guide waits while one is up.
            "panels": ["UI/MainMenu", "UI/MixList", "UI/ComboBook", "Settings/SettingsPanel", "Overlay/ReviewPanel",
                       "Overlay/QuitPanel", "WelcomePanel"],
            "startDelay": 1.2, "wellDoneSeconds": 3.0, "fontSize": 32,
            "smallBubbleSize": list(SMALL_BUBBLE_SIZE), "smallFontSize": 42, "smallHandScale": 1.3}],
        "children": [{"name": "Content", "rect": {"stretch": True}, "active": False, "children": [
            bubble(),
            picture("GuideGhost", None, centred((96, 96)), [1, 1, 1, 0]),
            picture("GuideHand", "art/ui/guide_hand.png", centred(HAND_SIZE, HAND_PIVOT)),
        ]}],
    }
