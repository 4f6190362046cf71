/**
 * Reads back the text a PDF of ours shows, page by page: each piece of text
 * drawn, decoded through its font's ToUnicode map, the way a viewer's copy
 * and search see it. Enough for documents drawn with pdf-lib, not for PDFs
 * in general.
 */
import { decodePDFRawStream, PDFArray, PDFDict, PDFDocument, PDFName, PDFRawStream, PDFRef, PDFStream } from 'pdf-lib';

export interface PdfText {
  document: PDFDocument;
  /** The pieces of text of each page, in the order they were drawn. */
  pages: string[][];
  /** What each glyph drawn stands for, piece by piece, as the pages list them. */
  glyphs: string[][][];
}

export async function pdfText(bytes: Uint8Array): Promise<PdfText> {
  const document = await PDFDocument.load(bytes);
  const { context } = document;
  const lookup = <T>(value: unknown, type: Function & { prototype: T }): T => {
    const resolved = value instanceof PDFRef ? context.lookup(value) : value;
    if (!(resolved instanceof type)) throw new Error(`expected a ${type.name}`);
    return resolved as T;
  };
  const operators = pageOperators(document);
  const glyphTexts = document.getPages().map((page, index) => {
    const fonts = new Map<string, Map<string, string>>();
    const fontDict = lookup(page.node.Resources()!.get(PDFName.of('Font')), PDFDict);
    for (const [name, ref] of fontDict.entries()) {
      const font = lookup(ref, PDFDict);
      fonts.set(name.decodeText(), toUnicodeMap(streamText(lookup(font.get(PDFName.of('ToUnicode')), PDFStream))));
    }

    const pieces: string[][] = [];
    let glyphs: Map<string, string> | undefined;
    for (const [, font, hex] of operators[index]!.matchAll(/\/(\S+)\s+[\d.]+\s+Tf|<([0-9A-Fa-f]*)>\s*Tj/g)) {
      if (font !== undefined) glyphs = fonts.get(font);
      else pieces.push(hex!.match(/.{4}/g)?.map((id) => glyphs?.get(id.toUpperCase()) ?? '\u0000') ?? []);
    }
    return pieces;
  });
  return { document, pages: glyphTexts.map((pieces) => pieces.map((piece) => piece.join(''))), glyphs: glyphTexts };
}

/** The drawing operators of each page, as the content streams hold them once decoded. */
export async function pdfOperators(bytes: Uint8Array): Promise<string[]> {
  return pageOperators(await PDFDocument.load(bytes));
}

function pageOperators(document: PDFDocument): string[] {
  const { context } = document;
  return document.getPages().map((page) => {
    const contents = page.node.Contents();
    const streams = contents instanceof PDFArray ? contents.asArray() : [contents];
    return streams
      .map((item) => {
        const stream = item instanceof PDFRef ? context.lookup(item) : item;
        if (!(stream instanceof PDFStream)) throw new Error('expected a PDFStream');
        return streamText(stream);
      })
      .join('\n');
  });
}

function streamText(stream: PDFStream): string {
  return Buffer.from(stream instanceof PDFRawStream ? decodePDFRawStream(stream).decode() : stream.getContents()).toString('latin1');
}

/** Glyph id (four hex digits) to the text it stands for, from a ToUnicode CMap of single entries. */
function toUnicodeMap(cmap: string): Map<string, string> {
  const map = new Map<string, string>();
  const entries = [...cmap.matchAll(/beginbfchar([\s\S]*?)endbfchar/g)].map(([, block]) => block).join('\n');
  for (const [, id, units] of entries.matchAll(/<([0-9A-Fa-f]{4})>\s*<([0-9A-Fa-f]+)>/g)) {
    const codes = units!.match(/.{4}/g)!.map((unit) => parseInt(unit, 16));
    map.set(id!.toUpperCase(), String.fromCharCode(...codes));
  }
  return map;
}
