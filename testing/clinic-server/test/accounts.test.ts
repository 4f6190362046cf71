import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { API, bearer, me, PASSWORD, refresh, signIn, standInForTests } from './helpers.ts';

const h = standInForTests();

const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 1)]);
const JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(64, 2)]);

function photoForm(bytes: Buffer, type: string, field = 'photo'): FormData {
  const form = new FormData();
  form.append(field, new Blob([new Uint8Array(bytes)], { type }), 'picture');
  return form;
}

function postPhoto(access: string, form: FormData) {
  return h.app.inject({ method: 'POST', url: `${API}/accounts/me/photo/`, headers: bearer(access), payload: form });
}

describe('messages in the request language', () => {
  const cases = [
    { header: 'fr', lang: 'fr' },
    { header: 'fr-FR,fr;q=0.9,en;q=0.8', lang: 'fr' },
    { header: 'FR', lang: 'fr' },
    { header: 'en', lang: 'en' },
    { header: 'en-GB,fr;q=0.5', lang: 'en' },
    { header: 'de', lang: 'en' },
    { header: undefined, lang: 'en' },
  ];
  const expected = {
    fr: 'Adresse e-mail ou mot de passe incorrect.',
    en: 'Incorrect email address or password.',
  };
  for (const { header, lang } of cases) {
    it(`answers Accept-Language ${header ?? '(none)'} in ${lang}`, async () => {
      const response = await h.app.inject({
        method: 'POST',
        url: `${API}/auth/token/`,
        headers: header === undefined ? {} : { 'accept-language': header },
        payload: { email: 'admin@demo.korvel.test', password: 'wrong-password' },
      });
      assert.equal(response.json().message, expected[lang as 'fr' | 'en']);
    });
  }

  it('localizes validation errors too', async () => {
    const response = await h.app.inject({
      method: 'POST',
      url: `${API}/accounts/password/reset/`,
      headers: { 'accept-language': 'fr' },
      payload: {},
    });
    assert.equal(response.statusCode, 400);
    assert.deepEqual(response.json(), { code: 'required', message: 'Ce champ est obligatoire.', field: 'email' });
  });
});

describe('own account', () => {
  it('changes the language and keeps it', async () => {
    const session = await signIn(h.app, 'doctor');
    const patch = await h.app.inject({
      method: 'PATCH',
      url: `${API}/accounts/me/`,
      headers: bearer(session.access),
      payload: { language: 'en' },
    });
    assert.equal(patch.statusCode, 200);
    assert.equal(patch.json().language, 'en');
    assert.equal((await signIn(h.app, 'doctor')).user.language, 'en');
  });

  for (const language of ['de', '', null, 'EN']) {
    it(`refuses the language ${JSON.stringify(language)} with 400`, async () => {
      const session = await signIn(h.app, 'doctor');
      const patch = await h.app.inject({
        method: 'PATCH',
        url: `${API}/accounts/me/`,
        headers: bearer(session.access),
        payload: { language },
      });
      assert.equal(patch.statusCode, 400);
      assert.equal(patch.json().field, 'language');
      assert.equal((await me(h.app, session.access)).json().language, 'fr');
    });
  }

  it('stores a photo, serves it at an absolute address and removes it', async () => {
    const session = await signIn(h.app, 'nurse');
    const upload = await postPhoto(session.access, photoForm(PNG, 'image/png'));
    assert.equal(upload.statusCode, 200);
    const address = new URL(upload.json().photo);
    assert.equal(address.protocol, 'http:');
    assert.equal((await me(h.app, session.access)).json().photo, upload.json().photo);
    const served = await h.app.inject({ method: 'GET', url: address.pathname });
    assert.equal(served.statusCode, 200);
    assert.equal(served.headers['content-type'], 'image/png');
    assert.deepEqual(served.rawPayload, PNG);

    const replaced = await postPhoto(session.access, photoForm(JPEG, 'image/jpeg'));
    assert.notEqual(replaced.json().photo, upload.json().photo);
    assert.equal((await h.app.inject({ method: 'GET', url: address.pathname })).statusCode, 404);

    const removal = await h.app.inject({ method: 'DELETE', url: `${API}/accounts/me/photo/`, headers: bearer(session.access) });
    assert.equal(removal.statusCode, 204);
    assert.equal((await me(h.app, session.access)).json().photo, null);
  });

  const badPhotos = [
    { name: 'a GIF', form: () => photoForm(Buffer.from('GIF89a....'), 'image/gif'), code: 'invalid_image' },
    { name: 'a PNG type over other bytes', form: () => photoForm(JPEG, 'image/png'), code: 'invalid_image' },
    { name: 'a file one byte over 2 MiB', form: () => photoForm(Buffer.concat([PNG, Buffer.alloc(2 * 1024 * 1024 - PNG.length + 1)]), 'image/png'), code: 'file_too_large' },
    { name: 'a file under another field name', form: () => photoForm(PNG, 'image/png', 'picture'), code: 'required' },
  ];
  for (const bad of badPhotos) {
    it(`refuses ${bad.name} with 400 on the photo field`, async () => {
      const session = await signIn(h.app, 'nurse');
      const response = await postPhoto(session.access, bad.form());
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().code, bad.code);
      assert.equal(response.json().field, 'photo');
    });
  }

  it('accepts a photo of exactly 2 MiB', async () => {
    const session = await signIn(h.app, 'nurse');
    const bytes = Buffer.concat([PNG, Buffer.alloc(2 * 1024 * 1024 - PNG.length)]);
    assert.equal((await postPhoto(session.access, photoForm(bytes, 'image/png'))).statusCode, 200);
  });

  it('refuses a photo sent as JSON with 400', async () => {
    const session = await signIn(h.app, 'nurse');
    const response = await h.app.inject({
      method: 'POST',
      url: `${API}/accounts/me/photo/`,
      headers: bearer(session.access),
      payload: { photo: 'x' },
    });
    assert.equal(response.statusCode, 400);
    assert.equal(response.json().field, 'photo');
  });
});

describe('password change', () => {
  function change(access: string, body: Record<string, unknown>, language = 'en') {
    return h.app.inject({
      method: 'POST',
      url: `${API}/accounts/me/password/`,
      headers: { ...bearer(access), 'accept-language': language },
      payload: body,
    });
  }

  it('refuses a wrong current password with 400 and a message, never 401', async () => {
    const session = await signIn(h.app, 'secretary');
    for (const [language, text] of [
      ['fr', 'Le mot de passe actuel est incorrect.'],
      ['en', 'The current password is incorrect.'],
    ]) {
      const response = await change(session.access, { current_password: 'wrong-one', new_password: 'a-new-secret' }, language);
      assert.equal(response.statusCode, 400);
      assert.deepEqual(response.json(), { code: 'wrong_password', message: text, field: 'current_password' });
    }
  });

  const weak = [
    { password: 'short1', code: 'password_too_short' },
    { password: '1234567890', code: 'password_entirely_numeric' },
    { password: 'Password1', code: 'password_too_common' },
  ];
  for (const { password, code } of weak) {
    it(`refuses the new password ${password} (${code})`, async () => {
      const session = await signIn(h.app, 'secretary');
      const response = await change(session.access, { current_password: PASSWORD, new_password: password });
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().code, code);
      assert.equal(response.json().field, 'new_password');
    });
  }

  it('answers a new token pair and ends the other sessions', async () => {
    const here = await signIn(h.app, 'secretary');
    const elsewhere = await signIn(h.app, 'secretary');
    const response = await change(here.access, { current_password: PASSWORD, new_password: 'a-new-secret' });
    assert.equal(response.statusCode, 200);
    const pair = response.json();
    assert.equal((await me(h.app, pair.access)).statusCode, 200);
    assert.equal((await refresh(h.app, pair.refresh)).statusCode, 200);
    assert.equal((await refresh(h.app, elsewhere.refresh)).statusCode, 401);
    assert.equal((await refresh(h.app, here.refresh)).statusCode, 401);
    await assert.rejects(signIn(h.app, 'secretary'));
    await signIn(h.app, 'secretary', 'a-new-secret');
  });
});

describe('password reset', () => {
  async function requestReset(email: string) {
    return h.app.inject({ method: 'POST', url: `${API}/accounts/password/reset/`, payload: { email } });
  }
  async function mailFor(email: string) {
    return h.app.inject({ method: 'GET', url: `/__test__/password-reset-mail?email=${encodeURIComponent(email)}` });
  }
  function confirm(body: Record<string, unknown>) {
    return h.app.inject({ method: 'POST', url: `${API}/accounts/password/reset/confirm/`, payload: body });
  }

  it('answers the same for an unknown address and sends no mail', async () => {
    const known = await requestReset('pharmacist@demo.korvel.test');
    const unknown = await requestReset('nobody@demo.korvel.test');
    assert.equal(known.statusCode, 200);
    assert.equal(unknown.statusCode, 200);
    assert.deepEqual(known.json(), unknown.json());
    assert.equal((await mailFor('nobody@demo.korvel.test')).statusCode, 404);
  });

  it('sets the new password through the mailed link, once', async () => {
    const session = await signIn(h.app, 'pharmacist');
    await requestReset('pharmacist@demo.korvel.test');
    const mail = (await mailFor('Pharmacist@demo.korvel.test')).json();
    const link = new URL(mail.link, 'http://client');
    assert.equal(link.pathname, '/reset-password');
    assert.equal(link.searchParams.get('uid'), mail.uid);
    assert.equal(link.searchParams.get('token'), mail.token);

    const done = await confirm({ uid: mail.uid, token: mail.token, new_password: 'brand-new-pass' });
    assert.equal(done.statusCode, 200);
    await signIn(h.app, 'pharmacist', 'brand-new-pass');
    assert.equal((await refresh(h.app, session.refresh)).statusCode, 401);

    const again = await confirm({ uid: mail.uid, token: mail.token, new_password: 'another-pass' });
    assert.equal(again.statusCode, 400);
    assert.equal(again.json().code, 'invalid_reset_link');
  });

  const badLinks = [
    { name: 'an unknown token', body: (m: { uid: string }) => ({ uid: m.uid, token: 'f'.repeat(40) }) },
    { name: 'the uid of another account', body: (m: { token: string }) => ({ uid: Buffer.from('1').toString('base64url'), token: m.token }) },
    { name: 'a uid that is not base64', body: (m: { token: string }) => ({ uid: '***', token: m.token }) },
  ];
  for (const bad of badLinks) {
    it(`refuses ${bad.name} with 400 and a message`, async () => {
      await requestReset('labtech@demo.korvel.test');
      const mail = (await mailFor('labtech@demo.korvel.test')).json();
      const response = await confirm({ ...bad.body(mail), new_password: 'brand-new-pass' });
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().code, 'invalid_reset_link');
      assert.equal(typeof response.json().message, 'string');
    });
  }

  it('refuses a weak new password and leaves the link usable', async () => {
    await requestReset('labtech@demo.korvel.test');
    const mail = (await mailFor('labtech@demo.korvel.test')).json();
    const weak = await confirm({ uid: mail.uid, token: mail.token, new_password: '12345678' });
    assert.equal(weak.statusCode, 400);
    assert.equal(weak.json().field, 'new_password');
    assert.equal((await confirm({ uid: mail.uid, token: mail.token, new_password: 'brand-new-pass' })).statusCode, 200);
  });

  it('refuses a link whose hour has passed', async () => {
    await requestReset('labtech@demo.korvel.test');
    const mail = (await mailFor('labtech@demo.korvel.test')).json();
    const realNow = Date.now;
    Date.now = () => realNow() + 61 * 60 * 1000;
    try {
      const response = await confirm({ uid: mail.uid, token: mail.token, new_password: 'brand-new-pass' });
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().code, 'invalid_reset_link');
    } finally {
      Date.now = realNow;
    }
  });
});

describe('clinic record', () => {
  it('answers the user clinic with absolute logo addresses that serve images', async () => {
    const session = await signIn(h.app, 'accountant');
    const response = await h.app.inject({
      method: 'GET',
      url: `${API}/clinics/${session.user.clinic}/`,
      headers: { ...bearer(session.access), host: '127.0.0.1:8000' },
    });
    assert.equal(response.statusCode, 200);
    const clinic = response.json();
    assert.equal(clinic.name, 'Clinique Démo Korvel');
    assert.equal(clinic.currency, 'XOF');
    assert.equal(clinic.vat_rate, '0.1800');
    assert.equal(clinic.logo_print, null);
    for (const address of [clinic.logo_light, clinic.logo_dark]) {
      const url = new URL(address);
      assert.equal(url.origin, 'http://127.0.0.1:8000');
      const image = await h.app.inject({ method: 'GET', url: url.pathname });
      assert.equal(image.statusCode, 200);
      assert.equal(image.headers['content-type'], 'image/svg+xml');
    }
  });
});
