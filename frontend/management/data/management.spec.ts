import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { percentToRate, rateToPercent } from '../../core/money/vat-rate';
import { en } from '../../i18n/en';
import { fr } from '../../i18n/fr';
import { AUDIT_ACTIONS, AUDIT_ACTION_LABELS, AUDIT_MODELS, actionLabel, modelLabel } from './audit';
import { Clinic, ClinicSettings, clinicSettings, isValidVatPercent, settingsParts, settingsProblem } from '../../records/clinic';
import { departmentActions } from '../../records/department';
import { doctorCandidates, initialCandidate } from '../../records/doctor';
import { avatarKind, cashWarning, memberRoleLabels, sameRoleSet, staffRolesOf, tickRole } from './staff';

let transloco: TranslocoService;

beforeEach(() => {
  TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })] });
  transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setTranslation(en, 'en');
  transloco.setActiveLang('fr');
});

describe('department row actions', () => {
  it.each([
    { status: 'active', canEdit: true, toggle: 'deactivate', archiving: 'archive' },
    { status: 'inactive', canEdit: true, toggle: 'activate', archiving: 'archive' },
    { status: 'archived', canEdit: false, toggle: null, archiving: 'restore' },
  ])('an $status department', ({ status, ...expected }) => {
    expect(departmentActions(status)).toEqual(expected);
  });
});

describe('staff roles', () => {
  it.each([
    { label: 'the listed roles, doctor and patient left out, in the member order', member: { roles: ['nurse', 'doctor', 'secretary', 'patient'] }, roles: ['nurse', 'secretary'] },
    { label: 'the single role when no list is given', member: { role: 'accountant' }, roles: ['accountant'] },
    { label: 'nothing for a doctor only', member: { roles: ['doctor'] }, roles: [] },
    { label: 'an empty list wins over the single role', member: { roles: [], role: 'nurse' }, roles: [] },
  ])('editable roles: $label', ({ member, roles }) => {
    expect(staffRolesOf(member)).toEqual(roles);
  });

  it.each([
    { lang: 'fr', member: { roles: [], role: 'accountant' }, labels: ['Comptable'] },
    { lang: 'en', member: { roles: [], role: 'accountant' }, labels: ['Accountant'] },
    { lang: 'fr', member: { roles: ['doctor', 'nurse'] }, labels: ['Médecin', 'Infirmier'] },
    { lang: 'en', member: { roles: ['secretary', 'doctor'] }, labels: ['Receptionist', 'Doctor'] },
  ])('labels in $lang of $member', ({ lang, member, labels }) => {
    transloco.setActiveLang(lang);
    expect(memberRoleLabels(member)).toEqual(labels);
  });

  it.each([
    { member: { roles: ['nurse', 'doctor'] }, kind: 'doctor' },
    { member: { role: 'doctor' }, kind: 'doctor' },
    { member: { roles: ['nurse'], role: 'doctor' }, kind: 'doctor' },
    { member: { roles: ['clinic_admin'] }, kind: 'staff' },
  ])('avatar of $member is $kind', ({ member, kind }) => {
    expect(avatarKind(member)).toBe(kind);
  });

  it('ticking keeps the ticking order and never doubles a role', () => {
    let roles = tickRole(['secretary'], 'nurse', true);
    roles = tickRole(roles, 'secretary', true);
    expect(roles).toEqual(['nurse', 'secretary']);
    expect(tickRole(roles, 'nurse', false)).toEqual(['secretary']);
  });

  it.each([
    { a: ['nurse', 'secretary'], b: ['secretary', 'nurse'], same: true },
    { a: ['nurse'], b: ['nurse', 'secretary'], same: false },
    { a: [], b: [], same: true },
    { a: ['nurse', 'nurse'], b: ['nurse', 'accountant'], same: false },
  ])('$a and $b are the same set: $same', ({ a, b, same }) => {
    expect(sameRoleSet(a, b)).toBe(same);
  });

  it.each([
    { roles: ['clinic_admin', 'accountant'], warns: true },
    { roles: ['accountant', 'nurse', 'clinic_admin'], warns: true },
    { roles: ['clinic_admin'], warns: false },
    { roles: ['accountant'], warns: false },
  ])('cash warning for $roles: $warns', ({ roles, warns }) => {
    expect(cashWarning(roles)).toBe(warns);
  });
});

describe('members offered a doctor profile', () => {
  const members = [
    { id: 4, first_name: 'Awa', last_name: 'Ndiaye', roles: ['secretary'] },
    { id: 1, first_name: 'Moussa', last_name: 'Diallo', roles: ['clinic_admin'] },
    { id: 7, first_name: 'Fatou', last_name: 'Sow', roles: ['nurse', 'doctor'] },
    { id: 9, first_name: 'Ibou', last_name: 'Ba', role: 'doctor' },
  ];

  it('leaves out doctors, keeps the server order and marks oneself', () => {
    expect(doctorCandidates(members, 1, 'moi')).toEqual([
      { id: 4, label: 'Awa Ndiaye' },
      { id: 1, label: 'Moussa Diallo (moi)' },
    ]);
  });

  it.each([
    { label: 'oneself when offered', self: 1, chosen: 1 },
    { label: 'none when oneself is already a doctor', self: 7, chosen: null },
    { label: 'none without a signed-in id', self: null, chosen: null },
  ])('starts on $label', ({ self, chosen }) => {
    expect(initialCandidate(doctorCandidates(members, self, 'me'), self)).toBe(chosen);
  });
});

const RECORD: Clinic = {
  id: 1,
  country: 'SN',
  phone: '+221771234567',
  locale: 'fr',
  currency: 'XOF',
  inpatient_billing_mode: 'flat',
  inpatient_nightly_rate: '15000.00',
  vat_enabled: true,
  vat_rate: '0.1800',
  logo_light: null,
  logo_dark: null,
  logo_print: null,
  favicon: null,
};

function names(parts: [string, string | File][]): string[] {
  return parts.map(([name]) => name);
}

describe('the settings body', () => {
  const loaded = (): ClinicSettings => clinicSettings(RECORD, 'en');

  it('reads the record: national phone, rate as a percent', () => {
    expect(loaded()).toEqual({
      country: 'SN',
      phone: '77 123 45 67',
      locale: 'fr',
      currency: 'XOF',
      billingMode: 'flat',
      nightlyRate: '15000.00',
      vatEnabled: true,
      vatPercent: '18',
    });
  });

  it('untouched: no country or phone part, the rest in order, the rate unchanged', () => {
    expect(settingsParts(loaded(), RECORD, 'en')).toEqual([
      ['locale', 'fr'],
      ['currency', 'XOF'],
      ['inpatient_billing_mode', 'flat'],
      ['inpatient_nightly_rate', '15000.00'],
      ['vat_enabled', 'true'],
      ['vat_rate', '0.1800'],
    ]);
  });

  it.each([
    { label: 'a cleared phone is sent empty', change: { phone: '' }, contact: [['country', 'SN'], ['phone', '']] },
    { label: 'a new number is sent in E.164', change: { phone: '76 555 44 33' }, contact: [['country', 'SN'], ['phone', '+221765554433']] },
    { label: 'a country change re-sends the phone for that country', change: { country: 'CI', phone: '07 07 12 34 56' }, contact: [['country', 'CI'], ['phone', '+2250707123456']] },
  ])('contact: $label', ({ change, contact }) => {
    expect(settingsParts({ ...loaded(), ...change }, RECORD, 'en').slice(0, 2)).toEqual(contact);
  });

  it('refuses a phone that no longer fits a changed country, and only then', () => {
    expect(settingsProblem({ ...loaded(), country: 'US' }, RECORD, 'en')).toBe('common.validation.phoneInvalidForCountry');
    expect(settingsProblem(loaded(), { ...RECORD, phone: '+33 not a number' }, 'en')).toBe(null);
  });

  it('VAT off: the flag "false" and no rate; a blank nightly rate is left out', () => {
    const parts = settingsParts({ ...loaded(), vatEnabled: false, vatPercent: 'abc', nightlyRate: '  ', billingMode: 'per_room_type' }, RECORD, 'en');
    expect(parts).toContainEqual(['vat_enabled', 'false']);
    expect(names(parts)).not.toContain('vat_rate');
    expect(names(parts)).not.toContain('inpatient_nightly_rate');
    expect(settingsProblem({ ...loaded(), vatEnabled: false, vatPercent: 'abc' }, RECORD, 'en')).toBe(null);
  });

  it('per-room-type billing still sends a loaded nightly rate, trimmed', () => {
    expect(settingsParts({ ...loaded(), billingMode: 'per_room_type', nightlyRate: ' 9000 ' }, RECORD, 'en')).toContainEqual([
      'inpatient_nightly_rate',
      '9000',
    ]);
  });

  it('logo files follow the fields, in the fields order', () => {
    const print = new File(['p'], 'print.png', { type: 'image/png' });
    const light = new File(['l'], 'light.png', { type: 'image/png' });
    expect(names(settingsParts(loaded(), RECORD, 'en', { logo_print: print, logo_light: light })).slice(-2)).toEqual(['logo_light', 'logo_print']);
  });

  it.each([
    { percent: '18', rate: '0.1800' },
    { percent: '5.5', rate: '0.0550' },
    { percent: '19.25', rate: '0.1925' },
    { percent: '0.01', rate: '0.0001' },
    { percent: '99.99', rate: '0.9999' },
    { percent: '7.3', rate: '0.0730' },
  ])('percent $percent is sent as $rate', ({ percent, rate }) => {
    expect(percentToRate(percent)).toBe(rate);
    expect(settingsParts({ ...loaded(), vatPercent: percent }, RECORD, 'en')).toContainEqual(['vat_rate', rate]);
  });

  it.each([
    { rate: '0.1800', percent: 18 },
    { rate: '0.055', percent: 5.5 },
    { rate: '0.1925', percent: 19.25 },
    { rate: null, percent: 0 },
  ])('rate $rate reads as $percent %', ({ rate, percent }) => {
    expect(rateToPercent(rate)).toBe(percent);
  });

  it.each([
    { text: '0', valid: false },
    { text: '100', valid: false },
    { text: '', valid: false },
    { text: '   ', valid: false },
    { text: 'abc', valid: false },
    { text: '-5', valid: false },
    { text: '0.01', valid: true },
    { text: '99.99', valid: true },
    { text: ' 18 ', valid: true },
  ])('VAT percent "$text" valid: $valid', ({ text, valid }) => {
    expect(isValidVatPercent(text, 'en')).toBe(valid);
    expect(settingsProblem({ ...loaded(), vatPercent: text }, RECORD, 'en')).toBe(valid ? null : 'settings.vatRateInvalid');
  });

  it('in French: shows the rates with a comma, sends them back unchanged, reads what is typed with either separator', () => {
    const shown = clinicSettings({ ...RECORD, vat_rate: '0.0550' }, 'fr');
    expect([shown.nightlyRate, shown.vatPercent]).toEqual(['15000,00', '5,5']);
    expect(settingsParts(shown, RECORD, 'fr')).toEqual(expect.arrayContaining([['inpatient_nightly_rate', '15000.00'], ['vat_rate', '0.0550']]));

    const typed = { ...shown, nightlyRate: '12 500,5', vatPercent: '19.25' };
    expect(settingsProblem(typed, RECORD, 'fr')).toBe(null);
    expect(settingsParts(typed, RECORD, 'fr')).toEqual(expect.arrayContaining([['inpatient_nightly_rate', '12500.5'], ['vat_rate', '0.1925']]));
  });

  it.each([
    { label: 'a nightly rate that is no number, whatever the billing mode', language: 'fr', change: { nightlyRate: '12,5,1', billingMode: 'per_room_type' }, problem: 'settings.nightlyRateInvalid' },
    { label: 'a VAT rate that is no number', language: 'fr', change: { vatPercent: '18,5,1' }, problem: 'settings.vatRateInvalid' },
    { label: 'a comma in English', language: 'en', change: { vatPercent: '18,5' }, problem: 'settings.vatRateInvalid' },
    { label: 'a nightly rate of more digits than a number keeps', language: 'fr', change: { nightlyRate: '123456789012345678901234567890' }, problem: 'common.tooManyDigits' },
    { label: 'a VAT rate of more digits than a number keeps', language: 'en', change: { vatPercent: '18.0000000000000001' }, problem: 'common.tooManyDigits' },
  ] as const)('refuses $label', ({ language, change, problem }) => {
    expect(settingsProblem({ ...clinicSettings(RECORD, language), ...change }, RECORD, language)).toBe(problem);
  });
});

describe('audit labels', () => {
  it.each([
    { lang: 'fr', name: 'Patient', label: 'Patient' },
    { lang: 'fr', name: 'labtest', label: 'Examen (catalogue)' },
    { lang: 'en', name: 'LABORDER', label: 'Lab order' },
    { lang: 'en', name: 'admission', label: 'Hospital stay' },
    { lang: 'fr', name: 'stockmovement', label: 'Mouvement de stock' },
    { lang: 'en', name: 'Widget', label: 'Widget' },
    { lang: 'en', name: '', label: '' },
  ])('$lang: $name reads $label', ({ lang, name, label }) => {
    transloco.setActiveLang(lang);
    expect(modelLabel(name)).toBe(label);
  });

  it('labels every action and model in both languages, and none outside the table', () => {
    for (const lang of ['fr', 'en']) {
      transloco.setActiveLang(lang);
      for (const action of AUDIT_ACTIONS) {
        expect(AUDIT_ACTION_LABELS[action]).not.toMatch(/^labels\./);
      }
      for (const model of AUDIT_MODELS) {
        expect(modelLabel(model)).not.toMatch(/^labels\./);
      }
    }
    expect(actionLabel('teleport')).toBe('');
    expect(actionLabel('constructor')).toBe('');
  });
});
