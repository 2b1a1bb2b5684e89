#!/usr/bin/env python3
"""Prepares a desktop build's assets for the browser page, so that it opens small and quick.

    web-assets.py split ASSETS FIRST PAGE    the assets of ASSETS (build/release/assets) for the page:
        FIRST gets what the first screen shows (the page preloads it: fonts, the scene, templates, menu
        and UI art, and the stage files the menu's cards and panels draw); the full-screen ads' pictures
        (LATER) are a download of their own, "later", which the page fetches behind the first screen. Each stage's own files go into
        downloads of their own, PAGE/stages/<group>.<digest>.pack, each listed with its files, size and
        SHA-256 in PAGE/downloads.json: "stageN" holds what the stage needs to be made and drawn (its
        pictures, the mouth envelopes, the bonus loops its template names), fetched when the stage is first
        picked; "stageN.pMM" the two clips of its performer MM, which the game streams in behind the open
        stage in the order of its loop bar (web/downloads.js fetches each when the game asks). Clips become Ogg Vorbis, each checked to decode to exactly the samples of its source, as
        loops are whole beats; the JSON files that name a clip name its new file.
    web-assets.py app PAGE ICON               writes what makes the page an installable app: PAGE/manifest.webmanifest
        and the icons it names (192 and 512 px, and a maskable one with the icon inside the safe zone of a
        full-bleed background), rasterised from ICON (packaging/quibblo.svg) with rsvg-convert.
    web-assets.py compress PAGE               writes a Brotli (.br) and a gzip (.gz) copy beside each of the
        page's own files that they shrink, for a host to send with Content-Encoding.
    web-assets.py worker PAGE TEMPLATE        writes PAGE/service-worker.js from TEMPLATE, its version the
        digest of every file of the page, so that a new build replaces what the last one left in a
        player's browser.

Encoded clips are kept in FIRST/../clip-cache by the digest of their source, so a rebuild encodes only what
changed. The fonts are cut to the letters the page needs (FONT_KEEPS and every letter of the game's texts)
by pyftsubset, and pictures are put in 256 colours by pngquant where they look the same (kept in
FIRST/../picture-cache likewise). Needs oggenc (Debian's vorbis-tools), libsndfile, fonttools, pngquant
and brotli.
"""
import argparse
import concurrent.futures
import ctypes
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

STAGE_FILE = re.compile(r"^(?:music|art)/(stage\d+)/")
STAGE_TEMPLATE = re.compile(r"^templates/stage")
# A language's texts, and the Japanese and Chinese fonts: each language's own download ("lang-ja").
LANGUAGE_FILE = re.compile(r"^lang/(?:([a-zA-Z-]+)\.json|NotoSansCJK(jp|sc)-Regular\.otf)$")
LANGUAGE_FONT_GROUPS = {"jp": "ja", "sc": "zh-CN"}
# A performer's two clips: a download of their own ("stage1.p07"), about 280 kB, under two seconds at
# 1.5 Mbps, so a loop icon picked up before its clips are in waits that long at most once they lead the
# queue. One download for all twenty would keep the first drop waiting for the last clip; a download per
# clip would double the round trips for nothing, as a performer needs both.
PERFORMER_CLIP = re.compile(r"^music/(stage\d+)/(p\d+)_loop\d+\.(?:flac|wav)$")
CLIP_EXTENSIONS = (".flac", ".wav")
VORBIS_QUALITY = "4"  # about 130 kb/s for the game's 48 kHz stereo loops
# The page's fonts keep the letters of the game's own texts (whatever they are) and of the scripts a
# player's name for a mix or a pack is likely to be written in (Latin with its accents, Greek, Cyrillic),
# with their punctuation, currency signs, arrows and the few symbols a name may carry (notes, stars, hearts,
# ticks):
# not the fonts' arrows, mathematics, dingbats and other symbols, some 80 kB of each font over the wire.
FONT_KEEPS = ("U+0020-007E,U+00A0-024F,U+02B0-02FF,U+0300-036F,U+0370-03FF,U+0400-04FF,U+1E00-1EFF,"
              "U+2000-206F,U+20A0-20CF,U+2122,U+2190-2193,U+2605-2606,U+2661,U+2665,U+2669-266F,U+2713-2714,U+2764,U+FFFD")
# The monospaced font draws only the ad SDK debugger's state lines, which are the ad layer's own words in
# ASCII: its first-screen bytes are kept to those letters.
FONT_KEEPS_BY_FONT = {"fonts/DejaVuSansMono.ttf": "U+0020-007E,U+FFFD"}
# The pictures of the test ads' full screen and of the ad SDK's debugger (TestAdOverlay loads them when it
# shows one), which no ad shows in the first minutes of play: a download of their own ("later", about 95 kB),
# fetched once the game runs, behind the first screen. A file some scene or template names stays in the
# first screen.
LATER = ("art/ads/backdrop.png", "art/ads/showcase.png", "art/ads/card.png", "art/ads/debugger.png")
# How close a picture in 256 colours must stay to its source (pngquant's min-max, out of 100).
PICTURE_QUALITY = "85-100"
# Files of the page sent compressed where the host can (scripts/serve-web.sh, and the README for others),
# each kept beside the file as .br and .gz when that saves at least a tenth.
COMPRESSED = ("index.html", "index.js", "index.wasm", "index.worker.js", "index.data", "audio-worklet.js",
              "downloads.json", "manifest.webmanifest")
# The files of the page itself, kept by the service worker from its first visit.
PAGE_SHELL = ["./", "index.html", "index.js", "index.wasm", "index.worker.js", "index.data", "audio-worklet.js",
              "downloads.json", "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png"]
# The page's colours: the menu's plum behind the game, and the browser's bars in the icon's deepest plum.
BACKGROUND_COLOUR = "#1b1430"
THEME_COLOUR = "#3a1a45"
# A maskable icon may be cut to any shape that keeps the middle 80 %: the drawn icon keeps to 68 % (its note reaches furthest out).
MASKABLE_ICON_SHARE = 0.68


def fail(message):
    sys.exit(f"web-assets: {message}")


# ---- decoding, as the game does (libsndfile) -------------------------------------------------------------

class _Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


_sndfile = None


def sndfile():
    global _sndfile
    if _sndfile is None:
        lib = ctypes.CDLL("libsndfile.so.1")
        lib.sf_open.restype = ctypes.c_void_p
        lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(_Info)]
        lib.sf_readf_float.restype = ctypes.c_int64
        lib.sf_readf_float.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
        lib.sf_close.argtypes = [ctypes.c_void_p]
        _sndfile = lib
    return _sndfile


def decoded_frames(path):
    """The frames a clip decodes to, read to its end (not its header's claim), and its rate and channels."""
    lib = sndfile()
    info = _Info()
    handle = lib.sf_open(path.encode(), 0x10, ctypes.byref(info))  # SFM_READ
    if not handle:
        fail(f"{path}: cannot be decoded")
    block = 8192
    buffer = (ctypes.c_float * (block * info.channels))()
    frames = 0
    while True:
        got = lib.sf_readf_float(handle, buffer, block)
        if got <= 0:
            break
        frames += got
    lib.sf_close(handle)
    return frames, info.samplerate, info.channels


# ---- clips -----------------------------------------------------------------------------------------------

def digest_of(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def encode_exact(source, target, work):
    """Encodes source to Ogg Vorbis at target, decoding to exactly its samples: where the codec's output
    differs, the source is padded with silence or trimmed by the difference and encoded again."""
    want, rate, channels = decoded_frames(source)
    audio = source
    for _ in range(3):
        subprocess.run(["oggenc", "-Q", "-q", VORBIS_QUALITY, "-o", target, audio], check=True)
        got = decoded_frames(target)[0]
        if got == want:
            return want
        # The length the codec adds or drops, taken off (or given to) the end of what it is fed.
        fed = decoded_frames(audio)[0] + (want - got)
        adjusted = os.path.join(work, os.path.basename(source) + ".adjusted.wav")
        subprocess.run(["sox", source, "-b", "24", adjusted, "pad", "0", f"{max(0, fed - want)}s",
                        "trim", "0", f"{fed}s"], check=True)
        audio = adjusted
    fail(f"{source}: its Ogg Vorbis copy does not decode to its {want} samples ({rate} Hz, {channels} ch)")


def made_once(items, cache, suffix, make, jobs):
    """items: {source path: target path}. Makes each target with make(source, partial, work), from the cache
    when the source is unchanged: the cache holds each result by the digest of its source."""
    os.makedirs(cache, exist_ok=True)

    def one(item):
        source, target = item
        cached = os.path.join(cache, digest_of(source) + suffix)
        if not os.path.exists(cached):
            with tempfile.TemporaryDirectory() as work:
                partial = os.path.join(work, "made" + suffix)
                make(source, partial, work)
                shutil.move(partial, cached)  # only a whole, checked result enters the cache
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(cached, target)

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        list(pool.map(one, items.items()))


def encode_clips(clips, cache, jobs):
    """clips: {source path: target path}. Encodes each (from the cache when its source is unchanged)."""
    made_once(clips, cache, ".ogg", encode_exact, jobs)


def quantise_picture(source, target, work):
    """A PNG in 256 colours with its alpha, where that keeps it looking the same (pngquant's quality of
    PICTURE_QUALITY); else the PNG as it is. About half the bytes of the page's art."""
    done = subprocess.run(["pngquant", f"--quality={PICTURE_QUALITY}", "--speed=3", "--strip", "--force",
                           "--output", target, source], stderr=subprocess.DEVNULL)
    if done.returncode != 0 or os.path.getsize(target) >= os.path.getsize(source):
        shutil.copyfile(source, target)


# ---- what the first screen needs -------------------------------------------------------------------------

def strings_in(value):
    if isinstance(value, dict):
        for v in value.values():
            yield from strings_in(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings_in(v)
    elif isinstance(value, str):
        yield value


def first_screen_files(assets, files):
    """The files the scene names, and the files named by the JSON files it names (menu templates, their
    controllers), the stages' own templates left out: they are read when a stage is made."""
    wanted = set()
    pending = [f for f in files if f.startswith("scenes/") and f.endswith(".json")]
    seen = set()
    while pending:
        path = pending.pop()
        if path in seen:
            continue
        seen.add(path)
        wanted.add(path)
        with open(os.path.join(assets, path), encoding="utf-8") as f:
            document = json.load(f)
        for text in strings_in(document):
            if text not in files:
                continue
            wanted.add(text)
            if text.endswith(".json") and not STAGE_TEMPLATE.match(text):
                pending.append(text)
    return wanted


def texts_of(assets, files):
    """Every character of the game's own texts: the strings of its scene, templates and controllers."""
    letters = set()
    for path in files:
        if path.endswith(".json"):
            with open(os.path.join(assets, path), encoding="utf-8") as f:
                for text in strings_in(json.load(f)):
                    letters.update(text)
    return "".join(sorted(c for c in letters if c.isprintable()))


def subset_font(source, target, texts, keeps=FONT_KEEPS):
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt") as listing:
        listing.write(texts)
        listing.flush()
        subprocess.run(["pyftsubset", source, f"--unicodes={keeps}", f"--text-file={listing.name}",
                        "--layout-features=*", "--notdef-outline", f"--output-file={target}"],
                       check=True, stderr=subprocess.DEVNULL)


def group_of(path, first_screen):
    # A language's texts and font come when that language is chosen, not on the first screen.
    language = LANGUAGE_FILE.match(path)
    if language:
        return f"lang-{language.group(1) or LANGUAGE_FONT_GROUPS[language.group(2)]}"
    if path in LATER and path not in first_screen:
        return "later"
    match = STAGE_FILE.match(path)
    if not match or path in first_screen:
        return "first"
    clip = PERFORMER_CLIP.match(path)
    if clip:
        return f"{clip.group(1)}.{clip.group(2)}"
    return match.group(1)


def web_name(path):
    base, extension = os.path.splitext(path)
    return base + ".ogg" if extension in CLIP_EXTENSIONS else path


def rename_in(value, renamed):
    if isinstance(value, dict):
        return {k: rename_in(v, renamed) for k, v in value.items()}
    if isinstance(value, list):
        return [rename_in(v, renamed) for v in value]
    if isinstance(value, str):
        return renamed.get(value, value)
    return value


# ---- the page's downloads --------------------------------------------------------------------------------

def write_pack(group, members, root, page):
    """One file of the group's files end to end; its entry in downloads.json."""
    stages = os.path.join(page, "stages")
    os.makedirs(stages, exist_ok=True)
    whole = hashlib.sha256()
    listing = []
    offset = 0
    partial = os.path.join(stages, f".{group}.partial")
    with open(partial, "wb") as out:
        for path in sorted(members):
            with open(os.path.join(root, path), "rb") as f:
                data = f.read()
            out.write(data)
            whole.update(data)
            listing.append({"path": path, "offset": offset, "size": len(data)})
            offset += len(data)
    digest = whole.hexdigest()
    name = f"stages/{group}.{digest[:16]}.pack"
    os.replace(partial, os.path.join(page, name))
    return {"url": name, "size": offset, "sha256": digest, "files": listing}


def split(args):
    assets, first, page = args.assets, args.first, args.page
    if not os.path.isfile(os.path.join(assets, "scenes", "main.json")):
        fail(f"{assets} holds no built assets (scenes/main.json)")
    files = set()
    for folder, _, names in os.walk(assets):
        for name in names:
            files.add(os.path.relpath(os.path.join(folder, name), assets).replace(os.sep, "/"))
    first_screen = first_screen_files(assets, files)

    staging = first + ".staging"
    shutil.rmtree(staging, ignore_errors=True)
    texts = texts_of(assets, files)
    groups = {}
    clips = {}
    pictures = {}
    renamed = {}
    for path in sorted(files):
        group = group_of(path, first_screen)
        # Clips become Ogg Vorbis in every group, the first screen's too (the touch sounds): the files that
        # name them are rewritten with their new names below.
        target = web_name(path)
        if target != path:
            renamed[path] = target
            clips[os.path.join(assets, path)] = os.path.join(staging, group, target)
        elif path.endswith(".json"):
            pass  # written below, with the clips' new names
        elif path.endswith(".png"):
            pictures[os.path.join(assets, path)] = os.path.join(staging, group, path)
        elif path.endswith(".letters"):
            continue  # what the build cut the fonts to; the game reads none of them
        elif path.endswith(".ttf"):
            destination = os.path.join(staging, group, path)
            os.makedirs(os.path.dirname(destination), exist_ok=True)
            if path in FONT_KEEPS_BY_FONT:
                subset_font(os.path.join(assets, path), destination, "", FONT_KEEPS_BY_FONT[path])
            else:
                subset_font(os.path.join(assets, path), destination, texts)
        else:
            destination = os.path.join(staging, group, path)
            os.makedirs(os.path.dirname(destination), exist_ok=True)
            shutil.copyfile(os.path.join(assets, path), destination)
        groups.setdefault(group, set()).add(target)
    caches = os.path.dirname(os.path.abspath(first))
    encode_clips(clips, os.path.join(caches, "clip-cache"), args.jobs)
    made_once(pictures, os.path.join(caches, "picture-cache"), ".png", quantise_picture, args.jobs)
    for path in sorted(f for f in files if f.endswith(".json")):
        with open(os.path.join(assets, path), encoding="utf-8") as f:
            document = json.load(f)
        destination = os.path.join(staging, group_of(path, first_screen), path)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        with open(destination, "w", encoding="utf-8") as f:
            json.dump(rename_in(document, renamed), f, ensure_ascii=False, separators=(",", ":"))

    shutil.rmtree(os.path.join(page, "stages"), ignore_errors=True)
    downloads = {}
    for group in sorted(g for g in groups if g != "first"):
        downloads[group] = write_pack(group, groups[group], os.path.join(staging, group), page)
    with open(os.path.join(page, "downloads.json"), "w", encoding="utf-8") as f:
        json.dump({"root": "/assets", "groups": downloads}, f, separators=(",", ":"))
    shutil.rmtree(first, ignore_errors=True)
    os.replace(os.path.join(staging, "first"), first)
    shutil.rmtree(staging)
    write_if_changed(first + ".digest", folder_digest(first))

    def size(folder):
        return sum(os.path.getsize(os.path.join(d, n)) for d, _, ns in os.walk(folder) for n in ns)

    print(f"web-assets: first screen {size(first) / 1e6:.1f} MB in {first}; " +
          ", ".join(f"{g} {d['size'] / 1e6:.1f} MB" for g, d in downloads.items()))


def folder_digest(top, leave_out=(), leave_out_suffixes=()):
    """The digest of every file's path and content under top (but those left out, by name or ending)."""
    digest = hashlib.sha256()
    for folder, _, names in sorted(os.walk(top)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, top).replace(os.sep, "/")
            if relative not in leave_out and not relative.endswith(tuple(leave_out_suffixes)):
                digest.update(relative.encode() + b"\0" + digest_of(path).encode())
    return digest.hexdigest()


def write_if_changed(path, text):
    """The first screen's digest, which the page's link depends on: rewritten only when it changes, so that
    the page is packed again when (and only when) its assets have changed."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def rasterise(svg_text, size, target):
    subprocess.run(["rsvg-convert", f"--width={size}", f"--height={size}", f"--output={target}"],
                   input=svg_text.encode("utf-8"), check=True)


def maskable(svg_text):
    """The icon without its tile, drawn smaller on a full-bleed field of the tile's plum, so that a launcher's
    circle or squircle never cuts into it."""
    root = re.search(r"<svg\b[^>]*>", svg_text)
    view_box = re.search(r'viewBox="([^"]+)"', root.group(0)) if root else None
    if not view_box:
        fail("the icon's <svg> has no viewBox")
    inner = re.sub(r'<g id="tile">.*?</g>', "", svg_text[root.end():svg_text.rindex("</svg>")], flags=re.S)
    margin = 256 * (1 - MASKABLE_ICON_SHARE) / 2
    side = 256 * MASKABLE_ICON_SHARE
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
            f'<defs><linearGradient id="field" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#6A3B80"/>'
            f'<stop offset="1" stop-color="#3A1A45"/></linearGradient></defs>'
            f'<rect width="256" height="256" fill="url(#field)"/>'
            f'<svg x="{margin}" y="{margin}" width="{side}" height="{side}" viewBox="{view_box.group(1)}">'
            f'{inner}</svg></svg>')


def app(args):
    with open(args.icon, encoding="utf-8") as f:
        icon = f.read()
    rasterise(icon, 192, os.path.join(args.page, "icon-192.png"))
    rasterise(icon, 512, os.path.join(args.page, "icon-512.png"))
    rasterise(maskable(icon), 512, os.path.join(args.page, "icon-maskable-512.png"))
    manifest = {
        "name": "Quibblo",
        "short_name": "Quibblo",
        "description": "A music-mixing game: drag loops onto the characters and build a song that stays in time.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "background_color": BACKGROUND_COLOUR,
        "theme_color": THEME_COLOUR,
        "categories": ["games", "music", "kids"],
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }
    with open(os.path.join(args.page, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")


def compress(args):
    for name in COMPRESSED:
        path = os.path.join(args.page, name)
        for suffix in (".br", ".gz"):
            if os.path.exists(path + suffix):
                os.remove(path + suffix)
        if not os.path.isfile(path):
            continue
        size = os.path.getsize(path)
        for suffix, command in ((".br", ["brotli", "-q", "11", "-c", path]), (".gz", ["gzip", "-9", "-n", "-c", path])):
            packed = subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout
            if len(packed) <= size * 0.9:
                with open(path + suffix, "wb") as f:
                    f.write(packed)


def worker(args):
    page = args.page
    version = folder_digest(page, leave_out=("service-worker.js",), leave_out_suffixes=(".br", ".gz"))
    with open(args.template, encoding="utf-8") as f:
        script = f.read()
    shell = [f for f in PAGE_SHELL if f == "./" or os.path.exists(os.path.join(page, f))]
    script = script.replace("@VERSION@", version[:16]).replace("@SHELL@", json.dumps(shell))
    with open(os.path.join(page, "service-worker.js"), "w", encoding="utf-8") as f:
        f.write(script)


def main():
    parser = argparse.ArgumentParser(description="Prepares the assets and the service worker of the page.")
    commands = parser.add_subparsers(dest="command", required=True)
    s = commands.add_parser("split", help="the first screen's assets and each stage's download")
    s.add_argument("assets")
    s.add_argument("first")
    s.add_argument("page")
    s.add_argument("--jobs", type=int, default=6)
    a = commands.add_parser("app", help="the web app manifest and its icons")
    a.add_argument("page")
    a.add_argument("icon")
    c = commands.add_parser("compress", help="Brotli and gzip copies of the page's own files")
    c.add_argument("page")
    w = commands.add_parser("worker", help="the page's service worker, versioned by the page's files")
    w.add_argument("page")
    w.add_argument("template")
    args = parser.parse_args()
    {"split": split, "app": app, "compress": compress, "worker": worker}[args.command](args)


if __name__ == "__main__":
    main()
