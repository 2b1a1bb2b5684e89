#!/usr/bin/env python3
"""The page's assets (scripts/web-assets.py) on a small asset folder: the first screen keeps what the scene
names, each stage's other files come whole in its download, a clip decodes to exactly its samples after
its encoding, and the service worker's version follows the page's files."""
import hashlib
import importlib.util
import json
import os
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
            {"type": "Image", "sprite": "art/stage1/card.png"},
            {"type": "Animator", "controller": "anim/menu/menu.json"},
            {"type": "GameManager", "stragePrefabs": ["templates/stage_1.json"]}]}]})
        write(a, "anim/menu/menu.json", {"clips": [{"sprite": "art/stage1/menu_only.png"}]})
        write(a, "templates/stage_1.json", {"clip": "music/stage1/loop.wav", "envelope": "music/stage1/loop.env.json",
                                            "background": "art/stage1/bg.png", "card": "art/stage1/card.png"})
        write(a, "music/stage1/loop.env.json", {"loopSamples": CLIP_FRAMES})
        for picture in ("card", "menu_only", "bg"):
            write(a, f"art/stage1/{picture}.png", picture.encode() * 100)
        write(a, "fonts/Font.ttf", b"font" * 10)
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", "-b", "24", os.path.join(a, "music/stage1/loop.wav"),
                        "synth", f"{CLIP_FRAMES}s", "sine", "440", "gain", "-6"], check=True)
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
            "art/stage1/card.png",  # named by the scene
            "art/stage1/menu_only.png",  # named by a controller the scene names
        })

    def test_a_stage_download_holds_the_rest_of_its_files_whole_and_as_listed(self):
        group = self.downloads["groups"]["stage1"]
        self.assertEqual(self.downloads["root"], "/assets")
        self.assertEqual({f["path"] for f in group["files"]},
                         {"art/stage1/bg.png", "music/stage1/loop.ogg", "music/stage1/loop.env.json"})
        with open(os.path.join(self.page, group["url"]), "rb") as f:
            pack = f.read()
        self.assertEqual(len(pack), group["size"])
        self.assertEqual(hashlib.sha256(pack).hexdigest(), group["sha256"])
        self.assertIn(group["sha256"][:16], group["url"], "a new build's download has a new name")
        files = {f["path"]: pack[f["offset"]:f["offset"] + f["size"]] for f in group["files"]}
        with open(os.path.join(self.assets, "art/stage1/bg.png"), "rb") as f:
            self.assertEqual(files["art/stage1/bg.png"], f.read())
        self.assertEqual(json.loads(files["music/stage1/loop.env.json"]), {"loopSamples": CLIP_FRAMES})
        self.assertEqual(files["music/stage1/loop.ogg"][:4], b"OggS")
        self.assertEqual(sum(f["size"] for f in group["files"]), group["size"], "the files cover the download")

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
