import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { assertScope, clinicalLookups } from './clinical-fixtures.ts';
import { standInForTests, succeeded } from './helpers.ts';
import { pdfText } from './pdf-text.ts';

// A Wednesday, 10:30 in Dakar (UTC all year).
const NOW = '2026-03-11T10:30:00Z';

const h = standInForTests({ now: NOW });
const { call } = h;
const data = () => h.context.store.data;
const { doctorId, patientId, consultation, prescription } = clinicalLookups(data);

const LINE = { medication_name: 'Paracétamol 500 mg', dosage: '1 comprimé', frequency: '3 fois par jour', duration: '5 jours', quantity: 1, instructions: '' };

/** A new prescription for Awa Diop on the demo doctor's draft consultation of today. */
const body = (fields: Record<string, unknown> = {}) => ({
  patient: patientId('Diop'),
  consultation: consultation('Diop', 'doctor', 'draft').id,
  doctor: doctorId('doctor'),
  notes: '',
  items: [LINE],
  ...fields,
});

describe('who sees which prescription', () => {
  const cases: { label: string; record: [string, string, string]; seenBy: string[]; hiddenFrom: string[] }[] = [
    { label: "the demo doctor's own draft", record: ['Diop', 'doctor', 'draft'], seenBy: ['doctor', 'admin'], hiddenFrom: ['doctor2', 'mdiouf', 'docdesk'] },
    { label: "the demo doctor's own cancelled one", record: ['Thiam', 'doctor', 'cancelled'], seenBy: ['doctor', 'admin'], hiddenFrom: ['docdesk'] },
    { label: "a colleague's validated one on the demo doctor's patient", record: ['Diop', 'mdiouf', 'validated'], seenBy: ['doctor', 'mdiouf', 'admindoc'], hiddenFrom: ['doctor2'] },
    { label: "a colleague's draft on the demo doctor's patient", record: ['Sow', 'docdesk', 'draft'], seenBy: ['docdesk', 'admin'], hiddenFrom: ['doctor'] },
  ];
  for (const { label, record, seenBy, hiddenFrom } of cases) {
    it(`${label}: listed and read by ${seenBy.join(', ')}; neither for ${hiddenFrom.join(', ')}`, async () => {
      await assertScope(call, 'prescriptions', prescription(...record).id, seenBy, hiddenFrom);
    });
  }

  it('lists the latest first and filters by status, patient and search', async () => {
    const all = (await succeeded(call('admin', 'GET', '/prescriptions/?page_size=1000'))).results;
    const created = all.map((row: { created_at: string }) => row.created_at);
    assert.deepEqual(created, [...created].sort().reverse());
    const ids = async (query: string) => (await succeeded(call('admin', 'GET', `/prescriptions/?page_size=1000&${query}`))).results.map((row: { id: number }) => row.id);
    const expected = (keep: (row: { status: string; patient: number }) => boolean) => all.filter(keep).map((row: { id: number }) => row.id);
    assert.deepEqual(await ids('status=cancelled'), expected((row) => row.status === 'cancelled'));
    assert.deepEqual(await ids(`patient=${patientId('Diop')}`), expected((row) => row.patient === patientId('Diop')));
    assert.deepEqual(await ids('search=thiam&status=validated'), expected((row) => row.patient === patientId('Thiam') && row.status === 'validated'));
  });

  // A patient's account lists its own finalized ones (see the portal's tests), and writes none.
  for (const { username, list } of [
    { username: 'secretary', list: 403 },
    { username: 'pharmacist', list: 403 },
    { username: 'patient', list: 200 },
  ]) {
    it(`refuses writing prescriptions to ${username} with 403, and ${list === 403 ? 'reading them too' : 'lists only'}`, async () => {
      assert.equal((await call(username, 'GET', '/prescriptions/')).statusCode, list);
      assert.equal((await call(username, 'POST', '/prescriptions/', body())).statusCode, 403);
    });
  }
});

describe('writing a prescription', () => {
  it('creates a draft whose lines the server numbers, and numbers them anew on an update', async () => {
    const created = await succeeded(call('doctor', 'POST', '/prescriptions/', body({ items: [LINE, { ...LINE, quantity: 1.5, id: 999 }] })));
    assert.equal(created.status, 'draft');
    assert.equal(created.items.length, 2);
    assert.ok(created.items.every((item: { id: number }) => item.id !== 999));
    assert.equal(created.items[1].quantity, 1.5);
    const lines = created.items.map(({ id: _id, ...line }: { id: number }) => line);
    const updated = await succeeded(call('doctor', 'PUT', `/prescriptions/${created.id}/`, body({ notes: 'À jeun', items: [lines[1], { ...LINE, quantity: '2.5' }] })));
    assert.deepEqual(updated.items.map((item: { quantity: number }) => item.quantity), [1.5, 2.5]);
    assert.equal(new Set([...created.items, ...updated.items].map((item: { id: number }) => item.id)).size, 4);
    assert.equal(updated.notes, 'À jeun');
  });

  const lineRefusals: { label: string; items: unknown; code: string; fr: string; en: string }[] = [
    { label: 'no line', items: [], code: 'items_required', fr: 'Ajoutez au moins un médicament.', en: 'Add at least one medication.' },
    { label: 'no list', items: null, code: 'items_required', fr: 'Ajoutez au moins un médicament.', en: 'Add at least one medication.' },
    { label: 'a line that is no object', items: [LINE, 'Paracétamol'], code: 'item_invalid', fr: 'Ligne 2 : ligne illisible.', en: 'Line 2: unreadable line.' },
    { label: 'a blank medication', items: [{ ...LINE, medication_name: '  ' }], code: 'item_medication_name_required', fr: 'Ligne 1 : nom du médicament requis.', en: 'Line 1: medication name is required.' },
    { label: 'a missing dosage', items: [LINE, LINE, { ...LINE, dosage: undefined }], code: 'item_dosage_required', fr: 'Ligne 3 : dosage requis.', en: 'Line 3: dosage is required.' },
    { label: 'an empty frequency', items: [{ ...LINE, frequency: '' }], code: 'item_frequency_required', fr: 'Ligne 1 : fréquence requise.', en: 'Line 1: frequency is required.' },
    { label: 'an empty duration', items: [LINE, { ...LINE, duration: '' }], code: 'item_duration_required', fr: 'Ligne 2 : durée requise.', en: 'Line 2: duration is required.' },
    { label: 'an empty quantity', items: [{ ...LINE, quantity: '' }], code: 'item_quantity_required', fr: 'Ligne 1 : quantité requise.', en: 'Line 1: quantity is required.' },
    { label: 'a quantity of 0', items: [LINE, { ...LINE, quantity: 0 }], code: 'item_quantity_min', fr: 'Ligne 2 : la quantité doit être au moins 1.', en: 'Line 2: the quantity must be at least 1.' },
    { label: 'a quantity of 0.5', items: [{ ...LINE, quantity: '0.5' }], code: 'item_quantity_min', fr: 'Ligne 1 : la quantité doit être au moins 1.', en: 'Line 1: the quantity must be at least 1.' },
    { label: 'a quantity that is no number', items: [{ ...LINE, quantity: 'deux' }], code: 'item_invalid', fr: 'Ligne 1 : ligne illisible.', en: 'Line 1: unreadable line.' },
  ];
  for (const { label, items, code, fr, en } of lineRefusals) {
    it(`refuses ${label} with 400 on items, naming the line in both languages`, async () => {
      for (const [language, message] of [['fr', fr], ['en', en]]) {
        const response = await call('doctor', 'POST', '/prescriptions/', body({ items }), language);
        assert.equal(response.statusCode, 400, response.body);
        assert.deepEqual(response.json(), { code, message, field: 'items' });
      }
    });
  }

  const refusals: { label: string; fields: () => Record<string, unknown>; field: string; code: string }[] = [
    { label: 'no consultation', fields: () => ({ consultation: null }), field: 'consultation', code: 'required' },
    { label: "another patient's consultation", fields: () => ({ consultation: consultation('Mendy', 'doctor', 'draft').id }), field: 'consultation', code: 'not_patients_consultation' },
    { label: "a colleague's draft consultation", fields: () => ({ patient: patientId('Ndiaye'), consultation: consultation('Ndiaye', 'mdiouf', 'draft').id }), field: 'consultation', code: 'invalid_choice' },
    { label: 'a patient the doctor does not treat', fields: () => ({ patient: patientId('Martin'), consultation: consultation('Martin', 'ygaye', 'validated').id }), field: 'patient', code: 'invalid_choice' },
    { label: "a colleague's name", fields: () => ({ doctor: doctorId('mdiouf') }), field: 'doctor', code: 'not_own_name' },
  ];
  for (const { label, fields, field, code } of refusals) {
    it(`refuses ${label} with 400 on ${field}`, async () => {
      const response = await call('doctor', 'POST', '/prescriptions/', body(fields()));
      assert.equal(response.statusCode, 400, response.body);
      assert.deepEqual([response.json().field, response.json().code], [field, code]);
    });
  }

  it('lets a doctor prescribe on a colleague’s validated consultation of his or her patient', async () => {
    const created = await succeeded(call('doctor', 'POST', '/prescriptions/', body({ consultation: consultation('Diop', 'mdiouf', 'validated').id })));
    assert.equal(created.doctor, doctorId('doctor'));
  });

  it('keeps the patient and the consultation of a saved prescription', async () => {
    const { id } = prescription('Diop', 'doctor', 'draft');
    const other = consultation('Diop', 'doctor', 'validated').id;
    for (const [fields, field, code] of [
      [{ consultation: other }, 'consultation', 'prescription_consultation_fixed'],
      [{ patient: patientId('Mendy'), consultation: consultation('Mendy', 'doctor', 'draft').id }, 'patient', 'prescription_patient_fixed'],
    ] as const) {
      const response = await call('doctor', 'PUT', `/prescriptions/${id}/`, body(fields));
      assert.deepEqual([response.statusCode, response.json().field, response.json().code], [400, field, code]);
    }
    assert.equal(data().prescriptions.get(id)!.consultation, consultation('Diop', 'doctor', 'draft').id);
  });
});

describe('the prescription workflow', () => {
  const patch = (id: number, status: string, language = 'en', username = 'doctor') => call(username, 'PATCH', `/prescriptions/${id}/`, { status }, language);
  const fresh = async () => (await succeeded(call('doctor', 'POST', '/prescriptions/', body()))).id as number;

  for (const { end, fr, en } of [
    { end: 'validated', fr: 'Cette prescription est validée et ne peut plus être modifiée.', en: 'This prescription is finalized and can no longer be edited.' },
    { end: 'cancelled', fr: 'Cette prescription est annulée et ne peut plus être modifiée.', en: 'This prescription is cancelled and can no longer be edited.' },
  ]) {
    it(`goes from draft to ${end}, which then refuses every change in the request's language`, async () => {
      const id = await fresh();
      assert.equal((await succeeded(patch(id, end))).status, end);
      for (const [language, message] of [['fr', fr], ['en', en]]) {
        for (const response of [
          await patch(id, end === 'validated' ? 'cancelled' : 'validated', language),
          await call('doctor', 'PUT', `/prescriptions/${id}/`, body({ notes: 'changée' }), language),
        ]) {
          assert.equal(response.statusCode, 400);
          assert.deepEqual(response.json(), { code: `prescription_${end}_locked`, message, field: null });
        }
      }
      assert.equal(data().prescriptions.get(id)!.notes, '');
    });
  }

  it('refuses a move back to draft and an unknown status', async () => {
    const id = await fresh();
    for (const [status, code] of [['draft', 'prescription_transition'], ['dispensed', 'invalid_choice']]) {
      const response = await patch(id, status!);
      assert.deepEqual([response.statusCode, response.json().code, response.json().field], [400, code, 'status']);
    }
  });

  it("answers 403 to a doctor changing a colleague's prescription, even a draft an administrator wrote in his name", async () => {
    assert.equal((await patch(prescription('Diop', 'mdiouf', 'validated').id, 'cancelled')).statusCode, 403);
    const forColleague = await succeeded(call('admin', 'POST', '/prescriptions/', body({ doctor: doctorId('doctor2'), patient: patientId('Diallo'), consultation: consultation('Diallo', 'doctor2', 'completed').id })));
    assert.equal((await patch(forColleague.id, 'validated', 'en', 'doctor2')).statusCode, 200);
    assert.equal((await call('doctor', 'PATCH', `/prescriptions/${forColleague.id}/`, { status: 'cancelled' })).statusCode, 403);
  });
});

describe('the prescription PDF', () => {
  const pdf = async (id: number, username = 'doctor', language = 'en') => {
    const response = await call(username, 'GET', `/prescriptions/${id}/pdf/`, undefined, language);
    assert.equal(response.statusCode, 200, response.body);
    assert.equal(response.headers['content-type'], 'application/pdf');
    return pdfText(response.rawPayload);
  };
  const text = (pages: string[][]) => pages.flat().map((piece) => piece.replace(/\u202f|\u00a0/g, ' '));
  /**
   * Whether every word of `value` is printed, in order: a cell wrapped over
   * several lines is drawn a line at a time, between the lines of the cells
   * beside it, so its words come in order with others in between.
   */
  const printedInOrder = (pieces: string[], value: string) => {
    const printed = pieces.join(' ').split(/\s+/);
    let at = 0;
    for (const word of value.split(/\s+/).filter(Boolean)) {
      at = printed.indexOf(word, at);
      if (at < 0) return false;
      at += 1;
    }
    return true;
  };

  it('is printed by its author and by an administrator only', async () => {
    const colleagues = prescription('Diop', 'mdiouf', 'validated').id;
    for (const [username, status] of [['mdiouf', 200], ['admin', 200], ['admindoc', 200], ['doctor', 403], ['docdesk', 403], ['secretary', 403]] as const) {
      assert.equal((await call(username, 'GET', `/prescriptions/${colleagues}/pdf/`)).statusCode, status, username);
    }
  });

  for (const { language, expected, mark, absent } of [
    {
      language: 'fr',
      expected: ['Ordonnance', 'Awa Diop', 'Dr Mamadou Ndiaye', '1,5', 'Quantité', 'Page 1 / 1'],
      mark: 'BROUILLON',
      absent: 'DRAFT',
    },
    {
      language: 'en',
      expected: ['Prescription', 'Awa Diop', 'Dr Mamadou Ndiaye', '1.5', 'Quantity', 'Page 1 / 1'],
      mark: 'DRAFT',
      absent: 'BROUILLON',
    },
  ]) {
    it(`writes a draft in ${language}: patient, doctor, lines, the quantity's decimal sign, notes and the draft mark`, async () => {
      const { id } = prescription('Diop', 'doctor', 'draft');
      const stored = data().prescriptions.get(id)!;
      stored.items[0]!.quantity = 1.5;
      stored.notes = 'Revoir dans quinze jours avec le carnet de tension.';
      const pieces = text((await pdf(id, 'doctor', language)).pages);
      for (const piece of expected) assert.ok(pieces.includes(piece), `${piece} in ${JSON.stringify(pieces)}`);
      assert.ok(pieces.includes(mark) && !pieces.includes(absent));
      for (const item of stored.items) {
        for (const value of [item.medication_name, item.dosage, item.frequency, item.duration, item.instructions]) assert.ok(printedInOrder(pieces, value), value);
      }
      assert.ok(pieces.includes('Revoir dans quinze jours avec le carnet de tension.'));
    });
  }

  it('marks a cancelled prescription and leaves a validated one unmarked', async () => {
    assert.ok(text((await pdf(prescription('Thiam', 'doctor', 'cancelled').id, 'doctor', 'fr')).pages).includes('ANNULÉE'));
    const validated = text((await pdf(prescription('Diop', 'doctor', 'validated').id)).pages);
    assert.ok(!validated.includes('DRAFT') && !validated.includes('CANCELLED'));
  });

  it('prints every line in full over as many pages as it needs, numbered', async () => {
    const instructions = 'Prendre au milieu du repas avec un grand verre d’eau, ne pas croquer, ne pas associer à un autre médicament contenant du paracétamol sans avis médical, et signaler toute éruption.';
    const items = Array.from({ length: 24 }, (_, index) => ({ ...LINE, medication_name: `Médicament numéro ${index + 1} au nom particulièrement long pour la colonne`, instructions }));
    const created = await succeeded(call('doctor', 'POST', '/prescriptions/', body({ items })));
    await succeeded(call('doctor', 'PATCH', `/prescriptions/${created.id}/`, { status: 'validated' }));
    const { pages } = await pdf(created.id, 'doctor', 'fr');
    assert.ok(pages.length >= 2, `${pages.length} pages`);
    assert.ok(pages.at(-1)!.includes(`Page ${pages.length} / ${pages.length}`));
    const pieces = text(pages);
    for (const item of items) assert.ok(printedInOrder(pieces, item.medication_name), item.medication_name);
    assert.ok(printedInOrder(pieces, instructions));
    assert.equal(pieces.filter((piece) => piece.endsWith('éruption.')).length, 24);
  });
});

describe("the ward's nurses", () => {
  it('read the finalized prescriptions of a patient lying in a bed, while the stay lasts, and nothing else', async () => {
    const inBed = new Set([...data().stays.values()].filter((stay) => stay.status === 'admitted').map((stay) => stay.patient));
    const rows: { id: number; patient: number; status: string }[] = (
      await succeeded(call('nurse', 'GET', '/prescriptions/?page_size=1000'))
    ).results;
    const expected = [...data().prescriptions.values()].filter((row) => row.status === 'validated' && inBed.has(row.patient));
    assert.ok(expected.length > 0, 'the demo ward has a patient with a validated prescription');
    assert.deepEqual(rows.map((row) => row.id).sort((a, b) => a - b), expected.map((row) => row.id).sort((a, b) => a - b));

    const lying = expected[0]!;
    const draftInBed = [...data().prescriptions.values()].find((row) => row.status === 'draft' && inBed.has(row.patient));
    const notInBed = [...data().prescriptions.values()].find((row) => row.status === 'validated' && !inBed.has(row.patient))!;
    const cases: [method: 'GET' | 'PUT' | 'PATCH', path: string, status: number][] = [
      ['GET', `/prescriptions/${lying.id}/`, 200],
      ['GET', `/prescriptions/${lying.id}/pdf/`, 403],
      ['PATCH', `/prescriptions/${lying.id}/`, 403],
      ['GET', `/prescriptions/${notInBed.id}/`, 404],
      ...(draftInBed ? [['GET', `/prescriptions/${draftInBed.id}/`, 404] as ['GET', string, number]] : []),
    ];
    for (const [method, path, status] of cases) {
      const response = await call('nurse', method, path, method === 'PATCH' ? { status: 'cancelled' } : undefined);
      assert.equal(response.statusCode, status, `${method} ${path}`);
    }
    assert.equal((await call('nurse', 'POST', '/prescriptions/', body())).statusCode, 403);
    // Consultations stay with the doctors.
    assert.equal((await call('nurse', 'GET', '/consultations/')).statusCode, 403);
  });
});
