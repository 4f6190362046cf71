// The host writes into its documents folder only files ending in ".pdf", and
// only plain names keep every file system and viewer happy.
const UNSAFE_RUN = /[^A-Za-z0-9_.-]+/g;
const PDF_ENDING = /\.pdf$/i;

/**
 * The name under which a PDF is written into the documents folder: each run of
 * characters other than ASCII letters, digits, "_", "." and "-" becomes one
 * "_", and the name ends in ".pdf" (a final ".PDF" in any case is lowered,
 * anything else gets ".pdf" appended).
 */
export function pdfFileName(name: string): string {
  const safe = name.replace(UNSAFE_RUN, '_');
  return PDF_ENDING.test(safe) ? safe.replace(PDF_ENDING, '.pdf') : `${safe}.pdf`;
}
