import { translate } from '@jsverse/transloco';

/** One read-only text per enumeration value, in the order selects and legends list them. */
export type LabelTable<K extends string> = { readonly [P in K]: string };

/**
 * `labelMap('labels.gender', ['male', 'female', 'other'])`. Each property
 * is a getter, so a table built at start-up, before the dictionary is
 * loaded, still reads the right text when a template shows it.
 */
export function labelMap<const K extends string>(prefix: string, keys: readonly K[]): LabelTable<K> {
  const table = {} as Record<K, string>;
  for (const key of keys) {
    Object.defineProperty(table, key, { enumerable: true, get: () => translate(`${prefix}.${key}`) });
  }
  return Object.freeze(table);
}
