/** One call as `record.ts` writes it, a line of a recording. */
export interface RecordedCall {
  seq: number;
  method: string;
  /** Path and query as received. */
  url: string;
  headers: Record<string, string>;
  /** The body in base64 (multipart bodies included), or null. */
  body: string | null;
  status: number;
  contentType: string | null;
  /** A JSON answer's text, kept to map the tokens it hands out. */
  answer: string | null;
}

/** The request headers that may change an answer; the others are the browser's own. */
export const RECORDED_HEADERS = ['authorization', 'accept-language', 'content-type'];
