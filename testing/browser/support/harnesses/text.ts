/** Matching what the page shows: a whole text, blanks folded. */

/** A pattern matching exactly `text` (blanks around it aside), and a required field's star after it when `starred`. */
export function exactly(text: string, starred = false): RegExp {
  const escaped = text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(`^\\s*${escaped}\\s*${starred ? '\\*?\\s*' : ''}$`);
}

/** A text with its blanks of every kind as plain spaces. */
export function plain(text: string | null | undefined): string {
  return (text ?? '').replace(/\s+/g, ' ').trim();
}
