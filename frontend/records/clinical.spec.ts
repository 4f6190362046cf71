import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { en } from '../i18n/en';
import { fr } from '../i18n/fr';
import { consultationOptionLabel, isSelfDoctor, ownDoctorId, userDisplayName } from './clinical';

// Tests run in Node, which reads TZ again whenever it changes.
declare const process: { env: Record<string, string | undefined> };

describe('who writes in his or her own name', () => {
  it.each([
    { roles: ['doctor'], doctorId: 4, self: true },
    { roles: ['doctor'], doctorId: null, self: false },
    { roles: ['doctor', 'clinic_admin'], doctorId: 4, self: false },
    { roles: ['clinic_admin'], doctorId: 4, self: false },
    { roles: ['doctor', 'secretary'], doctorId: 4, self: true },
    { roles: [], doctorId: 4, self: false },
  ])('$roles with doctor profile $doctorId: $self', ({ roles, doctorId, self }) => {
    expect(isSelfDoctor(roles, doctorId)).toBe(self);
  });

  it('reads the doctor profile off the user, none without one', () => {
    expect(ownDoctorId({ doctor_id: 4 })).toBe(4);
    expect(ownDoctorId({ doctor_id: null })).toBeNull();
    expect(ownDoctorId(null)).toBeNull();
  });

  it.each([
    { user: { first_name: ' Aminata', last_name: 'Fall ', username: 'afall' }, name: 'Aminata Fall' },
    { user: { first_name: '', last_name: 'Fall', username: 'afall' }, name: 'Fall' },
    { user: { first_name: ' ', last_name: '', username: 'afall' }, name: 'afall' },
  ])('the signed-in user is shown as "$name"', ({ user, name }) => {
    expect(userDisplayName(user)).toBe(name);
  });
});

describe('a consultation offered in a select', () => {
  let transloco: TranslocoService;
  const machineZone = process.env['TZ'];

  beforeEach(() => {
    process.env['TZ'] = 'Europe/Paris';
    TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })] });
    transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
  });
  afterEach(() => {
    process.env['TZ'] = machineZone;
  });

  const LONG = 'Douleur thoracique depuis deux jours, essoufflement à l’effort';

  it.each([
    { lang: 'fr', complaint: 'Fièvre', label: '14/01/2025 09:05:30 — Fièvre' },
    { lang: 'en', complaint: 'Fever', label: '1/14/2025, 9:05:30 AM — Fever' },
    // Cut at 40 characters, no ellipsis.
    { lang: 'fr', complaint: LONG, label: `14/01/2025 09:05:30 — ${LONG.slice(0, 40)}` },
    { lang: 'fr', complaint: '', label: '14/01/2025 09:05:30 — Sans motif renseigné' },
    { lang: 'en', complaint: '', label: '1/14/2025, 9:05:30 AM — No chief complaint recorded' },
  ])('$lang, complaint "$complaint": "$label"', ({ lang, complaint, label }) => {
    transloco.setActiveLang(lang);
    const text = consultationOptionLabel({ date: '2025-01-14T08:05:30Z', chief_complaint: complaint }, lang);
    // Node writes a narrow no-break space before AM/PM.
    expect(text.replace(/\u202f/g, ' ')).toBe(label);
  });

  it('keeps exactly the first 40 characters of a long complaint', () => {
    const text = consultationOptionLabel({ date: '2025-01-14T08:05:30Z', chief_complaint: LONG }, 'fr');
    expect(text.split(' — ')[1]).toHaveLength(40);
  });
});
