#!/usr/bin/env python3
"""The game's texts in the player's language: the translators' files and what the game reads of them.

    i18n.py pot ROOT POT            writes POT (po/quibblo.pot), every text a player sees: the labels of the
        scene and templates under ROOT/assets (what make_main_scene.py, settings_panels.py and
        make_templates.py write, and the hand-made templates), the texts the game builds in code
        (Tr(...), TrText(...) and TrNoop(...) in ROOT/src) and the page's own (data-i18n in
        ROOT/web/shell.html). The English text is the msgid.
    i18n.py compile POT PO_DIR OUT  compiles each PO_DIR/<language>.po into OUT/lang/<tag>.json, the
        texts the game reads ({"language": tag, "texts": {msgid: msgstr}}), and OUT/lang/<tag>.letters, every
        character its texts use (the fonts are cut to them). A text of POT that a language does not
        translate is shown in English, and listed. A translation whose placeholders ({0}) differ from its
        English text's is an error.
    i18n.py font SOURCE INDEX LETTERS... OUT   cuts the font SOURCE (face INDEX of a collection) to the
        characters of LETTERS files and the Latin letters of a player's names, into OUT; a character of
        LETTERS that SOURCE does not have is an error (it would be a box on the screen).
    i18n.py covers FONT LETTERS...  fails when FONT lacks a character of LETTERS.
    i18n.py page SHELL PO_DIR OUT TEXTS_DIR  writes the page's shell (web/shell.html) to OUT with the
        languages it speaks where it marks them, and its own texts (the loader's and the notices') in each
        language to TEXTS_DIR/page-texts.<tag>.json, which the shell fetches for a browser in that language.

Needs fonttools (Debian's fonttools) for font and covers.
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys

# The languages besides English, by the name of their .po file, and the tag the game knows them by.
LANGUAGES = {"es": "es", "pt_BR": "pt-BR", "fr": "fr", "de": "de", "ja": "ja", "zh_CN": "zh-CN"}
# Each language's own name, as the settings' Language row shows it in that language's font (as in
# src/platform/i18n/Languages.cpp; the fit check fails when they differ).
NAMES = {"en": "English", "es": "Español", "pt-BR": "Português (Brasil)", "fr": "Français", "de": "Deutsch",
         "ja": "日本語", "zh-CN": "简体中文"}
# Every script font also keeps the letters a player's name for a mix is likely written in.
NAME_LETTERS = "U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2190-2193,U+2212,U+00D7,U+FFFD"
# Keys of the scene's and templates' components that hold what a label shows.
TEXT_FIELDS = ("text", "onText", "offText")
# C++: the first string literal (or literals side by side) of Tr(world, "..."), TrText(world, "...") and
# TrNoop("...").
CALL = re.compile(r'\b(?:Tr|TrText|TrNoop)\s*\(\s*(?:[^"();]*?,\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+)')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
PLACEHOLDER = re.compile(r"\{[0-9]*(?::[^}]*)?\}")
PAGE_TEXT = re.compile(r'data-i18n(?:-label|-also)?="([^"]+)"|quibbloText\(\'((?:[^\'\\\\]|\\\\.)*)\'')
PAGE_TEXTS_MARK = "/*@QUIBBLO_PAGE_LANGUAGES@*/[]"


def fail(message):
    sys.exit(f"i18n: {message}")


# ---- finding the texts -----------------------------------------------------------------------------------

def is_words(text):
    """A text to translate: it has at least two letters (not a number, a clock, one key of a keyboard)."""
    return sum(c.isalpha() for c in text) >= 2


def json_texts(root):
    found = {}

    def walk(value, where):
        if isinstance(value, dict):
            if value.get("translate") is False:
                return
            for key, v in value.items():
                if key in TEXT_FIELDS and isinstance(v, str) and is_words(v):
                    found.setdefault(v, set()).add(where)
                else:
                    walk(v, where)
        elif isinstance(value, list):
            for v in value:
                walk(v, where)

    assets = os.path.join(root, "assets")
    for path in sorted(glob.glob(os.path.join(assets, "**", "*.json"), recursive=True)):
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        if "/anim/" in rel or "/packs/" in rel or rel.endswith("demo_ui.json"):
            continue  # controllers hold no texts; a pack's words are its own; the demo is a developer's
        with open(path, encoding="utf-8") as f:
            walk(json.load(f), rel)
    return found


def unescape_cpp(literal):
    """A C++ string literal's bytes as text: \\n, \\", \\\\, \\uXXXX and UTF-8 written as \\xHH."""
    out = bytearray()
    i = 0
    while i < len(literal):
        c = literal[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        n = literal[i + 1]
        if n == "x":
            m = re.match(r"[0-9a-fA-F]+", literal[i + 2:])
            out.append(int(m.group(0), 16))
            i += 2 + len(m.group(0))
        elif n == "u":
            out += chr(int(literal[i + 2:i + 6], 16)).encode("utf-8")
            i += 6
        else:
            out += {"n": b"\n", "t": b"\t", '"': b'"', "\\": b"\\", "'": b"'"}.get(n, n.encode())
            i += 2
    return out.decode("utf-8")


def code_texts(root):
    found = {}
    for path in sorted(glob.glob(os.path.join(root, "src", "**", "*.*"), recursive=True)):
        if not path.endswith((".cpp", ".h")) or path.endswith("i18n/Tr.h"):
            continue
        with open(path, encoding="utf-8") as f:
            source = f.read()
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        for match in CALL.finditer(source):
            text = "".join(unescape_cpp(m.group(1)) for m in LITERAL.finditer(match.group(1)))
            if is_words(text):
                line = source.count("\n", 0, match.start()) + 1
                found.setdefault(text, set()).add(f"{rel}:{line}")
    return found


def page_texts(root):
    found = {}
    path = os.path.join(root, "web", "shell.html")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for match in PAGE_TEXT.finditer(f.read()):
                text = (match.group(1) or match.group(2)).replace("&amp;", "&").replace("&quot;", '"')
                found.setdefault(text, set()).add("web/shell.html")
    return found


def po_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    parts = escaped.split("\n")
    if len(parts) == 1:
        return f'"{escaped}"'
    lines = [p + "\\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
    return '""\n' + "\n".join(f'"{line}"' for line in lines)


def pot(args):
    found = {}
    for source in (json_texts(args.root), code_texts(args.root), page_texts(args.root)):
        for text, places in source.items():
            found.setdefault(text, set()).update(places)
    out = ['# The texts a player of Quibblo sees, in English: each is the msgid of its translation.',
           '# Made by scripts/i18n.py pot; do not edit (run it again).',
           'msgid ""', 'msgstr ""', '"Project-Id-Version: Quibblo\\n"', '"MIME-Version: 1.0\\n"',
           '"Content-Type: text/plain; charset=UTF-8\\n"', '"Content-Transfer-Encoding: 8bit\\n"', '']
    for text in sorted(found):
        places = sorted(found[text])
        out.append("#: " + " ".join(places[:4]) + (f" (and {len(places) - 4} more)" if len(places) > 4 else ""))
        if PLACEHOLDER.search(text):
            out.append("#, python-brace-format")
        out.append(f"msgid {po_string(text)}")
        out.append('msgstr ""')
        out.append("")
    with open(args.pot, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    print(f"i18n: {len(found)} texts in {args.pot}")


# ---- reading the translations ----------------------------------------------------------------------------

def unquote_po(s):
    s = s.strip()
    if not (s.startswith('"') and s.endswith('"')):
        raise ValueError(f"not a quoted string: {s}")
    body = s[1:-1]
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), body)


def read_po(path):
    """{msgid: msgstr} of a .po file; entries marked fuzzy (or left empty) count as not translated."""
    entries = {}
    msgid = msgstr = None
    field = None
    fuzzy = False

    def finish():
        if msgid is not None and msgid != "" and msgstr and not fuzzy:
            entries[msgid] = msgstr

    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            try:
                if line.startswith("#,") and "fuzzy" in line:
                    fuzzy = True
                elif line.startswith("msgid "):
                    finish()
                    msgid, msgstr, field = unquote_po(line[6:]), None, "id"
                elif line.startswith("msgstr "):
                    msgstr, field = unquote_po(line[7:]), "str"
                elif line.startswith('"'):
                    if field == "id":
                        msgid += unquote_po(line)
                    elif field == "str":
                        msgstr += unquote_po(line)
                elif not line:
                    finish()
                    msgid = msgstr = field = None
                    fuzzy = False
            except ValueError as e:
                fail(f"{path}:{number}: {e}")
    finish()
    return entries


def placeholders(text):
    return sorted(PLACEHOLDER.findall(text))


def compile_po(args):
    wanted = list(read_pot_ids(args.pot))
    lang = os.path.join(args.out, "lang")
    os.makedirs(lang, exist_ok=True)
    errors = []
    english_letters = set("".join(wanted)) | set(NAMES["en"])
    write_if_changed(os.path.join(lang, "en.letters"), "".join(sorted(english_letters)))
    for name, tag in LANGUAGES.items():
        path = os.path.join(args.po_dir, f"{name}.po")
        entries = read_po(path) if os.path.exists(path) else {}
        texts = {}
        missing = []
        for msgid in wanted:
            msgstr = entries.get(msgid)
            if msgstr is None:
                missing.append(msgid)
                continue
            if placeholders(msgstr) != placeholders(msgid):
                errors.append(f"{name}.po: the placeholders of {msgstr!r} are not those of {msgid!r}")
                continue
            texts[msgid] = msgstr
        write_if_changed(os.path.join(lang, f"{tag}.json"),
                         json.dumps({"language": tag, "texts": texts}, ensure_ascii=False, indent=0,
                                    sort_keys=True))
        # An untranslated text shows in English; the language's name is on the Language row.
        letters = set("".join(texts.values())) | english_letters | set(NAMES[tag])
        write_if_changed(os.path.join(lang, f"{tag}.letters"), "".join(sorted(c for c in letters if c.isprintable())))
        if missing:
            print(f"i18n: {tag}: {len(missing)} of {len(wanted)} texts not translated, shown in English:")
            for msgid in missing:
                print(f"i18n:   {tag}: {msgid!r}")
    if errors:
        fail("\n".join(errors))


def read_pot_ids(path):
    return [m for m in read_po_ids(path) if m]


def read_po_ids(path):
    ids = []
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("msgid "):
                current = unquote_po(line[6:])
            elif line.startswith('"') and current is not None:
                current += unquote_po(line)
            elif line.startswith("msgstr "):
                ids.append(current)
                current = None
    return ids


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def page(args):
    """The page's shell with its own texts in every language put in where it marks them."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(args.shell)))
    wanted = sorted(page_texts(root))
    texts = {}
    for name, tag in LANGUAGES.items():
        path = os.path.join(args.po_dir, f"{name}.po")
        entries = read_po(path) if os.path.exists(path) else {}
        texts[tag] = {m: entries[m] for m in wanted if m in entries and placeholders(entries[m]) == placeholders(m)}
    with open(args.shell, encoding="utf-8") as f:
        shell = f.read()
    if PAGE_TEXTS_MARK not in shell:
        fail(f"{args.shell} has no {PAGE_TEXTS_MARK}")
    # The shell names the languages; each one's texts are a small file of the page, fetched only by a
    # browser in that language, so that an English player's first screen carries none of them.
    shell = shell.replace(PAGE_TEXTS_MARK, json.dumps(sorted(texts), separators=(",", ":")))
    write_if_changed(args.out, shell)
    for tag, table in texts.items():
        write_if_changed(os.path.join(args.texts_dir, f"page-texts.{tag}.json"),
                         json.dumps(table, ensure_ascii=False, sort_keys=True, separators=(",", ":")))


# ---- fonts -----------------------------------------------------------------------------------------------

def letters_of(paths):
    letters = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            letters.update(c for c in f.read() if c.isprintable() and not c.isspace())
    return letters


def lacking(font_path, index, letters):
    from fontTools.ttLib import TTFont
    font = TTFont(font_path, fontNumber=index, lazy=True)
    cmap = font.getBestCmap()
    return sorted(c for c in letters if ord(c) not in cmap)


def font(args):
    letters = letters_of(args.letters)
    missing = lacking(args.source, args.index, letters)
    if missing:
        fail(f"{args.source} has no glyph for {''.join(missing)!r} ({', '.join(f'U+{ord(c):04X}' for c in missing)})")
    partial = args.out + ".partial"
    with open(partial + ".txt", "w", encoding="utf-8") as f:
        f.write("".join(sorted(letters)))
    subprocess.run(["pyftsubset", args.source, f"--font-number={args.index}", f"--unicodes={NAME_LETTERS}",
                    f"--text-file={partial}.txt", "--layout-features=*", "--notdef-outline",
                    "--name-IDs=*", f"--output-file={partial}"], check=True)
    os.remove(partial + ".txt")
    missing = lacking(partial, 0, letters)
    if missing:
        fail(f"{args.out}: the cut font lost {''.join(missing)!r}")
    os.replace(partial, args.out)


def covers(args):
    missing = lacking(args.font, 0, letters_of(args.letters))
    if missing:
        fail(f"{args.font} has no glyph for {''.join(missing)!r} "
             f"({', '.join(f'U+{ord(c):04X}' for c in missing)}): a text would show a box")


def main():
    parser = argparse.ArgumentParser(description="The game's texts in the player's language.")
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("pot")
    p.add_argument("root")
    p.add_argument("pot")
    c = commands.add_parser("compile")
    c.add_argument("pot")
    c.add_argument("po_dir")
    c.add_argument("out")
    f = commands.add_parser("font")
    f.add_argument("source")
    f.add_argument("index", type=int)
    f.add_argument("letters", nargs="+")
    f.add_argument("out")
    s = commands.add_parser("page")
    s.add_argument("shell")
    s.add_argument("po_dir")
    s.add_argument("out")
    s.add_argument("texts_dir")
    v = commands.add_parser("covers")
    v.add_argument("font")
    v.add_argument("letters", nargs="+")
    args = parser.parse_args()
    {"pot": pot, "compile": compile_po, "font": font, "covers": covers, "page": page}[args.command](args)


if __name__ == "__main__":
    main()
