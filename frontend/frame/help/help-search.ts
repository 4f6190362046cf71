import type { HelpCapsule } from './help-catalogue';

/** Lower case with accents removed, so that "ecouter" finds "Écouter". */
export function foldForSearch(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

/** The capsules whose title and text hold every word of `query`; an empty query keeps all. */
export function searchHelp<T extends Pick<HelpCapsule, 'title' | 'text'>>(capsules: readonly T[], query: string): T[] {
  const words = foldForSearch(query).split(/\s+/).filter((word) => word !== '');
  if (!words.length) return [...capsules];
  return capsules.filter((capsule) => {
    const haystack = foldForSearch(`${capsule.title} ${capsule.text}`);
    return words.every((word) => haystack.includes(word));
  });
}
