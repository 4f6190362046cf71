/** The hospital pages against the stand-in: the board and stays as the API has them, raw refusals, bodies sent. */
import type { Browser, Locator, Page } from 'playwright-core';

import type { Client } from '../support/client';
import { type Lang, api, openAs, sessionOf } from '../support/session';
import { STAND_IN_URL } from '../support/stand-in';
import { openSelect } from '../support/page';

export interface BoardBed {
  id: number;
  label: string;
  room_number: string;
  department: number;
  department_name: string;
  status: 'free' | 'occupied' | 'cleaning' | 'out_of_service';
  current_stay: { id: number; patient_display: string } | null;
}

export interface Stay {
  id: number;
  number: string;
  status: string;
  patient: number;
  patient_display: string;
  department: number;
  department_name: string;
  room_number: string | null;
  bed_label: string | null;
  nights?: number | null;
  invoice_number: string | null;
}

interface Page_<T> {
  count: number;
  results: T[];
}

export const board = () => api<BoardBed[]>('admin', 'GET', '/hospitalization/beds/board/');

export async function stays(status: string): Promise<Stay[]> {
  return (await api<Page_<Stay>>('admin', 'GET', `/hospitalization/admissions/?status=${status}&page_size=200`)).results;
}

export interface DemoPatient {
  id: number;
  first_name: string;
  last_name: string;
  patient_number: string;
}

/** A patient the doctor sees, with no planned or current stay, who may be admitted. */
export async function patientWithoutStay(doctor = 'doctor'): Promise<DemoPatient> {
  return (await patientsWithoutStay(doctor))[0];
}

/** The patients a doctor sees with no planned or current stay, in the patient list's order. */
export async function patientsWithoutStay(doctor = 'doctor'): Promise<DemoPatient[]> {
  const busy = new Set([...(await stays('planned')), ...(await stays('admitted'))].map((stay) => stay.patient));
  const patients = await api<Page_<DemoPatient>>(doctor, 'GET', '/patients/?page_size=100');
  const free = patients.results.filter((patient) => !busy.has(patient.id));
  if (free.length < 2) throw new Error('too few demo patients without a stay');
  return free;
}

/** A call that the stand-in refuses, with its status and body, in a language. */
export async function refused(username: string, method: string, path: string, body: unknown, lang: Lang): Promise<{ status: number; body: { message: string; field: string | null } }> {
  const session = await sessionOf(username);
  const response = await fetch(`${STAND_IN_URL}/api/v1${path}`, {
    method,
    headers: { authorization: `Bearer ${session.access}`, 'content-type': 'application/json', 'accept-language': lang },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: (await response.json()) as { message: string; field: string | null } };
}

/** The body of the last request of that method to an address ending in `path`. */
export function bodySent(client: Client, method: string, path: string): unknown {
  const request = client.requests.filter((r) => r.method() === method && new URL(r.url()).pathname.endsWith(path)).at(-1);
  if (!request) throw new Error(`no ${method} ${path}`);
  return request.postDataJSON();
}

/** The API paths the page read, query included, under the API base. */
export function readsOf(client: Client): string[] {
  return client.requests
    .filter((r) => r.method() === 'GET' && r.url().includes('/api/v1/'))
    .map((r) => {
      const url = new URL(r.url());
      return url.pathname.replace(/^.*\/api\/v1/, '') + url.search;
    });
}

export async function openWard(browser: Browser, username: string, address: string, lang: Lang, viewport?: { width: number; height: number }): Promise<Client> {
  return openAs(browser, username, address, { lang, viewport: viewport ?? { width: 1440, height: 900 } });
}

/** A kit select's option, by its text, in the open panel. */
export async function pick(page: Page, select: Locator, option: string | RegExp): Promise<void> {
  await openSelect(page, select);
  await page.locator('.cdk-overlay-pane mat-option', { hasText: option }).first().click();
  await page.locator('.cdk-overlay-pane mat-option').first().waitFor({ state: 'detached' });
}
