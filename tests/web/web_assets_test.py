#!/usr/bin/env python3
"""The page's assets (scripts/web-assets.py) on a small asset folder: the first screen keeps what the scene
names, each stage's other files come whole in its downloads (what draws the stage in one, each performer's
two clips in one of their own), a clip decodes to exactly its samples after
its encoding, fonts keep the letters of the game's texts, pictures come in fewer bytes, the page's own
files have compressed copies for the host, and the service worker's version follows the page's files."""
import hashlib
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "web-assets.py")
spec = importlib.util.spec_from_file_location("web_assets", SCRIPT)
web_assets = importlib.util.module_from_spec(spec)
spec.loader.exec_module(web_assets)

# Not a whole number of the encoder's blocks: a codec that pads its last block would show.
CLIP_FRAMES = 48013
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
MONO_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
# A text of the game's with a letter the fonts keep for any text (ü) and one kept only because a text
# uses it (the Hebrew alef, which the font has).
GAME_TEXT = "Grüße \u05d0"
PERFORMER_CLIPS = ("music/stage1/p01_loop1.wav", "music/stage1/p01_loop2.wav", "music/stage1/p12_loop1.wav")


def letters_of(font):
    """The characters a font maps, as fontconfig reads them."""
    ranges = subprocess.run(["fc-query", "--format", "%{charset}", font], check=True, stdout=subprocess.PIPE,
                            text=True).stdout.split()
    letters = set()
    for r in ranges:
        low, _, high = r.partition("-")
        letters.update(range(int(low, 16), int(high or low, 16) + 1))
    return letters


def write(root, path, content):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    mode = "wb" if isinstance(content, bytes) else "w"
    with open(full, mode) as f:
        f.write(content if isinstance(content, bytes) else json.dumps(content))


class WebAssetsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        cls.assets = os.path.join(root, "assets")
        a = cls.assets
        write(a, "scenes/main.json", {"objects": [{"components": [
            {"type": "Text", "text": GAME_TEXT},
            {"type": "Image", "sprite": "art/stage1/card.png"},
            {"type": "Animator", "controller": "anim/menu/menu.json"},
            {"type": "GameManager", "stragePrefabs": ["templates/stage_1.json"]}]}]})
        write(a, "anim/menu/menu.json", {"clips": [{"sprite": "art/stage1/menu_only.png"}]})
        write(a, "templates/stage_1.json", {"clip": "music/stage1/loop.wav", "envelope": "music/stage1/loop.env.json",
                                            "background": "art/stage1/bg.png", "card": "art/stage1/card.png"})
        write(a, "music/stage1/loop.env.json", {"loopSamples": CLIP_FRAMES})
        for picture in ("card", "menu_only"):
            write(a, f"art/stage1/{picture}.png", picture.encode() * 100)
        # The full-screen ad's backdrop, which the game's code loads when an ad shows, and the banner's.
        for picture in ("backdrop", "banner"):
            write(a, f"art/ads/{picture}.png", picture.encode() * 100)
        # A picture drawn as the game's art is (the launcher icon), and one of noise, which 256 colours
        # cannot keep looking the same.
        subprocess.run(["rsvg-convert", "--width=256", "--height=256", "--output=" + os.path.join(a, "art/stage1/bg.png"),
                        os.path.join(HERE, "..", "..", "packaging", "quibblo.svg")], check=True)
        subprocess.run(["convert", "-seed", "7", "-size", "128x128", "plasma:", "-alpha", "set",
                        "PNG32:" + os.path.join(a, "art/stage1/noise.png")], check=True)
        os.makedirs(os.path.join(a, "fonts"))
        shutil.copyfile(FONT, os.path.join(a, "fonts/Font.ttf"))
        shutil.copyfile(MONO_FONT, os.path.join(a, "fonts/DejaVuSansMono.ttf"))
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", "-b", "24", os.path.join(a, "music/stage1/loop.wav"),
                        "synth", f"{CLIP_FRAMES}s", "sine", "440", "gain", "-6"], check=True)
        # Two performers' clips, as the music is built: performer 1's two loops, and performer 12's first.
        for clip in PERFORMER_CLIPS:
            shutil.copyfile(os.path.join(a, "music/stage1/loop.wav"), os.path.join(a, clip))
        cls.first = os.path.join(root, "web-assets", "first")
        cls.page = os.path.join(root, "page")
        subprocess.run([sys.executable, SCRIPT, "split", a, cls.first, cls.page, "--jobs", "2"], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(cls.page, "downloads.json")) as f:
            cls.downloads = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def first_files(self):
        return {os.path.relpath(os.path.join(d, n), self.first) for d, _, ns in os.walk(self.first) for n in ns}

    def test_the_first_screen_keeps_what_the_scene_names_and_nothing_of_a_stage_besides(self):
        self.assertEqual(self.first_files(), {
            "scenes/main.json", "anim/menu/menu.json", "templates/stage_1.json", "fonts/Font.ttf",
            "fonts/DejaVuSansMono.ttf", "art/stage1/card.png",
            "art/ads/banner.png",  # loaded by the game's code, which may show it on the first screen  # named by the scene
            "art/stage1/menu_only.png",  # named by a controller the scene names
        })

    def test_a_stage_download_holds_the_rest_of_its_files_whole_and_as_listed(self):
        group = self.downloads["groups"]["stage1"]
        self.assertEqual(self.downloads["root"], "/assets")
        self.assertEqual({f["path"] for f in group["files"]},
                         {"art/stage1/bg.png", "art/stage1/noise.png", "music/stage1/loop.ogg", "music/stage1/loop.env.json"})
        with open(os.path.join(self.page, group["url"]), "rb") as f:
            pack = f.read()
        self.assertEqual(len(pack), group["size"])
        self.assertEqual(hashlib.sha256(pack).hexdigest(), group["sha256"])
        self.assertIn(group["sha256"][:16], group["url"], "a new build's download has a new name")
        files = {f["path"]: pack[f["offset"]:f["offset"] + f["size"]] for f in group["files"]}
        self.assertEqual(files["art/stage1/bg.png"][:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(json.loads(files["music/stage1/loop.env.json"]), {"loopSamples": CLIP_FRAMES})
        self.assertEqual(files["music/stage1/loop.ogg"][:4], b"OggS")
        self.assertEqual(sum(f["size"] for f in group["files"]), group["size"], "the files cover the download")

    def test_the_full_screen_ads_pictures_come_behind_the_first_screen(self):
        group = self.downloads["groups"]["later"]
        self.assertEqual([f["path"] for f in group["files"]], ["art/ads/backdrop.png"])
        with open(os.path.join(self.page, group["url"]), "rb") as f:
            self.assertEqual(f.read(), b"backdrop" * 100)

    def test_each_performers_clips_come_in_a_download_of_their_own_apart_from_what_draws_the_stage(self):
        groups = {name: group for name, group in self.downloads["groups"].items() if name != "later"}
        self.assertEqual(set(groups), {"stage1", "stage1.p01", "stage1.p12"})
        self.assertEqual({f["path"] for f in groups["stage1.p01"]["files"]},
                         {"music/stage1/p01_loop1.ogg", "music/stage1/p01_loop2.ogg"})
        self.assertEqual({f["path"] for f in groups["stage1.p12"]["files"]}, {"music/stage1/p12_loop1.ogg"})
        urls = [g["url"] for g in groups.values()]
        self.assertEqual(len(set(urls)), len(urls), "each download is a file of its own")
        for name, group in groups.items():
            with open(os.path.join(self.page, group["url"]), "rb") as f:
                pack = f.read()
            self.assertEqual(hashlib.sha256(pack).hexdigest(), group["sha256"], name)
            for file in group["files"]:
                if file["path"].endswith(".ogg"):
                    self.assertEqual(pack[file["offset"]:file["offset"] + 4], b"OggS", file["path"])

    def test_a_clip_decodes_to_exactly_its_samples_and_the_templates_name_its_new_file(self):
        group = self.downloads["groups"]["stage1"]
        clip = next(f for f in group["files"] if f["path"] == "music/stage1/loop.ogg")
        with open(os.path.join(self.page, group["url"]), "rb") as f:
            f.seek(clip["offset"])
            data = f.read(clip["size"])
        with tempfile.NamedTemporaryFile(suffix=".ogg") as out:
            out.write(data)
            out.flush()
            frames, rate, channels = web_assets.decoded_frames(out.name)
        self.assertEqual((frames, rate, channels), (CLIP_FRAMES, 48000, 2))
        with open(os.path.join(self.first, "templates/stage_1.json")) as f:
            template = json.load(f)
        self.assertEqual(template["clip"], "music/stage1/loop.ogg")
        self.assertEqual(template["background"], "art/stage1/bg.png", "only clips change their names")

    def test_the_first_screens_font_keeps_the_games_letters_and_leaves_out_what_no_text_uses(self):
        kept = letters_of(os.path.join(self.first, "fonts/Font.ttf"))
        for letter in GAME_TEXT:
            self.assertIn(ord(letter), kept, f"{letter!r} of the game's texts")
        self.assertTrue({ord(c) for c in "Az09€…→"} <= kept, "what any text of a Latin script needs")
        self.assertIn(0x0627, letters_of(FONT))
        self.assertNotIn(0x0627, kept, "a letter no text uses and no kept script holds")
        self.assertLess(os.path.getsize(os.path.join(self.first, "fonts/Font.ttf")), os.path.getsize(FONT) / 2)
        # Symbols the font has that no text uses and no name is likely to: a sum, a snowman, a pointing hand.
        for symbol in (0x2211, 0x2603, 0x261E):
            self.assertIn(symbol, letters_of(FONT))
            self.assertNotIn(symbol, kept, f"U+{symbol:04X}")
        self.assertTrue({0x266A, 0x2605} <= kept, "a note and a star, which a pack's name may carry")

    def test_the_monospaced_font_keeps_only_the_ad_debuggers_ascii(self):
        kept = letters_of(os.path.join(self.first, "fonts/DejaVuSansMono.ttf"))
        self.assertTrue(set(range(0x20, 0x7F)) <= kept, "every printable ASCII letter")
        self.assertFalse({ord(c) for c in "ü\u05d0Ж"} & kept, "not even the game's texts' letters")
        self.assertLess(os.path.getsize(os.path.join(self.first, "fonts/DejaVuSansMono.ttf")), os.path.getsize(MONO_FONT) / 5)

    def test_a_picture_comes_in_fewer_bytes_unless_that_would_change_how_it_looks(self):
        group = self.downloads["groups"]["stage1"]
        size = {f["path"]: f["size"] for f in group["files"]}
        self.assertLess(size["art/stage1/bg.png"], 0.7 * os.path.getsize(os.path.join(self.assets, "art/stage1/bg.png")))
        self.assertEqual(size["art/stage1/noise.png"], os.path.getsize(os.path.join(self.assets, "art/stage1/noise.png")))
        with open(os.path.join(self.first, "art/stage1/card.png"), "rb") as f:
            self.assertEqual(f.read(), b"card" * 100)

    def test_the_pages_own_files_get_compressed_copies_where_they_shrink(self):
        with tempfile.TemporaryDirectory() as page:
            write(page, "index.js", b"var quibblo = 1;\n" * 500)
            write(page, "index.wasm", os.urandom(4096))
            subprocess.run([sys.executable, SCRIPT, "compress", page], check=True)
            for suffix, command in ((".br", ["brotli", "-d", "-c"]), (".gz", ["gzip", "-d", "-c"])):
                unpacked = subprocess.run(command + [os.path.join(page, "index.js" + suffix)], check=True,
                                          stdout=subprocess.PIPE).stdout
                self.assertEqual(unpacked, ("var quibblo = 1;\n" * 500).encode())
                self.assertFalse(os.path.exists(os.path.join(page, "index.wasm" + suffix)), "noise stays as it is")

    def test_the_service_workers_version_follows_the_pages_files(self):
        with tempfile.TemporaryDirectory() as page:
            template = os.path.join(page, "..", os.path.basename(page) + "-sw.js")
            with open(template, "w") as f:
                f.write("const VERSION = '@VERSION@';\nconst SHELL = @SHELL@;\n")
            write(page, "index.html", b"<html>")
            write(page, "index.wasm", b"one")

            def made():
                subprocess.run([sys.executable, SCRIPT, "worker", page, template], check=True)
                with open(os.path.join(page, "service-worker.js")) as f:
                    return f.read()

            first = made()
            self.assertIn('["./", "index.html", "index.wasm"]', first, "the page's files there are, none other")
            self.assertEqual(made(), first, "the same files, the same version")
            write(page, "index.wasm", b"two")
            self.assertNotEqual(made(), first)
            os.remove(template)


if __name__ == "__main__":
    unittest.main()
