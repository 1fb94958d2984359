#!/usr/bin/python3
"""Reads one capture of the Ravo window (a binary PPM of 1000 x 1000 px, as `import -window ID
ppm:-` writes it) on standard input and prints what it shows, as one line of words:

    LANGUAGE CURRENCY OFFICE BUTTONS PANEL BUY_PX SELL_PX

LANGUAGE    EN, PL or DE: the language button that wears its flag (? when none or several)
CURRENCY    EUR, USD or GBP: the currency button drawn yellow (? when none or several)
OFFICE      tadek, kwadrat, supersam: the office button with the selection outline, or -
BUTTONS     1 when the three office buttons are drawn, 0 while the loading bars stand in
PANEL       what the rate panel holds, judged only while the buttons are drawn (the bars move
            the panel up):
              rates    a buy line above a sell line, in their two colours
              failure  one failure line (it may wrap) and no buy colour anywhere
              empty    no text in either colour (no fetch has finished yet)
              odd      anything else, for example a buy line without a sell line
              -        not judged (loading bars)
BUY_PX      pixels of the buy colour in the panel; SELL_PX pixels of the sell/failure colour

Every test is on exact colours that the program paints with full alpha: flag colours, the
selected currency's yellow, the outline colours and the two rate colours. A glyph's inner
pixels are fully covered and keep the exact text colour; its anti-aliased edges do not, and
are simply not counted. The positions are those of the 1000 x 1000 px layout at 96 dpi.

What the pixels tell: which language, currency and office are selected; whether the loading
bars stand in for the office buttons; whether the panel holds a buy line above a sell line or
a single failure line, or nothing. What they do not tell: the numbers, the failure's text, the
language of the panel's labels, which office or currency the shown rates belong to, and
whether the panel shows the newest fetch's outcome or an older one of the same kind (a new
entry of the same kind looks alike).
"""
import sys

W = H = 1000

# Exact colours the program paints.
EN_RED, PL_RED, DE_GOLD = b"\xc8\x10\x2e", b"\xff\x00\x00", b"\xff\xcc\x00"  # flag colours
WHITE = b"\xff\xff\xff"  # office button text
BUY = b"\xff\xfa\x0a"  # buy line (255,250,10)
SELL = b"\xff\xe6\x14"  # sell line and failure line (255,230,20)
OUTLINES = {"tadek": b"\xff\xff\x00", "kwadrat": b"\xff\xf5\x00", "supersam": b"\xff\xeb\x00"}

# Boxes as (x0, y0, x1, y1), end exclusive.
LANGUAGES = {"EN": ((415, 10, 465, 52), EN_RED), "PL": ((475, 10, 525, 52), PL_RED),
             "DE": ((535, 10, 585, 52), DE_GOLD)}
CURRENCIES = {"EUR": (10, 77, 77, 122), "USD": (467, 77, 534, 122), "GBP": (924, 77, 990, 122)}
# The office buttons' rows; the text sits in the middle third of the width.
OFFICE_ROWS = {"tadek": (422, 451), "kwadrat": (461, 490), "supersam": (500, 529)}
# The rate panel below the office rows: the failure line starts in FAIL_BAND; the buy line
# fills BUY_BAND and the sell line SELL_BAND (measured: 574-584, 629-653 and 671-696).
PANEL_TOP = 539
FAIL_BAND, BUY_BAND, SELL_BAND = (550, 610), (610, 662), (662, 720)


def read_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum value
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("soak_screen: not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def count(px, colour, box):
    """Pixels of exactly `colour` in the box."""
    x0, y0, x1, y1 = box
    n = 0
    for y in range(y0, y1):
        row = px[(y * W + x0) * 3:(y * W + x1) * 3]
        i = row.find(colour)
        while i >= 0:
            if i % 3 == 0:
                n += 1
            i = row.find(colour, i + 1)
    return n


def yellowish(px, box):
    """Pixels of the selected currency's yellow, also when shaded for focus (223,223,0) or
    under a press ripple, a grey (204,204,204) at most 70 % opaque: red and green stay high and
    blue at least 50 below red. Black buttons, greys and white text have blue equal to red."""
    x0, y0, x1, y1 = box
    n = 0
    for y in range(y0, y1):
        row = px[(y * W + x0) * 3:(y * W + x1) * 3]
        n += sum(1 for i in range(0, len(row), 3)
                 if row[i] >= 150 and row[i + 1] >= 150 and row[i] - row[i + 2] >= 50)
    return n


def only(names):
    return names[0] if len(names) == 1 else "?"


def main():
    w, h, px = read_ppm(sys.stdin.buffer.read())
    if (w, h) != (W, H) or len(px) < W * H * 3:
        sys.exit(f"soak_screen: the capture is {w} x {h}, not {W} x {H}")

    # A flag is painted over its button, unclipped, so it shows even under a press ripple.
    language = only([k for k, (box, c) in LANGUAGES.items() if count(px, c, box) >= 100])
    currency = only([k for k, box in CURRENCIES.items() if yellowish(px, box) >= 1000])
    # Office buttons carry white text; the loading bars have none.
    buttons = all(count(px, WHITE, (300, y0, 700, y1)) >= 20 for y0, y1 in OFFICE_ROWS.values())
    # The outline is a 2 px stroke at the button's edge: its left side covers x 0 and 1.
    office = "-"
    if buttons:
        office = only([k for k, (y0, y1) in OFFICE_ROWS.items()
                       if count(px, OUTLINES[k], (0, y0 + 8, 2, y1 - 8)) >= 2 * (y1 - y0 - 16)])
        office = "-" if office == "?" else office

    panel, buy, sell = "-", 0, 0
    if buttons:
        whole = (0, PANEL_TOP, W, H)
        buy, sell = count(px, BUY, whole), count(px, SELL, whole)
        buy_in_band = count(px, BUY, (0, BUY_BAND[0], W, BUY_BAND[1]))
        sell_in_band = count(px, SELL, (0, SELL_BAND[0], W, SELL_BAND[1]))
        sell_in_fail_band = count(px, SELL, (0, FAIL_BAND[0], W, FAIL_BAND[1]))
        if buy == 0 and sell == 0:
            panel = "empty"
        elif buy == 0 and sell_in_fail_band >= 50:
            panel = "failure"
        elif buy_in_band == buy >= 100 and sell_in_band == sell >= 100:
            panel = "rates"
        else:
            panel = "odd"
    print(language, currency, office, int(buttons), panel, buy, sell)


if __name__ == "__main__":
    main()
