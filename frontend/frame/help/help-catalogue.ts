import { environment } from '../../core/environment';
import type { HelpText, HelpTexts } from '../../i18n/help-text';

/** The staff roles, as the server names them. */
type Role = 'clinic_admin' | 'secretary' | 'doctor' | 'accountant' | 'nurse' | 'lab_technician' | 'pharmacist';

export interface HelpCatalogueEntry {
  /** Also the key of its texts and the file name of its recordings. */
  readonly id: string;
  /** Route paths with a leading "/", or the single value "*" for every screen. */
  readonly screens: readonly string[];
  readonly roles: 'all' | readonly Role[];
}

/** A catalogue entry with its text in the interface language. */
export interface HelpCapsule extends HelpText {
  readonly id: string;
}

const A: Role = 'clinic_admin';
const S: Role = 'secretary';
const D: Role = 'doctor';
const C: Role = 'accountant';
const N: Role = 'nurse';
const L: Role = 'lab_technician';
const P: Role = 'pharmacist';

/** Every capsule, in display order. */
export const HELP_CATALOGUE: readonly HelpCatalogueEntry[] = [
  { id: 'demarrer', screens: ['*'], roles: 'all' },
  { id: 'premiers-pas-admin', screens: ['/dashboard', '/settings'], roles: [A] },
  { id: 'connexion', screens: ['*'], roles: 'all' },
  { id: 'tableau-de-bord', screens: ['/dashboard'], roles: [A, S, D, C] },
  { id: 'notifications', screens: ['/notifications'], roles: 'all' },
  { id: 'patient-ajouter', screens: ['/patients'], roles: [A, S] },
  { id: 'patient-retrouver', screens: ['/patients'], roles: [A, S] },
  { id: 'patient-vue-medecin', screens: ['/patients', '/medical-records'], roles: [D] },
  { id: 'acces-urgence', screens: ['/patients'], roles: [D] },
  { id: 'releve-compte', screens: ['/patients'], roles: [A, S, C] },
  { id: 'activation-patient', screens: ['/patients'], roles: [A, S] },
  { id: 'medecins', screens: ['/doctors'], roles: [A] },
  { id: 'personnel', screens: ['/staff'], roles: [A] },
  { id: 'departements', screens: ['/departments'], roles: [A] },
  { id: 'rdv-prendre', screens: ['/appointments'], roles: [A, S, D] },
  { id: 'rdv-departement', screens: ['/appointments'], roles: [A, S, D] },
  { id: 'rdv-suivre', screens: ['/appointments'], roles: [A, S, D] },
  { id: 'rdv-arrivee', screens: ['/appointments'], roles: [A, S, D] },
  { id: 'visiteurs', screens: ['/visitors'], roles: [A, S] },
  { id: 'consultation', screens: ['/consultations'], roles: [D] },
  { id: 'dossier-medical', screens: ['/medical-records'], roles: [D] },
  { id: 'ordonnance', screens: ['/prescriptions'], roles: [D] },
  { id: 'historique-partage', screens: ['/consultations', '/prescriptions', '/medical-records'], roles: [D] },
  { id: 'labo-demander', screens: ['/laboratory'], roles: [D] },
  { id: 'labo-traiter', screens: ['/laboratory'], roles: [L] },
  { id: 'labo-valider', screens: ['/laboratory'], roles: [D] },
  { id: 'labo-corriger', screens: ['/laboratory'], roles: [D, L] },
  { id: 'labo-catalogue', screens: ['/lab-tests'], roles: [A] },
  { id: 'hospit-lits', screens: ['/hospitalization'], roles: [A, S, D, N] },
  { id: 'hospit-admettre', screens: ['/hospitalization'], roles: [D] },
  { id: 'hospit-sejour', screens: ['/hospitalization/stays'], roles: [D, N] },
  { id: 'hospit-sortie', screens: ['/hospitalization/stays'], roles: [D, S, C] },
  { id: 'chambres-tarifs', screens: ['/wards'], roles: [A] },
  { id: 'pharma-medicament', screens: ['/pharmacy'], roles: [A, P] },
  { id: 'pharma-lot', screens: ['/pharmacy'], roles: [A, P] },
  { id: 'pharma-sortie', screens: ['/pharmacy', '/billing'], roles: [A, P] },
  { id: 'pharma-scanner', screens: ['/pharmacy'], roles: [A, P] },
  { id: 'pharma-stock', screens: ['/pharmacy'], roles: [A, P] },
  { id: 'pharma-detail', screens: ['/pharmacy'], roles: [A, P] },
  { id: 'facture-creer', screens: ['/billing'], roles: [A, S, C] },
  { id: 'facture-cycle', screens: ['/billing'], roles: [A, S, C] },
  { id: 'paiement', screens: ['/billing', '/payments'], roles: [A, C] },
  { id: 'remboursement', screens: ['/payments'], roles: [A] },
  { id: 'rapport', screens: ['/reports'], roles: [A] },
  { id: 'journal', screens: ['/audit-log'], roles: [A] },
  { id: 'reglages', screens: ['/settings'], roles: [A] },
];

function allowed(entry: HelpCatalogueEntry, roles: readonly string[]): boolean {
  return entry.roles === 'all' || entry.roles.some((role) => roles.includes(role));
}

/** The capsules of the screen at `url` for `roles`: the screen's own first, then those of every screen. */
export function helpCapsulesForScreen(url: string, roles: readonly string[]): HelpCatalogueEntry[] {
  const path = url.split(/[?#]/, 1)[0];
  const open = HELP_CATALOGUE.filter((entry) => allowed(entry, roles));
  const own = open.filter((entry) => entry.screens.some((screen) => path === screen || path.startsWith(`${screen}/`)));
  return [...own, ...open.filter((entry) => entry.screens.includes('*'))];
}

/** Every capsule open to `roles`, in catalogue order. */
export function helpCapsulesForRoles(roles: readonly string[]): HelpCatalogueEntry[] {
  return HELP_CATALOGUE.filter((entry) => allowed(entry, roles));
}

/** The entries that have a text in `texts`, each merged with it. */
export function withTexts(entries: readonly HelpCatalogueEntry[], texts: HelpTexts): HelpCapsule[] {
  return entries.flatMap((entry) => {
    const text = texts[entry.id];
    return text ? [{ ...text, id: entry.id }] : [];
  });
}

/** One language's texts, in a chunk of their own: "en" gives English, anything else French. */
export function loadHelpTexts(language: string): Promise<HelpTexts> {
  return language === 'en'
    ? import('../../i18n/help-texts.en').then((m) => m.HELP_TEXTS)
    : import('../../i18n/help-texts.fr').then((m) => m.HELP_TEXTS);
}

/** The recording's address on the help audio server, or null for a capsule without one. */
export function helpAudioUrl(language: string, id: string, audioVersion: string | undefined): string | null {
  if (!audioVersion) return null;
  return `${environment.helpAudioBaseUrl}/${language}/${id}.mp3?v=${audioVersion}`;
}
