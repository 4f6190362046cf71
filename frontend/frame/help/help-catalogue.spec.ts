import { describe, expect, it } from 'vitest';

import { environment } from '../../core/environment';
import type { Dictionary } from '../../i18n/dictionary';
import en from '../../i18n/en';
import fr from '../../i18n/fr';
import { type HelpTexts, audioVersion, sha256Hex, spokenText } from '../../i18n/help-text';
import { HELP_TEXTS as EN_TEXTS } from '../../i18n/help-texts.en';
import { HELP_TEXTS as FR_TEXTS } from '../../i18n/help-texts.fr';
import { HELP_CATALOGUE, helpAudioUrl, helpCapsulesForRoles, helpCapsulesForScreen, loadHelpTexts, withTexts } from './help-catalogue';

const ids = (entries: readonly { id: string }[]) => entries.map((entry) => entry.id);

describe('capsules for a screen', () => {
  it.each([
    { roles: ['clinic_admin'], url: '/dashboard', expected: ['premiers-pas-admin', 'tableau-de-bord', 'demarrer', 'connexion'] },
    { roles: ['nurse'], url: '/hospitalization/stays/12', expected: ['hospit-lits', 'hospit-sejour', 'demarrer', 'connexion'] },
    {
      roles: ['secretary'],
      url: '/patients?search=x',
      expected: ['patient-ajouter', 'patient-retrouver', 'releve-compte', 'activation-patient', 'demarrer', 'connexion'],
    },
    { roles: ['doctor'], url: '/laboratoryx', expected: ['demarrer', 'connexion'] },
    { roles: ['lab_technician'], url: '/laboratory/orders/7#results', expected: ['labo-traiter', 'labo-corriger', 'demarrer', 'connexion'] },
    { roles: ['clinic_admin', 'doctor'], url: '/', expected: ['demarrer', 'connexion'] },
    { roles: [], url: '/notifications', expected: ['notifications', 'demarrer', 'connexion'] },
  ])('$roles on $url', ({ roles, url, expected }) => {
    expect(ids(helpCapsulesForScreen(url, roles))).toEqual(expected);
  });

  it('gives a pharmacist every capsule of theirs, in catalogue order', () => {
    expect(ids(helpCapsulesForRoles(['pharmacist']))).toEqual([
      'demarrer',
      'connexion',
      'notifications',
      'pharma-medicament',
      'pharma-lot',
      'pharma-sortie',
      'pharma-scanner',
      'pharma-stock',
      'pharma-detail',
    ]);
  });

  it('keeps only the entries that have a text, merged with it', () => {
    const texts: HelpTexts = { connexion: { title: 'T', text: 'x', audioVersion: 'v' } };
    expect(withTexts(helpCapsulesForRoles(['nurse']), texts)).toEqual([{ id: 'connexion', title: 'T', text: 'x', audioVersion: 'v' }]);
  });
});

describe('recording addresses', () => {
  it('names the language, the id and the version, or none without a version', () => {
    const version = EN_TEXTS['demarrer'].audioVersion;
    expect(helpAudioUrl('en', 'demarrer', version)).toBe(`${environment.helpAudioBaseUrl}/en/demarrer.mp3?v=${version}`);
    expect(helpAudioUrl('fr', 'demarrer', '')).toBeNull();
    expect(helpAudioUrl('fr', 'demarrer', undefined)).toBeNull();
  });

  it('loads English for "en" and French for anything else', async () => {
    expect(await loadHelpTexts('en')).toBe(EN_TEXTS);
    expect(await loadHelpTexts('fr')).toBe(FR_TEXTS);
    expect(await loadHelpTexts('de')).toBe(FR_TEXTS);
  });
});

/** Every staff route path, with a leading "/". */
describe('the catalogue', () => {
  it('holds 46 distinct ids', () => {
    expect(HELP_CATALOGUE).toHaveLength(46);
    expect(new Set(ids(HELP_CATALOGUE)).size).toBe(46);
  });
});

function dictionaryTexts(dictionary: Dictionary, out = new Set<string>()): Set<string> {
  for (const value of Object.values(dictionary)) {
    if (typeof value === 'string') out.add(value);
    else dictionaryTexts(value, out);
  }
  return out;
}

describe.each([
  { language: 'fr', texts: FR_TEXTS, dictionary: fr },
  { language: 'en', texts: EN_TEXTS, dictionary: en },
])('the $language help texts', ({ texts, dictionary }) => {
  it('hold exactly the catalogue ids, in its order', () => {
    expect(Object.keys(texts)).toEqual(ids(HELP_CATALOGUE));
  });

  it('are three to seven non-blank lines under a title', () => {
    const faults = Object.entries(texts).flatMap(([id, { title, text }]) => {
      const lines = text.split('\n');
      const ok = title.trim() !== '' && lines.length >= 3 && lines.length <= 7 && lines.every((line) => line.trim() !== '');
      return ok ? [] : [id];
    });
    expect(faults).toEqual([]);
  });

  it('carry the version of what their recording says', () => {
    const stale = Object.entries(texts).filter(
      ([, entry]) => !/^[0-9a-f]{12}$/.test(entry.audioVersion ?? '') || entry.audioVersion !== audioVersion(spokenText(entry)),
    );
    expect(stale.map(([id]) => id)).toEqual([]);
  });

  it('quote between « » only texts of the interface', () => {
    const known = dictionaryTexts(dictionary);
    const unknown = Object.entries(texts).flatMap(([id, { title, text }]) =>
      [...`${title}\n${text}`.matchAll(/«\s*(.*?)\s*»/g)].map((quote) => quote[1]).filter((label) => !known.has(label)).map((label) => `${id}: ${label}`),
    );
    expect(unknown).toEqual([]);
  });
});

describe('recording versions', () => {
  it.each([
    { input: '', digest: 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855' },
    { input: 'abc', digest: 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad' },
    // 56 bytes: the length no longer fits the first block.
    { input: 'abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq', digest: '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1' },
  ])('hash $input as SHA-256', ({ input, digest }) => {
    expect(sha256Hex(new TextEncoder().encode(input))).toBe(digest);
  });

  it('take the first 12 hex digits of the UTF-8 text spoken, title first', () => {
    expect(audioVersion('abc')).toBe('ba7816bf8f01');
    expect(spokenText({ title: 'Aide', text: 'Un.\nDeux.' })).toBe('Aide.\nUn.\nDeux.');
    expect(audioVersion('é')).not.toBe(audioVersion('e'));
  });
});
