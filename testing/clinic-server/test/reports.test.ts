import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { standInForTests } from './helpers.ts';
import { pdfText } from './pdf-text.ts';

const h = standInForTests({ now: '2026-03-11T10:30:00Z' });
const { call } = h;
const texts = async (bytes: Buffer) => (await pdfText(bytes)).pages.flat();

describe('the activity report', () => {
  const periods = [
    { query: '', lang: 'fr', period: 'Période du 01/03/2026 au 31/03/2026', from: '2026-03-01', to: '2026-03-31' },
    { query: '?date_from=2026-03-11&date_to=2026-03-11', lang: 'en', period: 'Period from Mar 11, 2026 to Mar 11, 2026', from: '2026-03-11', to: '2026-03-11' },
    { query: '?date_from=2026-02-01', lang: 'fr', period: 'Période du 01/02/2026 au 11/03/2026', from: '2026-02-01', to: '2026-03-11' },
    { query: '?date_to=2026-02-14', lang: 'en', period: 'Period from Feb 01, 2026 to Feb 14, 2026', from: '2026-02-01', to: '2026-02-14' },
  ];
  for (const { query, lang, period, from, to } of periods) {
    it(`${query || 'without dates'}: ${period}, with the store's counts`, async () => {
      const response = await call('admin', 'GET', `/reports/activity/${query}`, undefined, lang);
      assert.equal(response.statusCode, 200, response.body);
      assert.equal(response.headers['content-type'], 'application/pdf');
      const shown = await texts(response.rawPayload);
      assert.ok(shown.includes(period), shown.join(' | '));
      assert.ok(shown.includes('Clinique Démo Korvel'));
      const { appointments, consultations } = h.context.store.data;
      const appointmentCount = [...appointments.values()].filter((appointment) => appointment.date >= from && appointment.date <= to).length;
      const consultationCount = [...consultations.values()].filter((consultation) => {
        const day = consultation.date.slice(0, 10);
        return day >= from && day <= to;
      }).length;
      const label = lang === 'fr' ? ['Rendez-vous', 'Consultations'] : ['Appointments', 'Consultations'];
      assert.equal(shown[shown.indexOf(label[0]!) + 1], String(appointmentCount));
      assert.equal(shown[shown.indexOf(label[1]!) + 1], String(consultationCount));
    });
  }

  it("refuses a start after the end with 400 on date_from, worded in the request's language, and a day that does not exist", async () => {
    const reversed = (lang: string) => call('admin', 'GET', '/reports/activity/?date_from=2026-03-05&date_to=2026-03-01', undefined, lang);
    const french = await reversed('fr');
    assert.equal(french.statusCode, 400);
    assert.deepEqual(french.json(), { code: 'period_reversed', message: 'La date de début ne peut pas suivre la date de fin.', field: 'date_from' });
    assert.equal((await reversed('en')).json().message, 'The start date cannot be after the end date.');
    assert.equal((await call('admin', 'GET', '/reports/activity/?date_to=2026-02-30')).statusCode, 400);
  });
});

describe('the user guide', () => {
  const guides = [
    { lang: 'fr', title: "Guide d'utilisation", file: 'Guide-de-la-Clinique.pdf' },
    { lang: 'en', title: 'User guide', file: 'Clinic-User-Guide.pdf' },
    { lang: 'de', title: 'User guide', file: 'Clinic-User-Guide.pdf' },
  ];
  for (const { lang, title, file } of guides) {
    it(`answers Accept-Language ${lang} with the guide "${title}"`, async () => {
      const response = await call('secretary', 'GET', '/clinics/user-guide/', undefined, lang);
      assert.equal(response.statusCode, 200);
      assert.match(String(response.headers['content-disposition']), new RegExp(file));
      assert.ok((await texts(response.rawPayload)).includes(title));
    });
  }
});

describe('a forced answer', () => {
  const force = (body: object) => h.app.inject({ method: 'POST', url: '/__test__/force-answer', payload: body });

  it('answers the forced status for that method and path only, until cleared', async () => {
    assert.equal((await force({ method: 'get', path: '/clinics/user-guide/', status: 404 })).statusCode, 200);
    assert.equal((await call('admin', 'GET', '/clinics/user-guide/?v=1')).statusCode, 404);
    assert.equal((await call('admin', 'GET', '/clinics/1/')).statusCode, 200);
    await force({ method: 'GET', path: '/reports/activity/', status: 500, body: { detail: 'boom' } });
    const failed = await call('admin', 'GET', '/reports/activity/');
    assert.deepEqual([failed.statusCode, failed.json()], [500, { detail: 'boom' }]);
    assert.equal((await h.app.inject({ method: 'DELETE', url: '/__test__/force-answer' })).statusCode, 204);
    assert.equal((await call('admin', 'GET', '/clinics/user-guide/')).statusCode, 200);
  });

  it('is cleared by a reset, and refuses a status that is no HTTP status', async () => {
    await force({ method: 'GET', path: '/clinics/user-guide/', status: 404 });
    h.context.store.reset();
    assert.equal((await call('admin', 'GET', '/clinics/user-guide/')).statusCode, 200);
    assert.equal((await force({ method: 'GET', path: '/clinics/user-guide/', status: 99 })).statusCode, 400);
    assert.equal((await force({ method: 'FETCH', path: '/x/', status: 500 })).statusCode, 400);
  });
});
