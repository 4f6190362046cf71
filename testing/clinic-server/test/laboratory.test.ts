import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import type { LightMyRequestResponse } from 'fastify';
import { assertScope, clinicalLookups } from './clinical-fixtures.ts';
import { API, bearer, harness, signIn, standInForTests, succeeded } from './helpers.ts';
import { pdfText } from './pdf-text.ts';

// A Wednesday, 10:30 in Dakar (UTC all year).
const NOW = '2026-03-11T10:30:00Z';

const h = standInForTests({ now: NOW });
const { call } = h;
const data = () => h.context.store.data;
const { patientId, consultation } = clinicalLookups(data);
const testId = (code: string) => [...data().labTests.values()].find((test) => test.code === code)!.id;
const accountId = (username: string) => [...data().accounts.values()].find((account) => account.username === username)!.id;

type Order = {
  id: number;
  number: string;
  status: string;
  has_abnormal: boolean;
  invoice_number: string | null;
  validated_by_display: string;
  items: {
    id: number;
    test_name: string;
    test_code: string;
    unit: string;
    reference_min: string | null;
    reference_max: string | null;
    price: string;
    result: null | { value: string; comment: string; is_abnormal: boolean; entered_by_display: string; entered_at: string; correction_reason: string; attachment_name: string | null };
    history: { value: string; reason: string; entered_by_display: string }[];
  }[];
};

/** A new order of the demo doctor for Awa Diop: glycaemia (0.70 – 1.10 g/L) and potassium (3.5 – 5 mmol/L). */
async function newOrder(fields: Record<string, unknown> = {}): Promise<Order> {
  const response = await call('doctor', 'POST', '/laboratory/orders/', { patient: patientId('Diop'), consultation: null, tests: [testId('GLY'), testId('K')], clinical_note: '', ...fields });
  assert.equal(response.statusCode, 201, response.body);
  return response.json();
}

const step = (order: { id: number }, action: string, user: string, language?: string) => call(user, 'POST', `/laboratory/orders/${order.id}/${action}/`, {}, language);
const results = (order: Order, values: string[], user = 'labtech') =>
  call(user, 'POST', `/laboratory/orders/${order.id}/results/`, { results: order.items.map((item, index) => ({ item: item.id, value: values[index] ?? '', comment: '' })) });

/** An order of the demo doctor brought to `status` (or "entered") through the API's own steps. */
async function orderAt(status: string): Promise<Order> {
  let order = await newOrder();
  const path: [string, string][] = [['collect', 'labtech'], ['start', 'labtech'], ['results', 'labtech'], ['complete', 'labtech'], ['validate', 'doctor']];
  // "entered": in progress with a value for every test.
  const stops: Record<string, number> = { requested: 0, collected: 1, in_progress: 2, entered: 3, completed: 4, validated: 5 };
  for (const [action, user] of path.slice(0, stops[status])) {
    order = await succeeded(action === 'results' ? results(order, ['0.95', '4.1']) : step(order, action, user));
  }
  return order;
}

function pdfForm(bytes: Buffer, name = 'scan.pdf', field = 'file'): FormData {
  const form = new FormData();
  form.append(field, new Blob([new Uint8Array(bytes)], { type: 'application/pdf' }), name);
  return form;
}
const PDF = Buffer.from('%PDF-1.4\n% a scan\n%%EOF\n', 'latin1');

async function attach(order: Order, item: number, form: FormData, user = 'labtech'): Promise<LightMyRequestResponse> {
  const { access } = await signIn(h.app, user);
  return h.app.inject({ method: 'POST', url: `${API}/laboratory/orders/${order.id}/items/${item}/attachment/`, headers: bearer(access), payload: form });
}

describe('the catalogue', () => {
  const body = (fields: Record<string, unknown> = {}) => ({ code: 'MG', name: 'Magnésémie', price: 4500, unit: 'mmol/L', reference_min: 0.75, reference_max: 1, ...fields });

  it('lets an administrator create, edit, archive and restore a test, with prices and bounds as decimal text', async () => {
    const created = await call('admin', 'POST', '/laboratory/tests/', body());
    assert.equal(created.statusCode, 201, created.body);
    const test = created.json();
    assert.deepEqual([test.price, test.reference_min, test.reference_max, test.is_active], ['4500.00', '0.75', '1.00', true]);
    const edited = await succeeded(call('admin', 'PATCH', `/laboratory/tests/${test.id}/`, body({ reference_min: null, reference_max: '2.5' })));
    assert.deepEqual([edited.reference_min, edited.reference_max], [null, '2.50']);
    assert.equal((await succeeded(call('admin', 'POST', `/laboratory/tests/${test.id}/archive/`, {}))).is_active, false);
    const active = await succeeded(call('doctor', 'GET', '/laboratory/tests/?is_active=true&page_size=200'));
    assert.ok(!active.results.some((row: { id: number }) => row.id === test.id));
    const refused = await call('admin', 'PATCH', `/laboratory/tests/${test.id}/`, body({ name: 'Autre' }));
    assert.deepEqual([refused.statusCode, refused.json().code], [400, 'lab_test_archived']);
    assert.equal((await succeeded(call('admin', 'POST', `/laboratory/tests/${test.id}/restore/`, {}))).is_active, true);
  });

  const refusals: { label: string; fields: Record<string, unknown>; field: string }[] = [
    { label: 'a used code, whatever its case', fields: { code: 'gly' }, field: 'code' },
    { label: 'a blank code', fields: { code: '  ' }, field: 'code' },
    { label: 'a code over 30 characters', fields: { code: 'C'.repeat(31) }, field: 'code' },
    { label: 'a name over 200 characters', fields: { name: 'N'.repeat(201) }, field: 'name' },
    { label: 'a unit over 30 characters', fields: { unit: 'u'.repeat(31) }, field: 'unit' },
    { label: 'a negative price', fields: { price: -1 }, field: 'price' },
    { label: 'a price of three decimals', fields: { price: '1.005' }, field: 'price' },
    { label: 'a lower bound that is no number', fields: { reference_min: 'bas' }, field: 'reference_min' },
    { label: 'an upper bound below the lower one', fields: { reference_min: 10, reference_max: 5 }, field: 'reference_max' },
  ];
  for (const { label, fields, field } of refusals) {
    it(`refuses ${label} on ${field}`, async () => {
      const response = await call('admin', 'POST', '/laboratory/tests/', body(fields), 'fr');
      assert.equal(response.statusCode, 400, response.body);
      assert.equal(response.json().field, field);
    });
  }

  it('accepts equal bounds, a price of 0 or of fifteen digits, and names the test holding a code', async () => {
    assert.equal((await call('admin', 'POST', '/laboratory/tests/', body({ reference_min: 3, reference_max: 3, price: 0 }))).statusCode, 201);
    const large = await call('admin', 'POST', '/laboratory/tests/', body({ code: 'MG-2', price: 123456789012345 }));
    assert.equal(large.statusCode, 201, large.body);
    assert.equal(large.json().price, '123456789012345.00');
    const taken = await call('admin', 'POST', '/laboratory/tests/', body({ code: 'gly' }), 'fr');
    assert.equal(taken.json().message, "Ce code est déjà celui de l'examen « Glycémie à jeun ».");
  });

  it('leaves writing to administrators and reading to the staff', async () => {
    for (const user of ['doctor', 'labtech', 'manager']) {
      const expected = user === 'manager' ? 201 : 403;
      assert.equal((await call(user, 'POST', '/laboratory/tests/', body({ code: `X-${user}` }))).statusCode, expected, user);
    }
    assert.equal((await call('labtech', 'POST', `/laboratory/tests/${testId('GLY')}/archive/`, {})).statusCode, 403);
    assert.equal((await call('patient', 'GET', '/laboratory/tests/')).statusCode, 403);
    const found = await succeeded(call('doctor', 'GET', '/laboratory/tests/?search=glycemie'));
    assert.deepEqual(found.results.map((row: { code: string }) => row.code), ['GLY']);
  });
});

describe('who sees which order', () => {
  const seeded = (last: string, username: string, status: string) => {
    const doctor = [...data().accounts.values()].find((account) => account.username === username)!.doctor_id;
    const found = [...data().labOrders.values()].find((order) => order.patient === patientId(last) && order.doctor === doctor && order.status === status);
    assert.ok(found, `a seeded order of ${last} by ${username}, ${status}`);
    return found.id;
  };
  const cases: { label: string; order: () => number; seenBy: string[]; hiddenFrom: string[] }[] = [
    { label: "the demo doctor's request on his patient", order: () => seeded('Diop', 'doctor', 'requested'), seenBy: ['doctor', 'labtech', 'admin', 'docdesk'], hiddenFrom: ['doctor2', 'mdiouf', 'nurse', 'patient'] },
    { label: "a colleague's order on the demo doctor's patient", order: () => seeded('Diallo', 'doctor2', 'in_progress'), seenBy: ['doctor', 'doctor2', 'labtech'], hiddenFrom: ['mdiouf', 'nurse'] },
    { label: "a doctor's own order on a patient he does not treat", order: () => seeded('Martin', 'ygaye', 'validated'), seenBy: ['ygaye', 'nurse', 'admin'], hiddenFrom: ['doctor', 'doctor2', 'patient'] },
    { label: "the portal patient's validated order", order: () => seeded('Gueye', 'doctor', 'validated'), seenBy: ['patient', 'nurse', 'doctor'], hiddenFrom: ['doctor2'] },
    { label: "the portal patient's order in progress", order: () => seeded('Gueye', 'doctor', 'in_progress'), seenBy: ['doctor', 'labtech'], hiddenFrom: ['patient', 'nurse'] },
  ];
  for (const { label, order, seenBy, hiddenFrom } of cases) {
    it(`${label}: listed and read by ${seenBy.join(', ')}; neither for ${hiddenFrom.join(', ')}`, async () => {
      await assertScope(call, 'laboratory/orders', order(), seenBy, hiddenFrom);
    });
  }

  it('refuses the roles without a laboratory part with 403', async () => {
    for (const user of ['secretary', 'accountant', 'pharmacist', 'noroles']) {
      assert.equal((await call(user, 'GET', '/laboratory/orders/')).statusCode, 403, user);
    }
  });

  it('lists the newest first and filters by status, patient and an accent-blind search on number, name and patient number', async () => {
    const all: Order[] = (await succeeded(call('admin', 'GET', '/laboratory/orders/?page_size=1000'))).results;
    assert.equal(all.length, data().labOrders.size);
    const created = all.map((row) => (row as unknown as { created_at: string }).created_at);
    assert.deepEqual(created, [...created].sort().reverse());
    const ids = async (query: string) => (await succeeded(call('admin', 'GET', `/laboratory/orders/?page_size=1000&${query}`))).results.map((row: Order) => row.id);
    const keep = (test: (row: Order & { patient: number }) => boolean) => (all as (Order & { patient: number })[]).filter(test).map((row) => row.id);
    assert.deepEqual(await ids('status=validated'), keep((row) => row.status === 'validated'));
    assert.deepEqual(await ids(`patient=${patientId('Gueye')}&status=validated`), keep((row) => row.patient === patientId('Gueye') && row.status === 'validated'));
    assert.deepEqual(await ids('search=gueye'), keep((row) => row.patient === patientId('Gueye')));
    assert.deepEqual(await ids('search=keita'), keep((row) => row.patient === patientId('Keïta')));
    const one = all[5]!;
    assert.deepEqual(await ids(`search=${one.number.toLowerCase()}`), [one.id]);
    const gueye = data().patients.get(patientId('Gueye'))!;
    assert.deepEqual(await ids(`search=${gueye.patient_number}`), keep((row) => row.patient === gueye.id));
    assert.equal((await call('admin', 'GET', '/laboratory/orders/?status=done')).statusCode, 400);
  });
});

describe('ordering', () => {
  it('numbers the order by clinic and year, copies each test as it stands, and tells the technicians', async () => {
    const before = [...data().labOrders.values()].filter((order) => order.number.startsWith('LAB-2026-')).length;
    const order = await newOrder({ tests: [testId('K'), testId('GLY'), testId('K')], clinical_note: 'À jeun.' });
    assert.equal(order.number, `LAB-2026-${String(before + 1).padStart(5, '0')}`);
    assert.equal(order.status, 'requested');
    assert.deepEqual(
      order.items.map((item) => [item.test_code, item.test_name, item.unit, item.reference_min, item.reference_max, item.price, item.result]),
      [['K', 'Kaliémie', 'mmol/L', '3.50', '5.00', '4000.00', null], ['GLY', 'Glycémie à jeun', 'g/L', '0.70', '1.10', '3800.00', null]],
    );
    await succeeded(call('admin', 'PATCH', `/laboratory/tests/${testId('K')}/`, { price: 9000, reference_min: 3, unit: 'mEq/L' }));
    const kept = await succeeded(call('labtech', 'GET', `/laboratory/orders/${order.id}/`));
    assert.deepEqual([kept.items[0].price, kept.items[0].reference_min, kept.items[0].unit], ['4000.00', '3.50', 'mmol/L']);
    const notices = await (await h.app.inject({ method: 'GET', url: '/__test__/notifications?username=labtech' })).json();
    assert.equal(notices.length, 1);
    assert.deepEqual([notices[0].category, notices[0].link, notices[0].title], ['laboratory', `/laboratory/orders/${order.id}`, "Nouvelle demande d'examens"]);
  });

  const refusals: { label: string; user?: string; fields: () => Record<string, unknown>; status: number; field?: string; code?: string }[] = [
    { label: 'a patient the doctor may not see', fields: () => ({ patient: patientId('Martin') }), status: 400, field: 'patient' },
    { label: "another patient's consultation", fields: () => ({ consultation: consultation('Ndiaye', 'doctor', 'completed').id }), status: 400, field: 'consultation', code: 'not_patients_consultation' },
    { label: 'an unknown consultation', fields: () => ({ consultation: 999999 }), status: 400, field: 'consultation' },
    { label: 'no test', fields: () => ({ tests: [] }), status: 400, field: 'tests' },
    { label: 'an unknown test', fields: () => ({ tests: [999999] }), status: 400, field: 'tests' },
    { label: 'an archived test', fields: () => ({ tests: [testId('GLY'), testId('WIDAL')] }), status: 400, field: 'tests', code: 'lab_test_not_orderable' },
    { label: 'a technician', user: 'labtech', fields: () => ({}), status: 403 },
    { label: 'an administrator without a doctor profile', user: 'admin', fields: () => ({}), status: 403 },
    { label: 'a patient', user: 'patient', fields: () => ({}), status: 403 },
  ];
  for (const { label, user = 'doctor', fields, status, field, code } of refusals) {
    it(`refuses ${label}`, async () => {
      const count = data().labOrders.size;
      const response = await call(user, 'POST', '/laboratory/orders/', { patient: patientId('Diop'), consultation: null, tests: [testId('GLY')], clinical_note: '', ...fields() });
      assert.equal(response.statusCode, status, response.body);
      if (field !== undefined) assert.equal(response.json().field, field);
      if (code !== undefined) assert.equal(response.json().code, code);
      assert.equal(data().labOrders.size, count);
    });
  }

  it("takes the patient's own consultation, and a doctor account without a profile is refused", async () => {
    const order = await newOrder({ consultation: consultation('Diop', 'doctor', 'draft').id });
    assert.equal((order as unknown as { consultation: number }).consultation, consultation('Diop', 'doctor', 'draft').id);
    data().accounts.get(accountId('doctor'))!.doctor_id = null;
    assert.equal((await call('doctor', 'POST', '/laboratory/orders/', { patient: patientId('Diop'), tests: [testId('GLY')] })).statusCode, 403);
  });
});

describe('the steps', () => {
  const cases: { action: string; status: string; from?: string; allowed: string[]; refused: Record<string, number> }[] = [
    { action: 'collect', status: 'requested', allowed: ['labtech'], refused: { doctor: 403, admin: 403, nurse: 404, doctor2: 404 } },
    { action: 'start', status: 'collected', allowed: ['labtech'], refused: { doctor: 403, admin: 403 } },
    { action: 'complete', status: 'in_progress', from: 'entered', allowed: ['labtech'], refused: { doctor: 403, admin: 403 } },
    { action: 'validate', status: 'completed', allowed: ['doctor'], refused: { labtech: 403, admin: 403, admindoc: 403, docdesk: 403 } },
    { action: 'cancel', status: 'requested', allowed: ['doctor', 'admin', 'admindoc'], refused: { labtech: 403, docdesk: 403, mdiouf: 404 } },
  ];
  for (const { action, status, from = status, allowed, refused } of cases) {
    it(`${action} on a ${status} order: ${allowed.join(', ')}; ${Object.entries(refused).map(([user, code]) => `${user} ${code}`).join(', ')}`, async () => {
      for (const [user, code] of Object.entries(refused)) {
        const order = await orderAt(from);
        assert.equal((await step(order, action, user)).statusCode, code, user);
        assert.equal(data().labOrders.get(order.id)!.status, status, `${user} changed nothing`);
      }
      for (const user of allowed) {
        const order = await orderAt(from);
        const answer = await succeeded(step(order, action, user));
        assert.notEqual(answer.status, status, user);
      }
    });
  }

  const wrongStatus: { action: string; status: string; user: string }[] = [
    { action: 'collect', status: 'collected', user: 'labtech' },
    { action: 'start', status: 'requested', user: 'labtech' },
    { action: 'complete', status: 'collected', user: 'labtech' },
    { action: 'validate', status: 'in_progress', user: 'doctor' },
    { action: 'cancel', status: 'collected', user: 'doctor' },
    { action: 'cancel', status: 'validated', user: 'admin' },
    { action: 'results', status: 'completed', user: 'labtech' },
    { action: 'validate', status: 'validated', user: 'doctor' },
  ];
  for (const { action, status, user } of wrongStatus) {
    it(`refuses ${action} on a ${status} order with 400, in the request's language`, async () => {
      const order = await orderAt(status);
      const body = action === 'results' ? { results: [{ item: order.items[0]!.id, value: '1', comment: '' }] } : {};
      const fr = await call(user, 'POST', `/laboratory/orders/${order.id}/${action}/`, body, 'fr');
      const en = await call(user, 'POST', `/laboratory/orders/${order.id}/${action}/`, body, 'en');
      assert.deepEqual([fr.statusCode, en.statusCode], [400, 400]);
      const label = { requested: ['Demandé', 'Requested'], collected: ['Prélevé', 'Sample collected'], in_progress: ['En traitement', 'In progress'], completed: ['Terminé', 'Completed'], validated: ['Validé', 'Validated'] }[status]!;
      assert.equal(fr.json().message, `Cette étape n'est pas possible sur une demande au statut « ${label[0]} ».`);
      assert.equal(en.json().message, `This step is not possible on an order whose status is “${label[1]}”.`);
    });
  }

  it('answers 404 for an order that does not exist or an item of another order', async () => {
    const order = await orderAt('in_progress');
    const other = await orderAt('in_progress');
    assert.equal((await step({ id: 999999 }, 'collect', 'labtech')).statusCode, 404);
    assert.equal((await call('labtech', 'GET', '/laboratory/orders/abc/')).statusCode, 404);
    const response = await attach(order, other.items[0]!.id, pdfForm(PDF));
    assert.equal(response.statusCode, 404);
  });
});

describe('results', () => {
  it('flags values out of range, keeps who entered an unchanged value, and sets has_abnormal', async () => {
    const order = await orderAt('in_progress');
    const first: Order = await succeeded(results(order, ['1,45', '4.1']));
    assert.deepEqual(first.items.map((item) => [item.result!.value, item.result!.is_abnormal]), [['1,45', true], ['4.1', false]]);
    assert.equal(first.has_abnormal, true);
    assert.equal(first.items[0]!.result!.entered_by_display, 'Awa Cissé');

    // A second technician changes one value and sends the other again unchanged.
    data().accounts.get(accountId('manager'))!.roles.push('lab_technician');
    const second: Order = await succeeded(
      call('manager', 'POST', `/laboratory/orders/${order.id}/results/`, {
        results: [{ item: order.items[0]!.id, value: ' 0.95 ', comment: 'Contrôle' }, { item: order.items[1]!.id, value: '4.1', comment: 'Hémolyse légère' }],
      }),
    );
    assert.deepEqual(second.items.map((item) => [item.result!.value, item.result!.comment, item.result!.entered_by_display]), [
      ['0.95', 'Contrôle', 'Mariama Sow'],
      ['4.1', 'Hémolyse légère', 'Awa Cissé'],
    ]);
    assert.equal(second.items[1]!.result!.entered_at, first.items[1]!.result!.entered_at);
    assert.equal(second.has_abnormal, false);
  });

  it('stores nothing when one entry names an item of another order', async () => {
    const order = await orderAt('in_progress');
    const other = await orderAt('in_progress');
    const response = await call('labtech', 'POST', `/laboratory/orders/${order.id}/results/`, {
      results: [{ item: order.items[0]!.id, value: '1', comment: '' }, { item: other.items[0]!.id, value: '2', comment: '' }],
    }, 'fr');
    assert.deepEqual([response.statusCode, response.json().field, response.json().message], [400, 'results', 'Résultat 2 : examen inconnu dans cette demande.']);
    assert.equal(data().labOrders.get(order.id)!.items[0]!.result, null);
  });

  it('refuses to complete while an item has no value, a comment alone included, and tells the prescriber once completed', async () => {
    const order = await orderAt('in_progress');
    await succeeded(call('labtech', 'POST', `/laboratory/orders/${order.id}/results/`, { results: [{ item: order.items[0]!.id, value: '1.2', comment: '' }, { item: order.items[1]!.id, value: '', comment: 'Tube coagulé' }] }));
    const refused = await step(order, 'complete', 'labtech', 'en');
    assert.deepEqual([refused.statusCode, refused.json().message], [400, 'Enter a result for every test before completing the order (Kaliémie).']);
    await succeeded(results(order, ['1.2', '5.2']));
    const completed = await succeeded(step(order, 'complete', 'labtech'));
    assert.equal(completed.status, 'completed');
    const notices = await (await h.app.inject({ method: 'GET', url: '/__test__/notifications?username=doctor' })).json();
    assert.deepEqual(notices.map((notice: { title: string; priority: string }) => [notice.title, notice.priority]), [['Résultats à valider', 'high']]);
  });
});

describe('attachments', () => {
  it('takes a PDF on an item without a result, which then holds the file, and serves the same bytes under a name of its own', async () => {
    const order = await orderAt('in_progress');
    const answer = await attach(order, order.items[1]!.id, pdfForm(PDF, 'C:\\scans\\<img src=x onerror=alert(1)>.pdf'));
    assert.equal(answer.statusCode, 200, answer.body);
    const result = answer.json().items[1].result;
    assert.deepEqual([result.value, result.attachment_name, result.entered_by_display], ['', '<img src=x onerror=alert(1)>.pdf', 'Awa Cissé']);
    const again = await attach(order, order.items[1]!.id, pdfForm(PDF, 'bilan.pdf'));
    assert.equal(again.json().items[1].result.attachment_name, 'bilan.pdf');
    const served = await call('doctor', 'GET', `/laboratory/orders/${order.id}/items/${order.items[1]!.id}/attachment/`);
    assert.equal(served.statusCode, 200);
    assert.equal(served.headers['content-type'], 'application/pdf');
    assert.equal(served.headers['content-disposition'], `inline; filename="${order.number}-${order.items[1]!.id}.pdf"`);
    assert.deepEqual(served.rawPayload, PDF);
    assert.equal((await call('doctor', 'GET', `/laboratory/orders/${order.id}/items/${order.items[0]!.id}/attachment/`)).statusCode, 404);
  });

  it('takes a file of nearly 10 MB', async () => {
    const order = await orderAt('in_progress');
    const large = Buffer.concat([PDF, Buffer.alloc(10 * 1024 * 1024 - PDF.length - 1)]);
    const answer = await attach(order, order.items[0]!.id, pdfForm(large));
    assert.equal(answer.statusCode, 200, answer.body);
    assert.equal(data().labOrders.get(order.id)!.items[0]!.result!.attachment!.bytes.length, large.length);
  });

  const refusals: { label: string; form: () => FormData; status: number }[] = [
    { label: 'bytes that are no PDF, whatever their name and type', form: () => pdfForm(Buffer.from('<html>not a pdf</html>'), 'scan.pdf'), status: 400 },
    { label: 'a file on another part', form: () => pdfForm(PDF, 'scan.pdf', 'document'), status: 400 },
    { label: 'a file over 10 MB', form: () => pdfForm(Buffer.concat([PDF, Buffer.alloc(10 * 1024 * 1024)])), status: 413 },
  ];
  for (const { label, form, status } of refusals) {
    it(`refuses ${label} with ${status}, on file`, async () => {
      const order = await orderAt('in_progress');
      const response = await attach(order, order.items[0]!.id, form());
      assert.equal(response.statusCode, status, response.body);
      assert.equal(response.json().field, 'file');
      assert.equal(data().labOrders.get(order.id)!.items[0]!.result, null);
    });
  }

  it('is open to the portal patient on his own validated order', async () => {
    const own = [...data().labOrders.values()].find((order) => order.patient === patientId('Gueye') && order.status === 'validated' && order.items.some((item) => item.result?.attachment));
    const validated = own ?? [...data().labOrders.values()].find((order) => order.patient === patientId('Gueye') && order.status === 'validated')!;
    const item = validated.items[0]!;
    item.result!.attachment = { name: 'scan.pdf', bytes: PDF };
    const served = await call('patient', 'GET', `/laboratory/orders/${validated.id}/items/${item.id}/attachment/`);
    assert.deepEqual([served.statusCode, served.rawPayload], [200, PDF]);
  });
});

describe('corrections', () => {
  const refusals: { label: string; body: Record<string, unknown>; field: string }[] = [
    { label: 'a blank value', body: { value: '  ', comment: '', reason: 'Erreur de saisie' }, field: 'value' },
    { label: 'a value over 100 characters', body: { value: '1'.repeat(101), comment: '', reason: 'Erreur de saisie' }, field: 'value' },
    { label: 'a blank reason', body: { value: '4.4', comment: '', reason: ' ' }, field: 'reason' },
    { label: 'no reason', body: { value: '4.4', comment: '' }, field: 'reason' },
  ];
  for (const { label, body, field } of refusals) {
    it(`refuses ${label} on ${field}`, async () => {
      const order = await orderAt('validated');
      const response = await call('labtech', 'POST', `/laboratory/orders/${order.id}/items/${order.items[1]!.id}/correct/`, body);
      assert.deepEqual([response.statusCode, response.json().field], [400, field]);
      assert.equal(data().labOrders.get(order.id)!.items[1]!.history.length, 0);
    });
  }

  it('moves each replaced value to the history with the reason it was replaced for, and flags the new value', async () => {
    const order = await orderAt('validated');
    const item = order.items[1]!.id;
    const correct = (value: string, reason: string) => succeeded(call('labtech', 'POST', `/laboratory/orders/${order.id}/items/${item}/correct/`, { value, comment: '', reason }));
    await correct('5.6', 'Valeur relue sur l’automate');
    const twice: Order = await correct('4.4', 'Second contrôle');
    const corrected = twice.items[1]!;
    assert.deepEqual([corrected.result!.value, corrected.result!.is_abnormal, corrected.result!.correction_reason], ['4.4', false, 'Second contrôle']);
    assert.deepEqual(corrected.history.map((entry) => [entry.value, entry.reason]), [['4.1', 'Valeur relue sur l’automate'], ['5.6', 'Second contrôle']]);
    assert.equal(twice.has_abnormal, false);
    assert.equal((await call('doctor', 'POST', `/laboratory/orders/${order.id}/items/${item}/correct/`, { value: '1', comment: '', reason: 'x' })).statusCode, 403);
  });
});

describe('validation bills the tests', () => {
  const invoicesOf = async (patient: number) => (await h.app.inject({ method: 'GET', url: `/__test__/invoices?patient=${patient}` })).json();

  it("adds one line a test to the patient's draft, numbers it, and recomputes the totals", async () => {
    const awa = patientId('Diop');
    const [draftBefore] = (await invoicesOf(awa)).filter((invoice: { status: string }) => invoice.status === 'draft');
    assert.equal(draftBefore.number, null);
    const order = await orderAt('validated');
    assert.equal(order.validated_by_display, 'Mamadou Ndiaye');
    const drafts = (await invoicesOf(awa)).filter((invoice: { status: string }) => invoice.status === 'draft');
    assert.equal(drafts.length, 1);
    const draft = drafts[0];
    assert.equal(draft.id, draftBefore.id);
    assert.equal(order.invoice_number, draft.number);
    assert.match(draft.number, /^FAC-2026-\d{5}$/);
    const numbers = [...data().invoices.values()].map((invoice) => invoice.number);
    assert.equal(numbers.filter((number) => number === draft.number).length, 1);
    assert.deepEqual(
      draft.lines.slice(1).map((line: { description: string; quantity: number; unit_price: string }) => [line.description, line.quantity, line.unit_price]),
      [[`Glycémie à jeun (GLY) — ${order.number}`, 1, '3800.00'], [`Kaliémie (K) — ${order.number}`, 1, '4000.00']],
    );
    // 18,000 already on the draft, and VAT of 18 % included: 25,800 × 0.18 ÷ 1.18.
    assert.deepEqual([draft.total_amount, draft.vat_amount, draft.balance_due], ['25800.00', '3935.59', '25800.00']);
  });

  it('opens a numbered draft for a patient who has none', async () => {
    const cheikh = patientId('Ndiaye');
    const before = (await invoicesOf(cheikh)).length;
    const order = await newOrder({ patient: cheikh, tests: [testId('CRP')] });
    for (const [action, user] of [['collect', 'labtech'], ['start', 'labtech']]) await succeeded(step(order, action!, user!));
    await succeeded(results(order, ['12']));
    await succeeded(step(order, 'complete', 'labtech'));
    const validated: Order = await succeeded(step(order, 'validate', 'doctor'));
    const after = await invoicesOf(cheikh);
    assert.equal(after.length, before + 1);
    const opened = after.at(-1);
    assert.deepEqual([opened.status, opened.number, opened.total_amount, opened.vat_amount], ['draft', validated.invoice_number, '3500.00', '533.90']);
  });

  it('answers the test controls with 400 without their key and 404 for an unknown one', async () => {
    const statuses = await Promise.all(
      ['/__test__/invoices', '/__test__/invoices?patient=999999', '/__test__/invoices?patient=1x', '/__test__/notifications', '/__test__/notifications?username=nobody'].map(
        async (url) => (await h.app.inject({ method: 'GET', url })).statusCode,
      ),
    );
    assert.deepEqual(statuses, [400, 404, 404, 400, 404]);
  });
});

describe('the report', () => {
  it('prints the clinic, the patient, the prescriber, the values with their ranges, the mark and the corrections, in the request language', async () => {
    const order = await orderAt('validated');
    await succeeded(call('labtech', 'POST', `/laboratory/orders/${order.id}/items/${order.items[1]!.id}/correct/`, { value: '5.6', comment: '', reason: 'Valeur relue' }));
    for (const [language, expected] of [
      ['fr', ["Résultats d'analyses", 'Clinique Démo Korvel', 'Awa Diop', 'Dr Mamadou Ndiaye', order.number, '0,7 – 1,1', '3,5 – 5', '5.6 *', 'Hors norme', 'Kaliémie : 4.1 remplacé par 5.6 le 11/03/2026 10:30. Motif : Valeur relue']],
      ['en', ['Laboratory results', 'Ordering doctor', '0.7 – 1.1', 'Out of range', 'Kaliémie: 4.1 replaced by 5.6 on Mar 11, 2026 10:30. Reason: Valeur relue']],
    ] as const) {
      const response = await call('doctor', 'GET', `/laboratory/orders/${order.id}/pdf/`, undefined, language);
      assert.equal(response.statusCode, 200, response.body);
      assert.equal(response.headers['content-type'], 'application/pdf');
      const text = (await pdfText(response.rawPayload)).pages.flat().join('\n');
      for (const piece of expected) assert.ok(text.includes(piece), `${piece} in ${text}`);
      assert.ok(!text.includes('\uFFFD'), 'every sign printed');
    }
  });

  it('prints "≥" and "≤" as they are', async () => {
    const order = await newOrder({ tests: [testId('HDL'), testId('CRP')] });
    Object.assign(data().labOrders.get(order.id)!, { status: 'validated' });
    const response = await call('admin', 'GET', `/laboratory/orders/${order.id}/pdf/`, undefined, 'en');
    const text = (await pdfText(response.rawPayload)).pages.flat().join('\n');
    assert.ok(text.includes('≥ 0.4') && text.includes('≤ 6'), text);
  });

  it('is for the prescriber, an administrator and the patient, once validated', async () => {
    const order = await orderAt('validated');
    const statuses = Object.fromEntries(
      await Promise.all(['doctor', 'admin', 'labtech', 'admindoc', 'nurse'].map(async (user) => [user, (await call(user, 'GET', `/laboratory/orders/${order.id}/pdf/`)).statusCode])),
    );
    assert.deepEqual(statuses, { doctor: 200, admin: 200, labtech: 403, admindoc: 200, nurse: 403 });
    const pending = await orderAt('completed');
    assert.equal((await call('doctor', 'GET', `/laboratory/orders/${pending.id}/pdf/`)).statusCode, 400);
    const own = [...data().labOrders.values()].find((candidate) => candidate.patient === patientId('Gueye') && candidate.status === 'validated')!;
    assert.equal((await call('patient', 'GET', `/laboratory/orders/${own.id}/pdf/`)).statusCode, 200);
  });
});

describe('the demo laboratory', () => {
  it('has a catalogue with two archived tests, and orders in every status, billed once validated', () => {
    const tests = [...data().labTests.values()];
    assert.ok(tests.length >= 30);
    assert.equal(tests.filter((test) => !test.is_active).length, 2);
    const orders = [...data().labOrders.values()];
    assert.deepEqual(new Set(orders.map((order) => order.status)), new Set(['requested', 'collected', 'in_progress', 'completed', 'validated', 'cancelled']));
    assert.ok(orders.every((order) => (order.status === 'validated') === (order.invoice !== null)));
    assert.ok(orders.some((order) => order.items.some((item) => item.history.length > 0)));
    assert.ok(orders.some((order) => order.items.some((item) => item.result?.attachment)));
    assert.ok(orders.some((order) => order.items.some((item) => item.result?.is_abnormal)));
    assert.ok(orders.every((order) => order.created_at <= NOW.replace('Z', '.000Z')), 'nothing made after the clock');
  });

  it('seeds as many orders as asked', async () => {
    const big = await harness({ seedLabOrders: 20_000 });
    try {
      const { labOrders } = big.context.store.data;
      assert.equal(labOrders.size, 20_000);
      assert.equal(new Set([...labOrders.values()].map((order) => order.number)).size, 20_000);
      const now = new Date().toISOString();
      assert.ok([...labOrders.values()].every((order) => order.created_at <= now), 'nothing made after the clock');
    } finally {
      await big.app.close();
    }
  });
});
