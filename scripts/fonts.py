"""The client's fonts, cut down with fontTools at build time (scripts/fonts.ts).

    fonts.py icons <font> <output.woff2>          < icon names, one a line
    fonts.py icons --list <font>                  # the icon names a font holds
    fonts.py weights <font> <lightest> <boldest> <output.woff2>

icons: a page writes an icon as its name ("home") and the Material Icons
font's ligature lookup turns the name's letters into the icon's glyph. The
cut font keeps the letters the names use, the icons' glyphs and, of the
lookup, only the ligatures that make those icons: every other name stays
plain letters. A name the font has no ligature for is printed, one a line
after "unknown: ", and the run exits with status 3 without writing anything.

weights: a variable font's weight axis held to the range the styles use.
The outlines between those weights stay as they were; the deltas for the
weights outside are dropped.

The same input gives the same bytes, so an unchanged client keeps its file names.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer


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


def save(font, output):
    font.flavor = "woff2"
    font.recalcTimestamp = False
    font.save(output)


def icons(source, output, names):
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
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=[known[name] for name in names],
                       unicodes={ord(letter) for name in names for letter in name})
    subsetter.subset(font)
    save(font, output)
    return 0


def weights(source, output, lightest, boldest):
    save(instancer.instantiateVariableFont(TTFont(source), {"wght": (lightest, boldest)}), output)
    return 0


def main(argv):
    if argv[1:3] == ["icons", "--list"] and len(argv) == 4:
        print("\n".join(sorted(ligatures(TTFont(argv[3])))))
        return 0
    if argv[1:2] == ["icons"] and len(argv) == 4:
        return icons(argv[2], argv[3], sorted({line.strip() for line in sys.stdin if line.strip()}))
    if argv[1:2] == ["weights"] and len(argv) == 6:
        return weights(argv[2], argv[5], float(argv[3]), float(argv[4]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
