/**
 * The patient dialog against the stand-in: one dialog creates then edits
 * (one POST, then PUT), the photo's consent, the portal e-mail conflict, the
 * server's refusal of a national ID shown under its field, a patient that
 * cannot be read.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Locator, Page } from 'playwright-core';

import { type Client, closing } from '../support/client';
import { choose, notice, pause, shownText, shownValue } from '../support/page';
import { type Lang, api } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { isPatientCall, listSettled, openPatients, patientCalls, rowNames } from './patients-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

// A real image, 1 x 1 pixel: the stand-in checks the bytes, and the list must be able to show it.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

const TEXT = {
  new: { fr: 'Nouveau patient', en: 'New patient' },
  edit: { fr: 'Modifier le patient', en: 'Edit patient' },
  saved: { fr: 'Patient enregistré avec succès.', en: 'Patient saved.' },
  consent: {
    fr: 'Cochez le consentement du patient pour enregistrer sa photo.',
    en: "Tick the patient's consent to save their photo.",
  },
  duplicate: {
    fr: "Un patient avec ce numéro de pièce d'identité existe déjà.",
    en: 'A patient with this national ID number already exists.',
  },
  female: { fr: 'Femme', en: 'Female' },
  unreadable: {
    fr: 'Impossible de charger cet enregistrement. Serveur injoignable : vérifiez votre connexion internet puis réessayez.',
    en: 'Unable to load this record. Server unreachable: check your internet connection and try again.',
  },
  firstName: { fr: 'Prénom', en: 'First name' },
  // Typed in the order of the language.
  birth: { fr: '25/04/1990', en: '04/25/1990' },
};

function dialog(page: Page): Locator {
  return page.locator('app-patient-form');
}

function field(page: Page, label: string): Locator {
  return dialog(page).locator('mat-form-field', { hasText: label });
}

async function fillNewPatient(page: Page, lang: Lang, values: { first: string; last: string; email?: string; nationalId?: string }) {
  const form = dialog(page);
  await form.locator('input').nth(1).waitFor();
  const inputs = {
    first: { fr: 'Prénom', en: 'First name' }[lang],
    last: { fr: 'Nom', en: 'Last name' }[lang],
    birth: { fr: 'Date de naissance', en: 'Date of birth' }[lang],
    phone: { fr: 'Téléphone', en: 'Phone' }[lang],
    email: { fr: 'E-mail (facultatif)', en: 'Email (optional)' }[lang],
    nationalId: { fr: "N° de pièce d'identité (facultatif)", en: 'National ID number (optional)' }[lang],
  };
  await field(page, inputs.first).locator('input').fill(values.first);
  await form.locator('mat-form-field').filter({ has: page.locator('mat-label', { hasText: new RegExp(`^${inputs.last}`) }) }).locator('input').fill(values.last);
  await field(page, inputs.birth).locator('input').fill(TEXT.birth[lang]);
  await choose(page, 'app-patient-form mat-select >> nth=0', TEXT.female[lang]);
  await field(page, inputs.phone).locator('input').fill('+221 77 123 45 67');
  if (values.email !== undefined) await field(page, inputs.email).locator('input').fill(values.email);
  if (values.nationalId !== undefined) await field(page, inputs.nationalId).locator('input').fill(values.nationalId);
}

function save(page: Page): Promise<void> {
  return dialog(page).locator(SUBMIT_BUTTON).click();
}

/** The bodies the page sent to create or update a patient, in order. */
function patientWrites(client: Client): { call: string; body: Record<string, unknown> }[] {
  return client.requests
    .filter((request) => isPatientCall(request) && ['POST', 'PUT'].includes(request.method()) && !request.url().includes('/photo/'))
    .map((request) => ({ call: `${request.method()} ${new URL(request.url()).pathname.replace('/api/v1', '')}`, body: request.postDataJSON() }));
}

describe('one dialog creates, then edits', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a conflict keeps it open as the edit dialog; the next save updates the same patient (${lang})`, async () => {
      await closing(openPatients(browser, 'secretary', '/patients', { lang }), async (client) => {
        const page = client.page;
        await page.click('button.new');
        assert.equal(await shownText(dialog(page).locator('h2')), TEXT.new[lang]);
        await fillNewPatient(page, lang, { first: 'Adja', last: 'Aw', email: 'nurse@demo.korvel.test' });
        await save(page);
        assert.equal(await notice(page), TEXT.saved[lang]);
        await dialog(page).locator('.conflict').waitFor();
        assert.equal(await shownText(dialog(page).locator('h2')), TEXT.edit[lang]);

        await field(page, { fr: 'E-mail (facultatif)', en: 'Email (optional)' }[lang]).locator('input').fill('adja.aw@exemple.sn');
        assert.equal(await dialog(page).locator('.conflict').count(), 0);
        await save(page);
        await dialog(page).waitFor({ state: 'detached' });
        await listSettled(page);

        const writes = patientWrites(client);
        const created = await api<{ results: { id: number; patient_number: string }[] }>('admin', 'GET', '/patients/?search=adja%20aw');
        assert.equal(created.results.length, 1, 'one patient, saved twice');
        const id = created.results[0]!.id;
        assert.deepEqual(writes.map((write) => write.call), ['POST /patients/', `PUT /patients/${id}/`]);
        const body = {
          first_name: 'Adja', last_name: 'Aw', phone: '+221 77 123 45 67', email: 'adja.aw@exemple.sn',
          date_of_birth: '1990-04-25', gender: 'female', blood_type: 'unknown', national_id: '',
        };
        assert.deepEqual(writes[1]!.body, body, 'the eight keys, the date as the typed day');
        assert.deepEqual(writes[0]!.body, { ...body, email: 'nurse@demo.korvel.test' });
        // Closing after a save reloads the list, where the new patient sorts first.
        assert.equal((await rowNames(page))[0], 'Adja Aw');
      });
    });
  }

  it('closing a new patient dialog after its first save still reloads the list', async () => {
    await closing(openPatients(browser, 'admin', '/patients', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click('button.new');
      await fillNewPatient(page, 'en', { first: 'Binta', last: 'Aidara', email: 'admin@demo.korvel.test' });
      await save(page);
      await dialog(page).locator('.conflict').waitFor();
      await page.keyboard.press('Escape');
      await dialog(page).waitFor({ state: 'detached' });
      await listSettled(page);
      assert.equal((await rowNames(page))[0], 'Binta Aidara');
    });
  });
});

describe('the photo', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`is refused without the consent tick, and sent with it after the patient (${lang})`, async () => {
      await closing(openPatients(browser, 'secretary', '/patients', { lang }), async (client) => {
        const page = client.page;
        await page.click('button.new');
        await fillNewPatient(page, lang, { first: 'Penda', last: 'Aw' });
        await dialog(page).locator('app-photo-picker input[type=file]').setInputFiles({ name: 'penda.png', mimeType: 'image/png', buffer: PNG });
        await save(page);
        assert.equal((await dialog(page).locator('app-form-alert p').textContent())?.trim(), TEXT.consent[lang]);
        await pause(200);
        assert.deepEqual(patientWrites(client), [], 'nothing sent');

        await dialog(page).locator('app-photo-picker mat-checkbox input').check();
        await save(page);
        await dialog(page).waitFor({ state: 'detached' });
        const calls = patientCalls(client).filter((call) => !call.startsWith('GET'));
        assert.deepEqual(calls, ['POST /patients/', 'POST /patients/39/photo/']);
        await page.locator('tbody tr:first-child td.name', { hasText: 'Penda Aw' }).waitFor();
        const photo = await page.locator('tbody tr:first-child app-avatar img').getAttribute('src');
        assert.match(photo ?? '', /\/media\/patients\/39\/photo-/);
      });
    });
  }

  it('refused by the server leaves the dialog open on its message, editing the patient already saved', async () => {
    await closing(openPatients(browser, 'secretary', '/patients', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click('button.new');
      await fillNewPatient(page, 'en', { first: 'Awa', last: 'Aw' });
      // Declared PNG, not a PNG: the client lets it through, the server does not.
      await dialog(page).locator('app-photo-picker input[type=file]').setInputFiles({ name: 'x.png', mimeType: 'image/png', buffer: Buffer.from('not an image') });
      await dialog(page).locator('app-photo-picker mat-checkbox input').check();
      await save(page);
      await dialog(page).locator('app-form-alert p').waitFor();
      assert.equal((await dialog(page).locator('app-form-alert p').textContent())?.trim(), 'Upload a PNG or JPEG image.');
      assert.equal(await shownText(dialog(page).locator('h2')), 'Edit patient');

      await dialog(page).locator('app-photo-picker button.remove').click();
      await save(page);
      await dialog(page).waitFor({ state: 'detached' });
      assert.deepEqual(patientWrites(client).map((write) => write.call), ['POST /patients/', 'PUT /patients/39/']);
    });
  });
});

describe('the portal e-mail conflict', () => {
  it('shows while the field holds the conflicting address, whatever its case and blanks', async () => {
    await closing(openPatients(browser, 'admin', '/patients?search=fall', { lang: 'fr' }), async (client) => {
      const page = client.page;
      await page.click('button.edit');
      const warning = dialog(page).locator('.conflict');
      await warning.waitFor();
      assert.match((await warning.textContent()) ?? '', /déjà celle d'un compte Korvel/);
      const email = field(page, 'E-mail (facultatif)').locator('input');
      await email.fill('ibrahima.fall@exemple.sn');
      assert.equal(await warning.count(), 0);
      await email.fill(' Pharmacist@demo.korvel.test ');
      assert.equal(await warning.count(), 1);

      // Closing without saving changes nothing on the server.
      await dialog(page).locator('button.cancel').click();
      await dialog(page).waitFor({ state: 'detached' });
      assert.deepEqual(patientWrites(client), []);
    });
  });
});

describe('a national ID already held', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`shows the server's reason under the national ID, and goes when the value changes (${lang})`, async () => {
      await closing(openPatients(browser, 'secretary', '/patients', { lang }), async (client) => {
        const page = client.page;
        await page.click('button.new');
        await fillNewPatient(page, lang, { first: 'Fatou', last: 'Aw', nationalId: '2 751 1988 01234' });
        await save(page);
        const nationalId = field(page, { fr: "N° de pièce d'identité (facultatif)", en: 'National ID number (optional)' }[lang]);
        await nationalId.locator('mat-error').waitFor();
        assert.equal((await nationalId.locator('mat-error').textContent())?.trim(), TEXT.duplicate[lang]);
        assert.equal(await dialog(page).locator('app-form-alert p').count(), 0);
        assert.equal(await shownText(dialog(page).locator('h2')), TEXT.new[lang], 'nothing was created');

        await nationalId.locator('input').fill('2 751 1990 09999');
        assert.equal(await nationalId.locator('mat-error').count(), 0);
        await save(page);
        await dialog(page).waitFor({ state: 'detached' });
      });
    });
  }
});

describe('a patient that cannot be read', () => {
  for (const lang of ['fr', 'en'] as const) {
    it(`shows why, with a retry and neither form nor Save; the retry opens the patient (${lang})`, async () => {
      await closing(openPatients(browser, 'secretary', '/patients?search=awa%20diop', { lang }), async (client) => {
        const page = client.page;
        let reachable = false;
        await page.route(/\/api\/v1\/patients\/\d+\/$/, (route) =>
          reachable || route.request().method() !== 'GET' ? route.fallback() : route.abort('connectionrefused'),
        );
        await page.click('button.edit');
        const failure = dialog(page).locator('app-load-failure [role="alert"] p');
        await failure.waitFor();
        assert.equal((await failure.textContent())?.trim(), TEXT.unreadable[lang]);
        assert.equal(await dialog(page).locator(SUBMIT_BUTTON).count(), 0);
        assert.equal(await dialog(page).locator('input').count(), 0);

        reachable = true;
        await dialog(page).locator('app-load-failure button.retry').click();
        const firstName = field(page, TEXT.firstName[lang]).locator('input');
        await firstName.waitFor();
        assert.equal(await shownValue(firstName), 'Awa');
        assert.equal(await dialog(page).locator(SUBMIT_BUTTON).count(), 1);
        assert.deepEqual(patientWrites(client), []);
      });
    });
  }
});

describe('the rules', () => {
  it('end the birth date picker at today, also when editing', async () => {
    await closing(openPatients(browser, 'secretary', '/patients?search=awa%20diop'), async (client) => {
      const page = client.page;
      const today = await page.evaluate(() => {
        const now = new Date();
        return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
      });
      for (const button of ['button.new', 'button.edit']) {
        await page.click(button);
        const birth = dialog(page).locator('input[aria-haspopup]');
        await birth.waitFor();
        await page.waitForFunction((expected) => document.querySelector('app-patient-form input[aria-haspopup]')?.getAttribute('max') === expected, today);
        await dialog(page).locator('button.cancel').click();
        await dialog(page).waitFor({ state: 'detached' });
      }
    });
  });

  it('send nothing while a required field is empty, each message under its field', async () => {
    await closing(openPatients(browser, 'secretary', '/patients', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click('button.new');
      await save(page);
      await dialog(page).locator('mat-error').first().waitFor();
      const errors = await dialog(page).locator('mat-error').allTextContents();
      assert.deepEqual(errors.map((text) => text.trim()).filter(Boolean), [
        'First name is required',
        'Last name is required',
        'Date of birth is required',
        'Gender is required',
        'Phone is required',
      ]);
      await pause(200);
      assert.deepEqual(patientWrites(client), []);
    });
  });
});
