import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pinClinicClock, setClinicTimeZone } from '../src/shared/clinic-clock.ts';
import { standInForTests } from './helpers.ts';
import { pdfText } from './pdf-text.ts';

const h = standInForTests();

const awa = () => [...h.context.store.data.patients.values()].find((patient) => patient.last_name === 'Diop')!;

async function statement(lang: string, patient = awa().id): Promise<string[]> {
  const response = await h.call('accountant', 'GET', `/patients/${patient}/statement-pdf/`, undefined, lang);
  assert.equal(response.statusCode, 200, response.body);
  const { pages } = await pdfText(response.rawPayload);
  assert.equal(pages.length, 1);
  return pages[0]!;
}

describe('the account statement', () => {
  for (const { lang, expected } of [
    {
      lang: 'fr',
      expected: ['Relevé de compte', 'Paiement partiel', '87 300 F CFA', '37 300 F CFA', 'Total facturé', '169 800 F CFA', '107 500 F CFA', '62 300 F CFA', 'Page 1 / 1'],
    },
    {
      lang: 'en',
      expected: ['Account statement', 'Partially paid', 'F CFA 87,300', 'F CFA 37,300', 'Total invoiced', 'F CFA 169,800', 'F CFA 107,500', 'F CFA 62,300', 'Page 1 / 1'],
    },
  ]) {
    it(`lists the billed invoices, their payments and the totals (${lang})`, async () => {
      const text = (await statement(lang)).map((piece) => piece.replace(/\u202f|\u00a0/g, ' '));
      for (const piece of expected) assert.ok(text.includes(piece), `${piece} in ${JSON.stringify(text)}`);
      const numbers = text.filter((piece) => piece.startsWith('FAC-'));
      // Five invoices, then the invoices of the four validated payments; the draft is not billed.
      assert.deepEqual(numbers, ['00001', '00002', '00003', '00004', '00005', '00001', '00002', '00002', '00003'].map((n) => `FAC-2026-${n}`));
      assert.ok(!text.some((piece) => /18 000|18,000/.test(piece)), 'no trace of the draft');
    });
  }

  it("is dated with the clinic's day, not the UTC day", async () => {
    setClinicTimeZone('Asia/Riyadh');
    pinClinicClock(new Date('2026-12-12T22:30:00Z'));
    assert.ok((await statement('fr')).includes('Édité le 13/12/2026'));
  });

  it('prints names outside Latin-1 as they are', async () => {
    const patient = Object.assign(awa(), { first_name: 'Łukasz', last_name: 'Nguyễn-Dvořák' });
    assert.ok((await statement('fr', patient.id)).includes('Łukasz Nguyễn-Dvořák'));
  });
});
