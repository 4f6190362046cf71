/**
 * The one way the stand-in draws printed documents (statements, invoices,
 * receipts, slips, results, reports...): A4 pages under the clinic's band,
 * blocks laid out from top to bottom, text that wraps instead of being cut,
 * page breaks where needed, and "Page n / N" in every footer.
 *
 *   const pdf = await PdfDocument.create({ lang, clinic, title, day });
 *   pdf.heading('Awa Diop');
 *   pdf.keyValues([['Patient ID', 'PAT-2025-00001'], ...]);
 *   pdf.table({ columns: [{ title: 'Total', width: 1, align: 'right' }], rows: [['15 000 F CFA']] });
 *   pdf.paragraph('...');
 *   const bytes = await pdf.save();
 *
 * The text is set in DejaVu Sans, embedded, so names in any Latin, Greek or
 * Cyrillic script and signs such as "≥" print as they are.
 */
import fontkit from '@pdf-lib/fontkit';
import { readFileSync } from 'node:fs';
import { degrees, PDFDocument, type PDFFont, type PDFImage, type PDFPage, rgb, type RGB } from 'pdf-lib';
import type { Lang } from '../../model/language.ts';
import { formatDay, localeOf } from './format.ts';
import { wrapText } from './wrap.ts';

const REGULAR_TTF = readFileSync(new URL('../../../assets/fonts/DejaVuSans.ttf', import.meta.url));
const BOLD_TTF = readFileSync(new URL('../../../assets/fonts/DejaVuSans-Bold.ttf', import.meta.url));

const PAGE = { width: 595.28, height: 841.89 };
const MARGIN = 48;
const BAND_HEIGHT = 64;
const CONTENT_TOP = PAGE.height - BAND_HEIGHT - 28;
const CONTENT_BOTTOM = MARGIN + 20;
const CONTENT_WIDTH = PAGE.width - 2 * MARGIN;
const FOOTER_BASELINE = 28;
const LEADING = 1.3;
const CELL_PADDING = { x: 6, y: 4 };

const INK = rgb(0.06, 0.09, 0.16);
const MUTED = rgb(0.4, 0.45, 0.52);
const RULE = rgb(0.85, 0.87, 0.9);
const BAND = rgb(0.059, 0.239, 0.369); // the frame's "ocean" colour
const BAND_SOFT = rgb(0.85, 0.92, 0.97);
const HEADER_FILL = rgb(0.945, 0.961, 0.976);
const WHITE = rgb(1, 1, 1);
const STAMP = rgb(0.75, 0.11, 0.11);

/**
 * No ligatures: the font would set "fi", "fl", "ff" and "ffi" as one glyph,
 * which a viewer can copy or search as the letters only if it reads a glyph
 * that stands for several characters, and many do not ("fiche" copies as
 * garbage, a search for "confirmé" misses). One glyph a character copies and
 * searches as printed everywhere.
 */
const ONE_GLYPH_A_CHARACTER = { liga: false, clig: false };

/** Stands in for a character the font has no glyph for. */
const MISSING = '\uFFFD';

const TEXTS = {
  fr: { issuedOn: 'Édité le', page: 'Page' },
  en: { issuedOn: 'Issued on', page: 'Page' },
} as const;

export interface DocumentOptions {
  lang: Lang;
  clinic: {
    name: string;
    /** A PNG or JPEG drawn at the left of the band; anything else is left out. */
    logo?: Uint8Array | null;
  };
  /** The document's name, under the clinic's name in the band. */
  title: string;
  /** The PDF's own title (what a viewer's window shows); `title` when absent. */
  metadataTitle?: string;
  /** The clinic's calendar day (YYYY-MM-DD) the document is dated: band stamp and file dates. */
  day: string;
  /** Left part of every footer, for instance who and what the document is about. */
  footer?: string;
}

export interface TableColumn {
  title: string;
  /** Share of the page width: the columns' widths are in proportion to these numbers. */
  width: number;
  align?: 'left' | 'right';
}

export interface TableOptions {
  columns: TableColumn[];
  /** One text a column in each row; a text too long for its column wraps within it. */
  rows: string[][];
  /** Shown under the header when there is no row. */
  empty?: string;
}

export interface TotalRow {
  label: string;
  value: string;
  strong?: boolean;
}

interface Style {
  font: PDFFont;
  size: number;
  color: RGB;
}

export class PdfDocument {
  private readonly pages: PDFPage[] = [];
  private page!: PDFPage;
  /** Top of the space left on the page; blocks are drawn from there downwards. */
  private y = 0;
  private readonly known: Set<number>;
  private stampText: string | null = null;

  private constructor(
    private readonly doc: PDFDocument,
    private readonly options: DocumentOptions,
    private readonly regular: PDFFont,
    private readonly bold: PDFFont,
    private readonly logo: PDFImage | null,
  ) {
    this.known = new Set(regular.getCharacterSet());
    this.newPage();
  }

  static async create(options: DocumentOptions): Promise<PdfDocument> {
    const doc = await PDFDocument.create();
    doc.registerFontkit(fontkit);
    // Fixed names keep the bytes of a document the same from one run to the next.
    const regular = await doc.embedFont(REGULAR_TTF, { subset: true, customName: 'KRVLAA+DejaVuSans', features: ONE_GLYPH_A_CHARACTER });
    const bold = await doc.embedFont(BOLD_TTF, { subset: true, customName: 'KRVLAB+DejaVuSans-Bold', features: ONE_GLYPH_A_CHARACTER });
    const stamp = new Date(`${options.day}T00:00:00Z`);
    doc.setTitle(options.metadataTitle ?? options.title);
    doc.setAuthor(options.clinic.name);
    doc.setCreator('Korvel');
    doc.setLanguage(localeOf(options.lang));
    doc.setCreationDate(stamp);
    doc.setModificationDate(stamp);
    return new PdfDocument(doc, options, regular, bold, await embedLogo(doc, options.clinic.logo));
  }

  /** A title: level 1 for the document's subject, level 2 for a section. */
  heading(text: string, level: 1 | 2 = 2): void {
    const style = { font: this.bold, size: level === 1 ? 16 : 12, color: INK };
    const lines = this.wrap(text, CONTENT_WIDTH, style);
    // Kept with the start of what follows it.
    this.ensure(lines.length * this.lineHeight(style) + 40);
    this.lines(lines, MARGIN, style);
    this.y -= level === 1 ? 8 : 6;
  }

  /** Labelled values side by side, `columns` to a row: the label small and grey, the value under it. */
  keyValues(pairs: [label: string, value: string][], columns = 3): void {
    const width = CONTENT_WIDTH / columns;
    const label = { font: this.regular, size: 8.5, color: MUTED };
    const value = { font: this.regular, size: 10, color: INK };
    for (let start = 0; start < pairs.length; start += columns) {
      const cells = pairs.slice(start, start + columns).map(([key, text]) => ({
        key: this.wrap(key, width - 12, label),
        text: this.wrap(text, width - 12, value),
      }));
      const height = Math.max(...cells.map((cell) => cell.key.length * this.lineHeight(label) + cell.text.length * this.lineHeight(value)));
      this.ensure(height);
      const top = this.y;
      cells.forEach((cell, index) => {
        this.y = top;
        this.lines(cell.key, MARGIN + index * width, label);
        this.lines(cell.text, MARGIN + index * width, value);
      });
      this.y = top - height - 10;
    }
    this.y -= 6;
  }

  /** A table across the page; its header comes back at the top of every page it runs onto. */
  table({ columns, rows, empty }: TableOptions): void {
    const share = columns.reduce((sum, column) => sum + column.width, 0);
    const widths = columns.map((column) => (CONTENT_WIDTH * column.width) / share);
    const headStyle = { font: this.bold, size: 8.5, color: INK };
    const cellStyle = { font: this.regular, size: 9, color: INK };
    const wrapRow = (texts: string[], style: Style) =>
      columns.map((_, index) => this.wrap(texts[index] ?? '', widths[index]! - 2 * CELL_PADDING.x, style));
    const rowHeight = (cells: string[][], style: Style) =>
      Math.max(...cells.map((cell) => cell.length)) * this.lineHeight(style) + 2 * CELL_PADDING.y;

    const head = wrapRow(columns.map((column) => column.title), headStyle);
    const headHeight = rowHeight(head, headStyle);
    const drawHead = () => {
      this.page.drawRectangle({ x: MARGIN, y: this.y - headHeight, width: CONTENT_WIDTH, height: headHeight, color: HEADER_FILL });
      this.drawRow(head, columns, widths, headStyle, this.y - CELL_PADDING.y);
      this.y -= headHeight;
    };

    const body = rows.map((row) => wrapRow(row, cellStyle));
    const firstHeight = body.length > 0 ? rowHeight(body[0]!, cellStyle) : this.lineHeight(cellStyle) + 2 * CELL_PADDING.y;
    // The header never stands alone at the foot of a page.
    this.ensure(headHeight + Math.min(firstHeight, this.pageRoom() - headHeight));
    drawHead();

    if (body.length === 0 && empty !== undefined) {
      this.y -= CELL_PADDING.y;
      this.lines(this.wrap(empty, CONTENT_WIDTH - 2 * CELL_PADDING.x, cellStyle), MARGIN + CELL_PADDING.x, { ...cellStyle, color: MUTED });
      this.y -= CELL_PADDING.y;
    }

    for (const cells of body) {
      const height = rowHeight(cells, cellStyle);
      if (height <= this.pageRoom() - headHeight && this.y - height < CONTENT_BOTTOM) {
        this.newPage();
        drawHead();
      }
      // A row taller than a whole page goes on line by line, over as many pages as it needs.
      const count = Math.max(...cells.map((cell) => cell.length));
      const lineHeight = this.lineHeight(cellStyle);
      let top = this.y - CELL_PADDING.y;
      for (let line = 0; line < count; line++) {
        if (top - lineHeight < CONTENT_BOTTOM) {
          this.newPage();
          drawHead();
          top = this.y - CELL_PADDING.y;
        }
        this.drawRow(cells.map((cell) => (line < cell.length ? [cell[line]!] : [])), columns, widths, cellStyle, top);
        top -= lineHeight;
      }
      this.y = top - CELL_PADDING.y;
      this.page.drawLine({ start: { x: MARGIN, y: this.y }, end: { x: MARGIN + CONTENT_WIDTH, y: this.y }, thickness: 0.5, color: RULE });
    }
    this.y -= 16;
  }

  /** Running text across the page, in the normal or the muted colour. */
  paragraph(text: string, options: { size?: number; muted?: boolean; bold?: boolean } = {}): void {
    const style = { font: options.bold ? this.bold : this.regular, size: options.size ?? 10, color: options.muted ? MUTED : INK };
    for (const line of this.wrap(text, CONTENT_WIDTH, style)) {
      this.ensure(this.lineHeight(style));
      this.lines([line], MARGIN, style);
    }
    this.y -= 6;
  }

  /** Amounts with their labels in a block at the right of the page, under a rule. */
  totals(rows: TotalRow[]): void {
    const width = 260;
    const left = MARGIN + CONTENT_WIDTH - width;
    const styles = rows.map((row) => ({ font: row.strong ? this.bold : this.regular, size: 10, color: INK }));
    const cells = rows.map((row, index) => {
      const valueWidth = Math.min(this.textWidth(row.value, styles[index]!), width / 2);
      return { label: this.wrap(row.label, width - valueWidth - 12, styles[index]!), value: this.wrap(row.value, valueWidth, styles[index]!) };
    });
    const heights = cells.map((cell, index) => Math.max(cell.label.length, cell.value.length) * this.lineHeight(styles[index]!) + 4);
    this.ensure(Math.min(heights.reduce((sum, height) => sum + height, 8), this.pageRoom()));
    this.page.drawLine({ start: { x: left, y: this.y }, end: { x: left + width, y: this.y }, thickness: 1, color: RULE });
    this.y -= 6;
    cells.forEach((cell, index) => {
      this.ensure(heights[index]!);
      const top = this.y;
      this.lines(cell.label, left, styles[index]!);
      this.y = top;
      this.lines(cell.value, left + width, styles[index]!, 'right');
      this.y = top - heights[index]!;
    });
    this.y -= 10;
  }

  /** Blank space, in points. */
  space(points: number): void {
    this.y -= points;
  }

  /**
   * A linear barcode centred on the page, drawn as filled rectangles, with
   * `caption` (what it encodes) under it. `widths` alternate bar and space
   * in modules, bar first; `quietZone` modules stay blank on either side.
   */
  barcode(widths: readonly number[], caption: string, options: { height?: number; quietZone?: number } = {}): void {
    const height = options.height ?? 56;
    const quietZone = options.quietZone ?? 10;
    const modules = widths.reduce((sum, width) => sum + width, 0);
    // 1.2 points (0.42 mm) a module reads well on an office printer; a long code is drawn finer.
    const module = Math.min(1.2, CONTENT_WIDTH / (modules + 2 * quietZone));
    const captionStyle = { font: this.regular, size: 11, color: INK };
    this.ensure(height + 8 + this.lineHeight(captionStyle));
    let x = MARGIN + (CONTENT_WIDTH - modules * module) / 2;
    widths.forEach((width, index) => {
      if (index % 2 === 0) this.page.drawRectangle({ x, y: this.y - height, width: width * module, height, color: rgb(0, 0, 0) });
      x += width * module;
    });
    this.y -= height + 6;
    const line = this.printable(caption);
    this.lines([line], MARGIN + (CONTENT_WIDTH - this.textWidth(line, captionStyle)) / 2, captionStyle);
    this.y -= 10;
  }

  /** A word set across every page, slanted, in translucent red over the content: "CANCELLED", "DRAFT". */
  stamp(text: string): void {
    this.stampText = text;
  }

  /** The finished file, with the footers and page numbers of every page. */
  async save(): Promise<Uint8Array> {
    const t = TEXTS[this.options.lang];
    const style = { font: this.regular, size: 8, color: MUTED };
    this.pages.forEach((page, index) => {
      if (this.stampText !== null) this.drawStamp(page, this.stampText);
      const number = `${t.page} ${index + 1} / ${this.pages.length}`;
      const numberWidth = this.textWidth(number, style);
      page.drawText(number, { x: MARGIN + CONTENT_WIDTH - numberWidth, y: FOOTER_BASELINE, ...style });
      if (this.options.footer) {
        const fitted = this.fitSize(this.options.footer, CONTENT_WIDTH - numberWidth - 16, style);
        page.drawText(this.printable(this.options.footer), { x: MARGIN, y: FOOTER_BASELINE, ...fitted });
      }
    });
    return this.doc.save();
  }

  // ---- Drawing ----

  private newPage(): void {
    this.page = this.doc.addPage([PAGE.width, PAGE.height]);
    this.pages.push(this.page);
    this.drawBand();
    this.y = CONTENT_TOP;
  }

  private drawBand(): void {
    const { clinic, title, day, lang } = this.options;
    const page = this.page;
    const bandBottom = PAGE.height - BAND_HEIGHT;
    page.drawRectangle({ x: 0, y: bandBottom, width: PAGE.width, height: BAND_HEIGHT, color: BAND });
    let left = MARGIN;
    if (this.logo) {
      // At most 44 points high and 120 wide, in its own proportions.
      const scale = Math.min((BAND_HEIGHT - 20) / this.logo.height, 120 / this.logo.width);
      const width = this.logo.width * scale;
      const height = this.logo.height * scale;
      page.drawImage(this.logo, { x: left, y: bandBottom + (BAND_HEIGHT - height) / 2, width, height });
      left += width + 12;
    }
    const stamp = `${TEXTS[lang].issuedOn} ${formatDay(day, lang)}`;
    const stampStyle = { font: this.regular, size: 9, color: WHITE };
    const stampWidth = this.textWidth(stamp, stampStyle);
    page.drawText(this.printable(stamp), { x: PAGE.width - MARGIN - stampWidth, y: bandBottom + 24, ...stampStyle });
    // The band has room for one line of each: a long name is set smaller, never cut.
    const room = PAGE.width - MARGIN - stampWidth - 16 - left;
    page.drawText(this.printable(clinic.name), { x: left, y: bandBottom + 34, ...this.fitSize(clinic.name, room, { font: this.bold, size: 14, color: WHITE }) });
    page.drawText(this.printable(title), { x: left, y: bandBottom + 16, ...this.fitSize(title, room, { font: this.regular, size: 10, color: BAND_SOFT }) });
  }

  /** `text` slanted at 30°, centred on the page, as large as fits up to 72 points. */
  private drawStamp(page: PDFPage, text: string): void {
    const angle = (30 * Math.PI) / 180;
    const shown = this.printable(text);
    const style = this.fitSize(shown, CONTENT_WIDTH / Math.cos(angle) - 40, { font: this.bold, size: 72, color: STAMP });
    const width = this.textWidth(shown, style);
    const height = style.size * 0.7;
    // The baseline starts so that the middle of the text falls on the middle of the page.
    const x = PAGE.width / 2 - (width / 2) * Math.cos(angle) + (height / 2) * Math.sin(angle);
    const y = PAGE.height / 2 - (width / 2) * Math.sin(angle) - (height / 2) * Math.cos(angle);
    page.drawText(shown, { x, y, ...style, rotate: degrees(30), opacity: 0.3 });
  }

  private drawRow(cells: string[][], columns: TableColumn[], widths: number[], style: Style, top: number): void {
    const saved = this.y;
    let x = MARGIN;
    cells.forEach((lines, index) => {
      this.y = top;
      if (columns[index]!.align === 'right') this.lines(lines, x + widths[index]! - CELL_PADDING.x, style, 'right');
      else this.lines(lines, x + CELL_PADDING.x, style);
      x += widths[index]!;
    });
    this.y = saved;
  }

  /** Draws lines already wrapped, from the top of the free space down; `x` is their left or right edge. */
  private lines(lines: string[], x: number, style: Style, align: 'left' | 'right' = 'left'): void {
    for (const line of lines) {
      const baseline = this.y - style.size;
      const left = align === 'right' ? x - this.textWidth(line, style) : x;
      if (line !== '') this.page.drawText(line, { x: left, y: baseline, ...style });
      this.y -= this.lineHeight(style);
    }
  }

  // ---- Measuring ----

  /** Starts a new page unless `height` points fit above the footer. */
  private ensure(height: number): void {
    if (this.y - height < CONTENT_BOTTOM && this.y < CONTENT_TOP) this.newPage();
  }

  /** Height of the content area of a fresh page. */
  private pageRoom(): number {
    return CONTENT_TOP - CONTENT_BOTTOM;
  }

  private lineHeight(style: Style): number {
    return style.size * LEADING;
  }

  private textWidth(text: string, style: Style): number {
    return style.font.widthOfTextAtSize(this.printable(text), style.size);
  }

  private wrap(text: string, width: number, style: Style): string[] {
    return wrapText(this.printable(text), width, (part) => style.font.widthOfTextAtSize(part, style.size));
  }

  /** The style at a size small enough for `text` to fit `width` on one line. */
  private fitSize(text: string, width: number, style: Style): Style {
    const natural = this.textWidth(text, style);
    return natural <= width ? style : { ...style, size: (style.size * width) / natural };
  }

  /** The text as the font can draw it: composed accents, tabs as blanks, unknown characters marked. */
  private printable(text: string): string {
    let shown = '';
    for (const char of text.normalize('NFC').replace(/\r\n?/g, '\n').replace(/\t/g, ' ')) {
      shown += char === '\n' || this.known.has(char.codePointAt(0)!) ? char : MISSING;
    }
    return shown;
  }
}

async function embedLogo(doc: PDFDocument, bytes: Uint8Array | null | undefined): Promise<PDFImage | null> {
  if (!bytes || bytes.length < 4) return null;
  if (bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47) return doc.embedPng(bytes);
  if (bytes[0] === 0xff && bytes[1] === 0xd8) return doc.embedJpg(bytes);
  return null;
}
