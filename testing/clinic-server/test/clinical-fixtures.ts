/** Lookups into the seeded consultations and prescriptions, by what a reader of the tests recognises. */
import assert from 'node:assert/strict';
import type { Consultation, Prescription } from '../src/model/consultations.ts';
import type { SeedData } from '../src/model/store.ts';
import { type Caller, succeeded } from './helpers.ts';

export function clinicalLookups(data: () => SeedData) {
  const doctorId = (username: string) => [...data().accounts.values()].find((account) => account.username === username)!.doctor_id!;
  const patientId = (last: string) => [...data().patients.values()].find((patient) => patient.last_name === last)!.id;
  const one = <T extends { patient: number; doctor: number; status: string }>(records: Iterable<T>, last: string, username: string, status: string): T => {
    const found = [...records].filter((record) => record.patient === patientId(last) && record.doctor === doctorId(username) && record.status === status);
    assert.ok(found.length > 0, `a seeded record of ${last} by ${username}, ${status}`);
    return found[0]!;
  };
  return {
    doctorId,
    patientId,
    consultation: (last: string, username: string, status: string): Consultation => one(data().consultations.values(), last, username, status),
    prescription: (last: string, username: string, status: string): Prescription => one(data().prescriptions.values(), last, username, status),
  };
}

/**
 * Asserts that the record `id` of `resource` ("consultations",
 * "prescriptions") is both listed and read by each of `seenBy`, and neither
 * listed nor read (404) by each of `hiddenFrom`.
 */
export async function assertScope(call: Caller, resource: string, id: number, seenBy: string[], hiddenFrom: string[]): Promise<void> {
  const listed = async (username: string) =>
    (await succeeded(call(username, 'GET', `/${resource}/?page_size=1000`))).results.some((row: { id: number }) => row.id === id);
  for (const username of seenBy) {
    assert.ok(await listed(username), `${username} lists it`);
    assert.equal((await call(username, 'GET', `/${resource}/${id}/`)).statusCode, 200, `${username} reads it`);
  }
  for (const username of hiddenFrom) {
    assert.ok(!(await listed(username)), `${username} does not list it`);
    assert.equal((await call(username, 'GET', `/${resource}/${id}/`)).statusCode, 404, `${username} cannot read it`);
  }
}
