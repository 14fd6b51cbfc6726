#!/usr/bin/env python3
"""Draws a terminal screen as SVG.

Reads on standard input the rows of a screen as `tmux capture-pane -e -p`
gives them (text with SGR escape sequences for colours, bold and reverse),
and writes on standard output an SVG picture of a terminal window of
COLUMNS x ROWS cells: light grey on black, the colours of the standard
16-colour palette, and the 256-colour and direct colours of SGR 38 and 48.

    screen-to-svg.py COLUMNS ROWS < screen.txt > screen.svg
"""

import re
import sys
from xml.sax.saxutils import escape

CELL_WIDTH = 8.4   # px, 0.6 of the font size: the advance of a monospace font
CELL_HEIGHT = 17   # px
FONT_SIZE = 14     # px
PADDING = 8        # px around the cells

PALETTE = [
    "#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
    "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff",
]
FOREGROUND = "#e5e5e5"
BACKGROUND = "#000000"


def colour_256(n):
    if n < 16:
        return PALETTE[n]
    if n < 232:
        n -= 16
        levels = [0, 95, 135, 175, 215, 255]
        return "#%02x%02x%02x" % (levels[n // 36], levels[n // 6 % 6], levels[n % 6])
    grey = 8 + 10 * (n - 232)
    return "#%02x%02x%02x" % (grey, grey, grey)


class Attributes:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None  # None: the default colour
        self.bg = None
        self.bold = False
        self.reverse = False

    def apply(self, parameters):
        codes = [int(p) if p else 0 for p in parameters.split(";")] if parameters else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 22:
                self.bold = False
            elif c == 7:
                self.reverse = True
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = PALETTE[c - 30]
            elif 90 <= c <= 97:
                self.fg = PALETTE[c - 90 + 8]
            elif c == 39:
                self.fg = None
            elif 40 <= c <= 47:
                self.bg = PALETTE[c - 40]
            elif 100 <= c <= 107:
                self.bg = PALETTE[c - 100 + 8]
            elif c == 49:
                self.bg = None
            elif c in (38, 48) and i + 1 < len(codes):
                if codes[i + 1] == 5 and i + 2 < len(codes):
                    colour = colour_256(codes[i + 2])
                    i += 2
                elif codes[i + 1] == 2 and i + 4 < len(codes):
                    colour = "#%02x%02x%02x" % tuple(codes[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                if c == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            i += 1

    def colours(self):
        fg = self.fg or FOREGROUND
        bg = self.bg or BACKGROUND
        if self.reverse:
            fg, bg = bg, fg
        return fg, bg, self.bold


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells_of(line, attributes):
    """The cells of one row: (character, (fg, bg, bold)) each."""
    cells = []
    at = 0
    for m in SGR.finditer(line):
        cells += [(ch, attributes.colours()) for ch in line[at:m.start()]]
        attributes.apply(m.group(1))
        at = m.end()
    cells += [(ch, attributes.colours()) for ch in line[at:]]
    return cells


def runs(cells):
    """Stretches of cells with equal attributes: (first column, text, attributes)."""
    result = []
    for column, (ch, attrs) in enumerate(cells):
        if result and result[-1][2] == attrs:
            result[-1][1].append(ch)
        else:
            result.append((column, [ch], attrs))
    return [(column, "".join(text), attrs) for column, text, attrs in result]


def main():
    columns, rows = int(sys.argv[1]), int(sys.argv[2])
    lines = sys.stdin.read().split("\n")[:rows]
    attributes = Attributes()
    width = columns * CELL_WIDTH + 2 * PADDING
    height = rows * CELL_HEIGHT + 2 * PADDING
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">'
        % (width, height, width, height),
        '<rect width="100%%" height="100%%" fill="%s"/>' % BACKGROUND,
        '<g font-family="DejaVu Sans Mono, Liberation Mono, Consolas, monospace" font-size="%d"'
        ' xml:space="preserve">' % FONT_SIZE,
    ]
    for r, line in enumerate(lines):
        y = PADDING + r * CELL_HEIGHT
        for column, text, (fg, bg, bold) in runs(cells_of(line, attributes)[:columns]):
            x = PADDING + column * CELL_WIDTH
            if bg != BACKGROUND:
                out.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
                           % (x, y, len(text) * CELL_WIDTH, CELL_HEIGHT, bg))
            # Only the run's text between its blanks: a renderer that drops
            # blanks at a text's ends would stretch the rest over them.
            shown = text.strip(" ")
            if shown:
                x += (len(text) - len(text.lstrip(" "))) * CELL_WIDTH
                out.append('<text x="%g" y="%g" fill="%s"%s textLength="%g">%s</text>'
                           % (x, y + FONT_SIZE - 1, fg, ' font-weight="bold"' if bold else "",
                              len(shown) * CELL_WIDTH, escape(shown)))
    out.append("</g>")
    out.append("</svg>")
    print("\n".join(out))


if __name__ == "__main__":
    main()
