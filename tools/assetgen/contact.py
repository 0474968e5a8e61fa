"""Contact sheet: every picture written in a run, labelled, on one PNG."""

from PIL import Image, ImageDraw, ImageFont

from common import TEXT_FONT_SRC

SHEET_W = 1800
MAX_STRIP_W = SHEET_W - 20


def _checker(w, h, size=8):
    img = Image.new("RGB", (w, h), (28, 30, 40))
    d = ImageDraw.Draw(img)
    for y in range(0, h, size):
        for x in range((y // size % 2) * size, w, 2 * size):
            d.rectangle([x, y, x + size - 1, y + size - 1], fill=(38, 40, 52))
    return img


def _rows(picture, max_w):
    """Cut a long strip into rows that fit the sheet width."""
    if picture.width <= max_w:
        return [picture]
    return [picture.crop((x, 0, min(picture.width, x + max_w), picture.height))
            for x in range(0, picture.width, max_w)]


def write(pictures, out):
    label_font = ImageFont.truetype(TEXT_FONT_SRC, 13)
    blocks = []
    for name, img in pictures:
        img = img.convert("RGBA")
        scale = 2 if img.width * img.height <= 64 * 64 else 1
        if scale > 1:
            img = img.resize((img.width * scale, img.height * scale), Image.NEAREST)
        for row in _rows(img, MAX_STRIP_W):
            blocks.append((name, row))
            name = ""
    # pack blocks into shelves
    x, y, shelf_h, placed = 10, 10, 0, []
    for name, img in blocks:
        w, h = img.width, img.height + 16
        if x + w > SHEET_W - 10:
            x, y, shelf_h = 10, y + shelf_h + 10, 0
        placed.append((x, y, name, img))
        x += w + 14
        shelf_h = max(shelf_h, h)
    sheet = _checker(SHEET_W, y + shelf_h + 10)
    d = ImageDraw.Draw(sheet)
    for x, y, name, img in placed:
        d.text((x, y), name, font=label_font, fill=(230, 230, 230))
        sheet.paste(img, (x, y + 16), img)
    sheet.save(out)
    return sheet.size
