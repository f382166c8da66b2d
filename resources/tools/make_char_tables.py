#!/usr/bin/env python3
"""Writes the print engine's character tables (resources/Latin1.txt, PC861.txt, Roman8.txt,
PC850.txt): one line per Windows-1252 character that the printer's character set holds at
another code; the first character is the source, the rest the target as a character or as
a backslash, "x" and two hexadecimal digits. Characters the set lacks get their plain letter."""
import pathlib
import unicodedata

SETS = {"Latin1": "latin-1", "PC861": "cp861", "Roman8": "hp_roman8", "PC850": "cp850"}
FALLBACK = {"€": "E", "‚": ",", "„": '"', "…": ".", "†": "+", "‡": "+", "ˆ": "^", "‰": "%",
            "‹": "<", "›": ">", "‘": "'", "’": "'", "“": '"', "”": '"', "•": "*", "–": "-",
            "—": "-", "˜": "~", "™": "T", "Œ": "O", "œ": "o", "Ÿ": "Y", "Ð": "D", "ð": "d",
            "Þ": "T", "þ": "t", "Æ": "A", "æ": "a", "ß": "s", "×": "x", "÷": ":", "¤": "$"}


def fallback(ch):
    if ch in FALLBACK:
        return FALLBACK[ch].encode("ascii")
    plain = unicodedata.normalize("NFKD", ch).encode("ascii", "ignore")
    return plain[:1] if plain else b"?"


def target_text(byte):
    c = chr(byte)
    if 0x21 <= byte < 0x7F and c != "\\":
        return c
    return "\\x%02X" % byte


def main():
    out_dir = pathlib.Path(__file__).resolve().parent.parent / "program" / "resources"
    for name, codec in SETS.items():
        lines = []
        for code in range(0x80, 0x100):
            try:
                ch = bytes([code]).decode("cp1252")
            except UnicodeDecodeError:
                continue
            try:
                target = ch.encode(codec)
            except UnicodeEncodeError:
                target = fallback(ch)
            if target == bytes([code]) or len(target) != 1:
                continue
            lines.append(ch + target_text(target[0]))
        (out_dir / (name + ".txt")).write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
