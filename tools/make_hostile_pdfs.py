#!/usr/bin/env python3
"""Writes damaged and hostile PDFs for tools/hostile-run.sh into a folder (outside the repo).

Two kinds of files:
  - mutations of every PDF in a source folder (the shared corpus): cut short, bytes flipped,
    an object deleted, the page count lied about, a huge or broken /MediaBox, an odd /Rotate;
  - small generated documents, each with one hostile construct: page trees that loop, /Count
    lies, huge and degenerate page boxes, odd rotations, deep nesting of arrays, dictionaries,
    graphics states and forms, huge images, lying stream lengths and cross-reference tables.
The same seed gives the same files.

    tools/make_hostile_pdfs.py <source folder> <output folder> [--per-file N] [--seed S]
"""
import argparse
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
from make_fixtures import PdfWriter  # noqa: E402

OBJECT = re.compile(rb"\d+\s+\d+\s+obj\b.*?endobj", re.DOTALL)
COUNT = re.compile(rb"/Count\s+-?\d+")
MEDIABOX = re.compile(rb"/MediaBox\s*\[[^\]]*\]")
ROTATE = re.compile(rb"/Rotate\s+-?\d+")
PAGE_TYPE = re.compile(rb"/Type\s*/Page\b")

COUNT_LIES = [b"2147483647", b"-1", b"0", b"100000000", b"99999999999"]
HUGE_BOXES = [b"[0 0 3000000000 3000000000]", b"[0 0 1e30 1e30]", b"[0 0 20000 1000]", b"[0 0 0 0]",
              b"[-2147483648 -2147483648 2147483647 2147483647]", b"[0 0 14401 14401]", b"[5 5]",
              b"[0 0 1 200000]", b"[(a) (b) (c) (d)]"]
ROTATIONS = [b"45", b"100", b"-90", b"3600000000", b"2147483647", b"-2147483648"]


# Mutations of an existing file --------------------------------------------------------------

def truncate(data, rng):
    cut = rng.choice([len(data) // 10, len(data) // 2, len(data) * 9 // 10, data.rfind(b"startxref"),
                      rng.randrange(len(data))])
    return data[:max(cut, 1)]


def flip_bytes(data, rng):
    out = bytearray(data)
    for _ in range(rng.randint(1, 64)):
        at = rng.randrange(min(9, len(out) - 1), len(out))
        out[at] ^= 1 << rng.randrange(8)
    return bytes(out)


def delete_object(data, rng):
    spans = [m.span() for m in OBJECT.finditer(data)]
    if not spans:
        return flip_bytes(data, rng)
    start, end = rng.choice(spans)
    # Spaces keep every later offset right, so the reader finds the hole where the object was.
    return data[:start] + b" " * (end - start) + data[end:]


def lie_in_count(data, rng):
    if not COUNT.search(data):
        return delete_object(data, rng)
    return COUNT.sub(lambda m: b"/Count " + rng.choice(COUNT_LIES), data)


def huge_mediabox(data, rng):
    box = rng.choice(HUGE_BOXES)
    if MEDIABOX.search(data):
        return MEDIABOX.sub(b"/MediaBox " + box, data)
    return PAGE_TYPE.sub(b"/Type /Page /MediaBox " + box, data)


def odd_rotate(data, rng):
    value = b"/Rotate " + rng.choice(ROTATIONS)
    if ROTATE.search(data):
        return ROTATE.sub(value, data)
    return PAGE_TYPE.sub(b"/Type /Page " + value, data)


MUTATIONS = [truncate, flip_bytes, delete_object, lie_in_count, huge_mediabox, odd_rotate]


# Generated documents ------------------------------------------------------------------------

def document(page_extra="", content="0 0 1 rg 10 10 50 50 re f", extra_objects=None, pages_extra="",
             count=1, kids="3 0 R", catalog_extra=""):
    """Catalog 1, pages 2, one page 3 with content stream 4, and any extra objects."""
    w = PdfWriter()
    w.add(1, "<< /Type /Catalog /Pages 2 0 R %s >>" % catalog_extra)
    w.add(2, "<< /Type /Pages /Kids [%s] /Count %s %s >>" % (kids, count, pages_extra))
    w.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
             "/Resources << /XObject << /X1 5 0 R >> /Font << /F1 6 0 R >> >> %s >>" % page_extra)
    w.add_stream(4, content)
    w.add(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    for number, body in (extra_objects or {}).items():
        if isinstance(body, tuple):
            w.add_stream(number, body[0], body[1])
        else:
            w.add(number, body)
    if 5 not in (extra_objects or {}):
        w.add_stream(5, "0 0 1 1 re f", " /Type /XObject /Subtype /Form /BBox [0 0 1 1]")
    return w.build()


def nested(open_token, close_token, depth, inner="0"):
    return open_token * depth + inner + close_token * depth


def generated_documents():
    docs = {}
    # Page trees that loop or point at the wrong things.
    docs["loop-kids-self"] = document(kids="2 0 R")
    docs["loop-kids-page-and-self"] = document(kids="3 0 R 2 0 R", count=2)
    docs["loop-two-nodes"] = document(kids="7 0 R", extra_objects={
        7: "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 3 0 R] /Count 2 >>"})
    docs["loop-kids-catalog"] = document(kids="1 0 R 3 0 R", count=2)
    docs["loop-parent"] = document(page_extra="/Parent 3 0 R")
    docs["kids-not-array"] = document(kids="3 0 R] /Kids 3 0 R /X [")
    docs["deep-page-tree"] = deep_page_tree(3000)
    # /Count lies.
    for lie in ["2147483647", "-1", "0", "100000000", "3.5", "(text)"]:
        docs[f"count-{lie.strip('()')}"] = document(count=lie)
    # Page boxes.
    for i, box in enumerate(HUGE_BOXES + [b"[0 0 1 1]", b"[0 0 -200 -100]", b"[200 200 0 0]",
                                          b"[0 0 3e9 1]", b"[0 0 1 3e9]", b"[0 0 200 200 300]"]):
        docs[f"mediabox-{i}"] = document(page_extra="/MediaBox " + box.decode())
    docs["cropbox-huge"] = document(page_extra="/CropBox [0 0 3000000000 3000000000]")
    docs["userunit-huge"] = document(page_extra="/UserUnit 75000 /MediaBox [0 0 14400 14400]")
    # Rotations.
    for value in ROTATIONS + [b"1e30", b"(x)"]:
        docs[f"rotate-{value.decode().strip('()')}"] = document(page_extra="/Rotate " + value.decode())
    # Deep nesting.
    docs["nested-arrays"] = document(page_extra="/Deep " + nested("[", "]", 100000))
    docs["nested-dicts"] = document(page_extra="/Deep " + nested("<< /A ", " >>", 50000))
    docs["nested-q"] = document(content=nested("q ", "Q ", 100000, "0 0 1 rg 0 0 9 9 re f "))
    docs["nested-operand-arrays"] = document(content=nested("[", "]", 100000) + " TJ")
    docs["unbalanced-Q"] = document(content="Q " * 10000 + "0 0 9 9 re f")
    docs["form-self-reference"] = document(content="/X1 Do", extra_objects={
        5: ("/X1 Do", " /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /X1 5 0 R >> >>")})
    docs["forms-chain-deep"] = form_chain(2000)
    # Images that lie about their size.
    for name, dims in [("image-huge", "/Width 1000000000 /Height 1000000000"),
                       ("image-wide", "/Width 100000 /Height 100000"),
                       ("image-zero", "/Width 0 /Height 0"),
                       ("image-negative", "/Width -5 /Height 10"),
                       ("image-bpc-64", "/Width 10 /Height 10 /BitsPerComponent 64")]:
        if "BitsPerComponent" not in dims:
            dims += " /BitsPerComponent 8"
        docs[name] = document(content="q 100 0 0 100 0 0 cm /X1 Do Q", extra_objects={
            5: ("\x00" * 300, f" /Type /XObject /Subtype /Image {dims} /ColorSpace /DeviceRGB")})
    docs["inline-image-huge"] = document(content="BI /W 100000 /H 100000 /BPC 8 /CS /RGB ID \x00\x01 EI")
    # Text operators with absurd values.
    docs["font-size-huge"] = document(content="BT /F1 1e30 Tf 0 0 Td (Hello) Tj ET")
    docs["text-matrix-degenerate"] = document(content="BT /F1 12 Tf 0 0 0 0 0 0 Tm (Hello) Tj ET")
    docs["text-scale-huge"] = document(content="BT /F1 12 Tf 1e9 Tz 1e9 Tc (Hello) Tj ET")
    docs["ctm-huge"] = document(content="1e30 0 0 1e30 0 0 cm 0 0 1 1 re f")
    # Streams and cross-reference tables that lie.
    docs["stream-length-huge"] = document().replace(b"/Length 25", b"/Length 99999999")
    docs["stream-length-negative"] = document().replace(b"/Length 25", b"/Length -25")
    docs["stream-bad-flate"] = document(extra_objects={
        5: ("not deflate data", " /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Filter /FlateDecode")},
        content="/X1 Do")
    good = document()
    docs["startxref-past-end"] = re.sub(rb"startxref\n\d+", b"startxref\n99999999", good)
    docs["xref-count-huge"] = re.sub(rb"xref\n0 \d+", b"xref\n0 2147483647", good)
    docs["trailer-size-huge"] = re.sub(rb"/Size \d+", b"/Size 2147483647", good)
    docs["prev-loop"] = good.replace(b"/Size", b"/Prev %d /Size" % good.rfind(b"xref"))
    docs["encrypt-nonsense"] = document(catalog_extra="").replace(
        b"/Root 1 0 R", b"/Root 1 0 R /Encrypt << /Filter /Standard /V 99 /R 99 /O (x) /U (y) /P -1 >>")
    docs["info-deep"] = good.replace(b"/Root 1 0 R", b"/Root 1 0 R /Info " + nested("<< /A ", " >>", 20000).encode())
    docs["header-only"] = b"%PDF-1.7\n"
    docs["header-version-huge"] = good.replace(b"%PDF-1.4", b"%PDF-99999999999999999999.4", 1)
    return docs


def deep_page_tree(depth):
    """Pages nodes nested depth deep, one page at the bottom."""
    w = PdfWriter()
    w.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    for level in range(depth):
        number = 2 + level
        child = number + 1
        parent = "" if level == 0 else f"/Parent {number - 1} 0 R"
        w.add(number, f"<< /Type /Pages {parent} /Kids [{child} 0 R] /Count 1 >>")
    page = 2 + depth
    w.add(page, f"<< /Type /Page /Parent {page - 1} 0 R /MediaBox [0 0 100 100] /Contents {page + 1} 0 R >>")
    w.add_stream(page + 1, "0 0 1 rg 0 0 50 50 re f")
    return w.build()


def form_chain(length):
    """Form XObjects each drawing the next, length deep."""
    extra = {}
    for i in range(length):
        number = 10 + i
        body = f"/F{number + 1} Do" if i + 1 < length else "0 0 1 1 re f"
        res = f" /Resources << /XObject << /F{number + 1} {number + 1} 0 R >> >>" if i + 1 < length else ""
        extra[number] = (body, " /Type /XObject /Subtype /Form /BBox [0 0 100 100]" + res)
    return document(content="/F10 Do", page_extra="", extra_objects=extra).replace(
        b"/X1 5 0 R", b"/X1 5 0 R /F10 10 0 R")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source", help="folder of PDFs to mutate")
    parser.add_argument("output", help="folder to write into (created)")
    parser.add_argument("--per-file", type=int, default=5, help="mutations of each source file")
    parser.add_argument("--seed", type=int, default=11)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.output, exist_ok=True)

    written = 0
    for name in sorted(os.listdir(args.source)):
        path = os.path.join(args.source, name)
        if not name.endswith(".pdf") or not os.path.isfile(path) or os.path.getsize(path) < 16:
            continue
        with open(path, "rb") as f:
            data = f.read()
        stem = name[:-4]
        kinds = rng.sample(MUTATIONS, min(args.per_file, len(MUTATIONS)))
        for mutate in kinds:
            with open(os.path.join(args.output, f"{stem}.{mutate.__name__}.pdf"), "wb") as f:
                f.write(mutate(data, rng))
            written += 1
    for name, data in generated_documents().items():
        with open(os.path.join(args.output, f"gen-{name}.pdf"), "wb") as f:
            f.write(data)
        written += 1
    print(f"{written} files in {args.output}")


if __name__ == "__main__":
    main()
