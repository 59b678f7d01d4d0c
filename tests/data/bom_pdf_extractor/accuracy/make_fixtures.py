#!/usr/bin/env python3
"""Writes the typed bills of materials of the extraction accuracy test, their
ground truth (CSV) and the column boxes a buyer draws over them (JSON).

  typed.pdf          one page, 32 rows, columns 2 pt apart, quantities right-aligned
  rotate90.pdf       the same page with /Rotate 90 (shown sideways)
  rotate270.pdf      the same page with /Rotate 270
  drawn_rotated.pdf  the same table drawn turned a quarter on a landscape page
  multipage.pdf      three pages of 40 rows
  scanned.pdf        typed.pdf rendered at 200 dpi (needs pdftoppm), no text layer

Run it from anywhere; it writes beside itself.
"""
import csv
import json
import os
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE_W, PAGE_H = 612.0, 792.0
FONT_SIZE = 10.0
ROW_PITCH = 16.0

# Helvetica advance widths (1/1000 em) for the characters the tables use.
WIDTHS = {' ': 278, '"': 355, "'": 191, ',': 278, '-': 333, '.': 278, '/': 278}
WIDTHS.update({d: 556 for d in '0123456789'})
WIDTHS.update(dict(zip('ABCDEFGHIJKLMNOPQRSTUVWXYZ',
                       [667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,
                        722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611])))


def width(text):
    return sum(WIDTHS[c] for c in text) * FONT_SIZE / 1000.0


# mark, qty, description, length, grade, remarks
ROWS = [
    ("B1", "2", "W12X26", "30'-6\"", "A992", ""),
    ("B2", "4", "W8X18", "10'-1 1/2\"", "A992", "SHOP PRIME"),
    ("B3", "1", "W16X31", "22'-3 3/4\"", "A992", ""),
    ("C1", "12", "HSS6X6X3/8", "14'-0\"", "A500 GR C", "SHOP PRIME"),
    ("C2", "6", "HSS4X4X1/4", "9'-7 1/8\"", "A500 GR C", ""),
    ("L1", "8", "L3X3X1/4", "4'-2\"", "A36", ""),
    ("L2", "16", "L4X4X3/8", "6'-8 5/8\"", "A36", "GALV"),
    ("PL1", "1", "PL3/8X8", "1'-4\"", "A36", ""),
    ("PL2", "24", "PL1/2X10", "0'-10\"", "A36", "FIELD DRILL"),
    ("CH1", "3", "C8X11.5", "18'-0\"", "A36", ""),
    ("CH2", "2", "C10X15.3", "12'-6 1/2\"", "A36", ""),
    ("P1", "5", "PIPE 4 STD", "21'-0\"", "A53 GR B", ""),
    ("P2", "2", "PIPE 6 XS", "10'-0\"", "A53 GR B", "SHOP PRIME"),
    ("B4", "10", "W10X33", "25'-9 1/4\"", "A992", ""),
    ("B5", "1", "W24X55", "40'-0\"", "A992", "SHOP PRIME"),
    ("B6", "3", "W14X22", "16'-11 3/8\"", "A992", ""),
    ("R1", "120", "RD 3/4", "3'-0\"", "A36", ""),
    ("F1", "14", "FLAT 3X1/4", "2'-6\"", "A36", ""),
    ("C3", "4", "HSS8X4X5/16", "20'-0\"", "A500 GR C", ""),
    ("L3", "9", "L3X2X1/4", "7'-3 1/2\"", "A36", ""),
    ("CH3", "2", "MC8X18.7", "11'-5\"", "A36", ""),
    ("B7", "6", "W6X15", "8'-0\"", "A992", "GALV"),
    ("B8", "1", "W21X44", "35'-7 7/8\"", "A992", ""),
    ("C4", "18", "HSS3X3X3/16", "5'-4\"", "A500 GR B", ""),
    ("PL3", "1,200", "PL1/4X6", "0'-6\"", "A36", ""),
    ("L4", "32", "L2X2X3/16", "3'-9\"", "A36", "GALV"),
    ("P3", "7", "PIPE 2 STD", "6'-0\"", "A53 GR B", ""),
    ("B9", "2", "W18X35", "28'-2 1/2\"", "A992", ""),
    ("CH4", "11", "C6X8.2", "4'-10\"", "A36", ""),
    ("C5", "4", "HSS5X5X1/2", "12'-0\"", "A500 GR C", "SHOP PRIME"),
    ("B10", "1", "W30X90", "36'-4 1/4\"", "A992", ""),
    ("B11", "5", "W8X10", "19'-10 3/4\"", "A992", ""),
]
HEADER = ("MARK", "QTY", "DESCRIPTION", "LENGTH", "GRADE", "REMARKS")
BOX_TYPES = ("partNumber", "quantity", "description", "length", "grade")


class Layout:
    """Column positions (points from the left) shared by every page of a bill."""

    def __init__(self, rows):
        self.rows = list(rows)
        cols = list(zip(*(self.rows + [HEADER])))
        self.mark_x = 40.0
        self.qty_right = self.mark_x + max(map(width, cols[0])) + 6 + max(map(width, cols[1]))
        self.desc_x = self.qty_right + 2  # right-aligned quantities end 2 pt before the description
        self.len_x = self.desc_x + max(map(width, cols[2])) + 6
        self.grade_x = self.len_x + max(map(width, cols[3])) + 8  # lengths end 8 pt before the grade
        self.rem_x = self.grade_x + max(map(width, cols[4])) + 3  # remarks 3 pt after the grade
        self.right = self.rem_x + max(map(width, cols[5]))

    def cells(self, row):
        mark, qty, desc, length, grade, rem = row
        return [(self.mark_x, mark), (self.qty_right - width(qty), qty), (self.desc_x, desc),
                (self.len_x, length), (self.grade_x, grade), (self.rem_x, rem)]

    def column_edges(self):
        # The buyer's boxes: each from the middle of the gap before its column
        # to the middle of the gap after it.
        qty_left = self.qty_right - max(width(r[1]) for r in self.rows)
        mark_right = self.mark_x + max(width(r[0]) for r in self.rows)
        desc_right = self.desc_x + max(width(r[2]) for r in self.rows)
        len_right = self.len_x + max(width(r[3]) for r in self.rows)
        grade_right = self.grade_x + max(width(r[4]) for r in self.rows)
        mid = lambda a, b: (a + b) / 2
        return {
            "partNumber": (self.mark_x - 4, mid(mark_right, qty_left)),
            "quantity": (mid(mark_right, qty_left), mid(self.qty_right, self.desc_x)),
            "description": (mid(self.qty_right, self.desc_x), mid(desc_right, self.len_x)),
            "length": (mid(desc_right, self.len_x), mid(len_right, self.grade_x)),
            "grade": (mid(len_right, self.grade_x), mid(grade_right, self.rem_x)),
        }


def pdf_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def page_content(layout, rows, quarter_turn=False):
    """The content stream of one page; y of row i is measured from the top."""
    ops = ["BT", "/F1 %.1f Tf" % FONT_SIZE]
    lines = [HEADER] + list(rows)
    for i, row in enumerate(lines):
        baseline = 72 + i * ROW_PITCH + (8 if i else 0)
        for x, text in layout.cells(row):
            if not text:
                continue
            if quarter_turn:
                # Upright frame turned clockwise onto a landscape page.
                X, Y = PAGE_H - baseline, PAGE_W - x
                ops.append("0 -1 1 0 %.3f %.3f Tm %s Tj" % (X, Y, pdf_string(text)))
            else:
                ops.append("1 0 0 1 %.3f %.3f Tm %s Tj" % (x, PAGE_H - baseline, pdf_string(text)))
    ops.append("ET")
    return "\n".join(ops).encode("latin-1")


def row_band(rows):
    top = 72 + ROW_PITCH + 8 - FONT_SIZE - 3
    bottom = 72 + len(rows) * ROW_PITCH + 8 + 5
    return top, bottom


def write_pdf(path, pages, rotate=0, landscape=False, images=None):
    """pages: content streams; images: optional list of (width, height, gray bytes) per page."""
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding"
               b" /FirstChar 32 /LastChar 90 /Widths [" +
               b" ".join(str(WIDTHS.get(chr(c), 278)).encode() for c in range(32, 91)) + b"] >>")
    pages_id = len(objects) + 1
    objects.append(None)  # the page tree, filled in below
    kids = []
    media = (PAGE_H, PAGE_W) if landscape else (PAGE_W, PAGE_H)
    for n, content in enumerate(pages):
        resources = b"<< /Font << /F1 %d 0 R >>" % font
        if images:
            w, h, gray = images[n]
            data = zlib.compress(gray, 9)
            img = add(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray"
                      b" /BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n" % (w, h, len(data))
                      + data + b"\nendstream")
            resources += b" /XObject << /Im1 %d 0 R >>" % img
            content = b"q %.3f 0 0 %.3f 0 0 cm /Im1 Do Q" % media
        resources += b" >>"
        stream = add(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        extra = b" /Rotate %d" % rotate if rotate else b""
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %g %g]%s /Resources %s /Contents %d 0 R >>"
                        % (pages_id, media[0], media[1], extra, resources, stream)))
    objects[pages_id - 1] = b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) + \
        b"] /Count %d >>" % len(kids)
    catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_id)
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    with open(path, "wb") as f:
        f.write(out)


def boxes_json(layout, page_rows, canvas_rotation):
    """The boxes of every page, in fractions of the upright page (the canvas once turned)."""
    edges = layout.column_edges()
    pages = []
    for rows in page_rows:
        top, bottom = row_band(rows)
        pages.append([{"type": t, "rect": {"x": edges[t][0] / PAGE_W, "y": top / PAGE_H,
                                           "width": (edges[t][1] - edges[t][0]) / PAGE_W,
                                           "height": (bottom - top) / PAGE_H}} for t in BOX_TYPES])
    return {"canvas_rotation": canvas_rotation, "pages": pages}


def write_truth(name, page_rows):
    with open(os.path.join(HERE, name + ".csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["page", "part_number", "quantity", "description", "length", "grade"])
        for p, rows in enumerate(page_rows):
            for mark, qty, desc, length, grade, _ in rows:
                w.writerow([p + 1, mark, qty, desc, length, grade])


def write_fixture(name, page_rows, layout, canvas_rotation, **pdf):
    landscape = pdf.pop("landscape", False)
    contents = [page_content(layout, rows, quarter_turn=landscape) for rows in page_rows]
    write_pdf(os.path.join(HERE, name + ".pdf"), contents, landscape=landscape, **pdf)
    write_truth(name, page_rows)
    with open(os.path.join(HERE, name + ".boxes.json"), "w") as f:
        json.dump(boxes_json(layout, page_rows, canvas_rotation), f, indent=1)
        f.write("\n")


def multipage_rows():
    # Forty rows a page: the one-page bill's items with other marks and lengths.
    rows = []
    for i in range(120):
        mark, qty, desc, _, grade, rem = ROWS[(i * 7) % len(ROWS)]
        feet, inches, eighths = (i * 5) % 40 + 1, (i * 7) % 12, (i * 3) % 8
        frac = {0: "", 2: " 1/4", 4: " 1/2", 6: " 3/4"}.get(eighths, " %d/8" % eighths)
        rows.append(("%s-%d" % (mark, i + 1), qty, desc, "%d'-%d%s\"" % (feet, inches, frac), grade, rem))
    return [rows[0:40], rows[40:80], rows[80:120]]


def scanned(layout):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.pdf")
        write_pdf(src, [page_content(layout, ROWS)])
        subprocess.run(["pdftoppm", "-r", "200", "-gray", "-singlefile", src, os.path.join(tmp, "page")], check=True)
        with open(os.path.join(tmp, "page.pgm"), "rb") as f:
            data = f.read()
    # A binary PGM: magic, width, height, maximum, then the pixels.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h]


def main():
    one = Layout(ROWS)
    write_fixture("typed", [ROWS], one, 0)
    write_fixture("rotate90", [ROWS], one, 270, rotate=90)
    write_fixture("rotate270", [ROWS], one, 90, rotate=270)
    write_fixture("drawn_rotated", [ROWS], one, 270, landscape=True)
    pages = multipage_rows()
    write_fixture("multipage", pages, Layout([r for p in pages for r in p]), 0)
    write_fixture("scanned", [ROWS], one, 0, images=[scanned(one)])


if __name__ == "__main__":
    main()
