import { environment } from '../../core/environment';
import { labelMap } from '../../core/labels/label-map';

export const SEARCH_URL = `${environment.apiBaseUrl}/search/`;

/** Quiet time after the last keystroke before the text is sent. */
export const SEARCH_DEBOUNCE_MS = 300;

/** Shorter texts open no panel (untrimmed) and send no request (trimmed). */
export const SEARCH_MIN_LENGTH = 2;

/** The groups of an answer, in the order the panel shows them. */
export const SEARCH_GROUPS = ['patients', 'doctors', 'appointments'] as const;
export type SearchGroup = (typeof SEARCH_GROUPS)[number];

export const SEARCH_GROUP_LABELS = labelMap('labels.searchGroup', SEARCH_GROUPS);

/** One record found: the page the server names for it opens it. */
export interface SearchHit {
  /** Unique within its group only. */
  id: number | string;
  title: string;
  subtitle: string;
  /** An in-app path, such as "/patients". */
  route: string;
  /** The query parameters of that path, possibly none. */
  query_params: Record<string, string | number | boolean>;
}

export type SearchResults = Record<SearchGroup, SearchHit[]>;

/** Nothing found; also the value before an answer, while one loads and after a failure. */
export function emptySearchResults(): SearchResults {
  return { patients: [], doctors: [], appointments: [] };
}

/** The groups that hold a hit, in display order. */
export function groupsWithHits(results: SearchResults): { group: SearchGroup; hits: SearchHit[] }[] {
  return SEARCH_GROUPS.map((group) => ({ group, hits: results[group] ?? [] })).filter(({ hits }) => hits.length > 0);
}
