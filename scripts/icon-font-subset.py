"""Cuts the Material Icons ligature font down to the icons the client names.

    icon-font-subset.py <font> <output.woff2>   < names, one a line
    icon-font-subset.py --list <font>           # the icon names a font holds

A page writes an icon as its name ("home") and the font's ligature lookup
turns the name's letters into the icon's glyph. The cut font keeps the
letters the names use, the icons' glyphs and, of the lookup, only the
ligatures that make those icons: every other name stays plain letters.

A name the font has no ligature for is printed, one a line after "unknown: ",
and the run exits with status 3 without writing anything.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def ligatures(font):
    """Every ligature of the font's substitution lookups: name -> glyph."""
    glyph_of_letter = {glyph: chr(code) for code, glyph in font.getBestCmap().items()}
    found = {}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            if table.LookupType == 7:  # an extension holds the real subtable
                table = table.ExtSubTable
            if table.LookupType != 4:
                continue
            for first, sequences in table.ligatures.items():
                for sequence in sequences:
                    letters = [glyph_of_letter.get(g) for g in [first, *sequence.Component]]
                    if None not in letters:
                        found["".join(letters)] = sequence.LigGlyph
    return found


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        print("\n".join(sorted(ligatures(TTFont(argv[2])))))
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, output = argv[1], argv[2]
    names = sorted({line.strip() for line in sys.stdin if line.strip()})
    font = TTFont(source)
    known = ligatures(font)
    unknown = [name for name in names if name not in known]
    if unknown:
        print("\n".join("unknown: " + name for name in unknown))
        return 3

    options = subset.Options()
    # Without this, the closure over the lookup would bring back every icon
    # whose name is spelt with the kept letters, that is nearly all of them.
    options.layout_closure = False
    options.layout_features = ["*"]
    options.flavor = "woff2"
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=[known[name] for name in names],
                       unicodes={ord(letter) for name in names for letter in name})
    subsetter.subset(font)
    font.flavor = "woff2"
    # The same names give the same bytes, so an unchanged client keeps its file name.
    font.recalcTimestamp = False
    font.save(output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
