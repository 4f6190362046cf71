import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { SeedData } from '../src/model/store.ts';
import { addDays, clinicDayOf } from '../src/shared/clinic-clock.ts';
import { harness, type Harness } from './helpers.ts';

const NOW = new Date('2026-03-11T10:30:00Z');
const TODAY = '2026-03-11';

/** What must hold of any seeded set of consultations and prescriptions, demo or benchmark. */
function checkConsistent(data: SeedData) {
  for (const consultation of data.consultations.values()) {
    const day = clinicDayOf(new Date(consultation.date));
    assert.ok(data.patients.has(consultation.patient) && data.doctors.has(consultation.doctor), `consultation ${consultation.id}`);
    // The clinic's day: today's drafts, this week's completed ones, older validated ones.
    if (consultation.status === 'draft') assert.equal(day, TODAY, `draft ${consultation.id}`);
    if (consultation.status === 'completed') assert.ok(day >= addDays(TODAY, -7) && day < TODAY, `completed ${consultation.id} on ${day}`);
    if (consultation.status === 'validated') assert.ok(day < TODAY, `validated ${consultation.id} on ${day}`);
  }
  const itemIds = new Set<number>();
  for (const prescription of data.prescriptions.values()) {
    const consultation = data.consultations.get(prescription.consultation)!;
    assert.deepEqual([prescription.patient, prescription.doctor], [consultation.patient, consultation.doctor], `prescription ${prescription.id}`);
    assert.ok(prescription.items.length >= 1 && prescription.items.length <= 4);
    assert.ok(prescription.items.every((item) => item.quantity >= 1 && item.medication_name !== '' && item.dosage !== ''));
    assert.ok(prescription.created_at <= NOW.toISOString());
    for (const item of prescription.items) itemIds.add(item.id);
  }
  assert.equal(itemIds.size, [...data.prescriptions.values()].reduce((sum, prescription) => sum + prescription.items.length, 0));
  assert.ok(itemIds.size <= data.prescriptionItemSequence.last);
}

let h: Harness;
before(async () => {
  h = await harness();
  h.context.store.reset({ now: NOW });
});
after(() => h.app.close());

describe("the demo clinic's consultations", () => {
  it('lays drafts on today, completed ones on this week and validated ones before, each prescription on its consultation', () => {
    checkConsistent(h.context.store.data);
  });

  it('holds every status, cancelled prescriptions, and records both written and empty', () => {
    const { consultations, prescriptions, medicalRecords } = h.context.store.data;
    const count = <T extends { status: string }>(records: Iterable<T>, status: string) => [...records].filter((record) => record.status === status).length;
    for (const status of ['draft', 'completed', 'validated']) assert.ok(count(consultations.values(), status) >= 3, status);
    assert.ok(count(prescriptions.values(), 'cancelled') >= 1);
    assert.ok(count(prescriptions.values(), 'draft') >= 2 && count(prescriptions.values(), 'validated') >= 3);
    const written = [...medicalRecords.values()].filter((record) => record.allergies !== '' || record.medical_history !== '');
    assert.ok(written.length >= 5 && written.length < medicalRecords.size);
  });
});

describe('the benchmark seed', () => {
  it('gives ten thousand patients tens of thousands of consultations and prescriptions, the demo ones unchanged', async () => {
    const big = await harness({ seedPatients: 10_000 });
    try {
      big.context.store.reset({ now: NOW });
      const { data } = big.context.store;
      assert.ok(data.consultations.size > 20_000, `${data.consultations.size} consultations`);
      assert.ok(data.prescriptions.size > 15_000, `${data.prescriptions.size} prescriptions`);
      checkConsistent(data);
      const demo = h.context.store.data;
      for (const id of demo.consultations.keys()) assert.deepEqual(data.consultations.get(id), demo.consultations.get(id));
      for (const id of demo.prescriptions.keys()) assert.deepEqual(data.prescriptions.get(id), demo.prescriptions.get(id));
    } finally {
      await big.app.close();
    }
  });
});
