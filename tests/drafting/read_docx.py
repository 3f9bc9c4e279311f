#!/usr/bin/env python3
"""Reads a DOCX file with python-docx (a reader we did not write) and prints
what a word processor would show of it, as JSON: the page size and margins
in twentieths of a point, and per paragraph its text, the bold flag of each
run and its left indentation in twentieths of a point (null when unset)."""

import json
import sys

import docx

TWIPS_PER_EMU = 1 / 635


def twips(length):
    return None if length is None else round(length * TWIPS_PER_EMU)


document = docx.Document(sys.argv[1])
section = document.sections[0]
print(json.dumps({
    "page": [twips(section.page_width), twips(section.page_height)],
    "margins": [twips(section.top_margin), twips(section.right_margin),
                twips(section.bottom_margin), twips(section.left_margin)],
    "paragraphs": [{
        "text": paragraph.text,
        "bold": [run.bold for run in paragraph.runs],
        "indent": twips(paragraph.paragraph_format.left_indent),
    } for paragraph in document.paragraphs],
}, ensure_ascii=False))
