import { afterEach, describe, expect, it } from 'vitest';

import { VisitFormState, VisitLog, beganOn, historyQuery, noHistoryFilters, visitBody, visitFormFor } from './visit';

// Tests run in Node, which reads TZ again whenever it changes.
declare const process: { env: Record<string, string | undefined> };

function visit(change: Partial<VisitLog>): VisitLog {
  return {
    id: 9,
    visitor_name: 'Fatou Sarr',
    visitor_phone: '',
    visitor_type: 'patient_visit',
    purpose: 'Visite familiale',
    visited_admission: null,
    visited_staff: null,
    visited_free_text: '',
    visited_display: '',
    checked_in_at: '2026-03-05T09:00:00Z',
    checked_out_at: null,
    is_present: true,
    auto_closed: false,
    ...change,
  };
}

const MODEL = { visitor_name: ' Fatou Sarr ', visitor_phone: ' 77 000 ', visitor_type: 'companion' as const, purpose: ' Livraison ' };

describe('the visit body', () => {
  it.each<{ label: string; state: Omit<VisitFormState, 'model'>; visited: Record<string, unknown> }>([
    {
      label: 'an admitted patient chosen',
      state: { chosen: { kind: 'admission', id: 12, label: 'Chambre 104 — lit B' }, targetText: 'Chambre 104 — lit B' },
      visited: { visited_admission: 12, visited_staff: null, visited_free_text: '' },
    },
    {
      label: 'a staff member chosen',
      state: { chosen: { kind: 'staff', id: 5, label: 'Aminata Fall' }, targetText: 'Aminata Fall' },
      visited: { visited_admission: null, visited_staff: 5, visited_free_text: '' },
    },
    {
      label: 'free text, trimmed',
      state: { chosen: null, targetText: '  Service comptable  ' },
      visited: { visited_admission: null, visited_staff: null, visited_free_text: 'Service comptable' },
    },
    {
      label: 'nobody named',
      state: { chosen: null, targetText: '   ' },
      visited: { visited_admission: null, visited_staff: null, visited_free_text: '' },
    },
  ])('$label: one target only, the other texts untrimmed', ({ state, visited }) => {
    expect(visitBody({ model: MODEL, ...state })).toEqual({
      visitor_name: ' Fatou Sarr ',
      visitor_phone: ' 77 000 ',
      visitor_type: 'companion',
      purpose: ' Livraison ',
      ...visited,
    });
  });
});

describe('a correction pre-fills the form from the stored visit', () => {
  it.each([
    {
      label: 'an admitted patient, shown by location only',
      stored: { visited_admission: 12, visited_display: 'Chambre 104 — lit B' },
      chosen: { kind: 'admission', id: 12, label: 'Chambre 104 — lit B' },
    },
    { label: 'a staff member', stored: { visited_staff: 5, visited_display: 'Aminata Fall' }, chosen: { kind: 'staff', id: 5, label: 'Aminata Fall' } },
    { label: 'a free text', stored: { visited_free_text: 'Service comptable', visited_display: 'Service comptable' }, chosen: null },
    { label: 'nobody', stored: {}, chosen: null },
  ])('$label', ({ stored, chosen }) => {
    const state = visitFormFor(visit({ visitor_phone: '77 000', ...stored }));
    expect(state.chosen).toEqual(chosen);
    expect(state.targetText).toBe(stored.visited_display ?? '');
    expect(state.model).toEqual({ visitor_name: 'Fatou Sarr', visitor_phone: '77 000', visitor_type: 'patient_visit', purpose: 'Visite familiale' });
  });

  it('saved unchanged, a free-text visit stays free text and a chosen one keeps its id', () => {
    expect(visitBody(visitFormFor(visit({ visited_free_text: 'Service  ', visited_display: ' Service ' })))).toMatchObject({
      visited_admission: null,
      visited_staff: null,
      visited_free_text: 'Service',
    });
    expect(visitBody(visitFormFor(visit({ visited_staff: 5, visited_display: 'Aminata Fall' })))).toMatchObject({
      visited_staff: 5,
      visited_free_text: '',
    });
  });
});

describe('a visit began today', () => {
  const machineZone = process.env['TZ'];
  afterEach(() => {
    process.env['TZ'] = machineZone;
  });

  // Lagos is UTC+1 all year: 23:30 UTC on the 4th is already the 5th there.
  it.each([
    { zone: 'Africa/Lagos', at: '2026-03-04T23:30:00Z', today: '2026-03-05', began: true },
    { zone: 'Africa/Lagos', at: '2026-03-04T22:59:00Z', today: '2026-03-05', began: false },
    { zone: 'Africa/Lagos', at: '2026-03-05T22:59:59Z', today: '2026-03-05', began: true },
    { zone: 'Africa/Lagos', at: '2026-03-05T23:00:00Z', today: '2026-03-05', began: false },
    { zone: 'Asia/Kolkata', at: '2026-03-04T18:30:00Z', today: '2026-03-05', began: true },
    { zone: 'UTC', at: '2026-03-04T23:30:00Z', today: '2026-03-05', began: false },
    { zone: 'UTC', at: 'not a date', today: '2026-03-05', began: false },
  ])('in $zone, a check-in at $at began on $today: $began', ({ zone, at, today, began }) => {
    process.env['TZ'] = zone;
    expect(beganOn(visit({ checked_in_at: at }), today)).toBe(began);
  });
});

describe('the history query', () => {
  it.each([
    { label: 'no filter', filters: {}, query: {} },
    {
      label: 'every filter',
      filters: { visitor_type: 'supplier', search: 'sarr', date_from: new Date(2026, 2, 1, 23, 30), date_to: new Date(2026, 2, 5) },
      query: { visitor_type: 'supplier', search: 'sarr', date_from: '2026-03-01', date_to: '2026-03-05' },
    },
  ])('$label', ({ filters, query }) => {
    expect(historyQuery({ ...noHistoryFilters(), ...filters })).toEqual(query);
  });
});
