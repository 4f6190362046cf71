/**
 * A language's texts: sections of texts and groups of texts, addressed by
 * dotted keys such as `common.actions.save`.
 */
export interface Dictionary {
  readonly [name: string]: string | Dictionary;
}
