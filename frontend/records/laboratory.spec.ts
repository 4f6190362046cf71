import { describe, expect, it } from 'vitest';

import {
  Bound,
  Drafts,
  LAB_ORDER_STATUSES,
  LAB_ORDER_STATUS_TONES,
  LabOrder,
  LabOrderItem,
  LabOrderStatus,
  hasUnsavedDrafts,
  labOrderFlags,
  labTestBody,
  labTestModel,
  maxBelowMin,
  rebuildDrafts,
  referenceRange,
  resultEntries,
} from './laboratory';

describe('referenceRange', () => {
  it.each<{ low: Bound | undefined; high: Bound | undefined; en: string; fr: string }>([
    { low: 3.5, high: 5, en: '3.5 – 5', fr: '3,5 – 5' },
    { low: '12.50', high: null, en: '≥ 12.5', fr: '≥ 12,5' },
    { low: null, high: 200, en: '≤ 200', fr: '≤ 200' },
    { low: null, high: null, en: '—', fr: '—' },
    { low: 0, high: 0, en: '0 – 0', fr: '0 – 0' },
    { low: '0.00', high: null, en: '≥ 0', fr: '≥ 0' },
    { low: null, high: '0', en: '≤ 0', fr: '≤ 0' },
    { low: '4.0', high: '10.000', en: '4 – 10', fr: '4 – 10' },
    { low: '-1.50', high: '2.5', en: '-1.5 – 2.5', fr: '-1,5 – 2,5' },
    { low: '', high: undefined, en: '—', fr: '—' },
  ])('($low, $high) reads "$en", in French "$fr"', ({ low, high, en, fr }) => {
    expect(referenceRange(low, high, 'en')).toBe(en);
    expect(referenceRange(low, high, 'fr')).toBe(fr);
  });

  it('uses the en dash, the signs and the em dash themselves', () => {
    expect([...referenceRange(1, 2, 'en')].map((c) => c.codePointAt(0))).toContain(0x2013);
    expect(referenceRange(1, null, 'en').codePointAt(0)).toBe(0x2265);
    expect(referenceRange(null, 1, 'en').codePointAt(0)).toBe(0x2264);
    expect(referenceRange(null, null, 'en').codePointAt(0)).toBe(0x2014);
  });
});

describe('order status tones', () => {
  it('gives every status its own tone, whatever the shared table says', () => {
    expect(LAB_ORDER_STATUSES.map((status) => LAB_ORDER_STATUS_TONES[status])).toEqual([
      'warning',
      'info',
      'info',
      'warning',
      'success',
      'neutral',
    ]);
  });
});

describe('the test form', () => {
  it.each([
    {
      label: 'a new test',
      test: null,
      model: { code: '', name: '', price: 0, unit: '', reference_min: null, reference_max: null },
    },
    {
      label: 'decimal text bounds and price',
      test: { id: 1, code: 'GLY', name: 'Glycémie', price: '2500.00', unit: 'g/L', reference_min: '2.50', reference_max: null, is_active: true },
      model: { code: 'GLY', name: 'Glycémie', price: 2500, unit: 'g/L', reference_min: 2.5, reference_max: null },
    },
    {
      label: 'a bound of zero',
      test: { id: 2, code: 'CRP', name: 'CRP', price: '0', unit: '', reference_min: '0.00', reference_max: 6, is_active: true },
      model: { code: 'CRP', name: 'CRP', price: 0, unit: '', reference_min: 0, reference_max: 6 },
    },
  ])('starts from $label', ({ test, model }) => {
    expect(labTestModel(test)).toEqual(model);
  });

  it.each([
    { label: 'bounds as numbers', min: 2.5, max: 7, body: { reference_min: 2.5, reference_max: 7 } },
    { label: 'a cleared bound as null', min: '' as const, max: 7, body: { reference_min: null, reference_max: 7 } },
    { label: 'a null bound as null', min: 1, max: null, body: { reference_min: 1, reference_max: null } },
    { label: 'an unreadable number as null', min: Number.NaN, max: 0, body: { reference_min: null, reference_max: 0 } },
  ])('sends all six keys, $label', ({ min, max, body }) => {
    const sent = labTestBody({ code: 'NFS', name: 'Numération', price: 3000, unit: '', reference_min: min, reference_max: max });
    expect(sent).toEqual({ code: 'NFS', name: 'Numération', price: 3000, unit: '', ...body });
    expect(Object.keys(sent)).toEqual(['code', 'name', 'price', 'unit', 'reference_min', 'reference_max']);
  });

  it.each([
    { min: 10, max: 5, refused: true },
    { min: 5, max: 5, refused: false },
    { min: 9, max: 10, refused: false },
    { min: null, max: 5, refused: false },
    { min: 10, max: '' as const, refused: false },
    { min: 0, max: -1, refused: true },
  ])('upper bound $max under lower bound $min: refused $refused', ({ min, max, refused }) => {
    expect(maxBelowMin(min, max)).toBe(refused);
  });
});

function order(status: LabOrderStatus, doctor = 7): Pick<LabOrder, 'doctor' | 'status'> {
  return { doctor, status };
}

describe('labOrderFlags', () => {
  const shown = (flags: ReturnType<typeof labOrderFlags>) =>
    (Object.keys(flags) as (keyof typeof flags)[]).filter((flag) => flag.startsWith('can') && flags[flag]);

  it.each<{ label: string; roles: string[]; doctorId: number | null; status: LabOrderStatus; flags: string[] }>([
    { label: 'technician, requested', roles: ['lab_technician'], doctorId: null, status: 'requested', flags: ['canCollect'] },
    { label: 'technician, collected', roles: ['lab_technician'], doctorId: null, status: 'collected', flags: ['canStart'] },
    { label: 'technician, in progress', roles: ['lab_technician'], doctorId: null, status: 'in_progress', flags: ['canEnter'] },
    { label: 'technician, completed', roles: ['lab_technician'], doctorId: null, status: 'completed', flags: [] },
    { label: 'technician, validated', roles: ['lab_technician'], doctorId: null, status: 'validated', flags: ['canCorrect'] },
    { label: 'technician, cancelled', roles: ['lab_technician'], doctorId: null, status: 'cancelled', flags: [] },
    { label: 'prescriber, requested', roles: ['doctor'], doctorId: 7, status: 'requested', flags: ['canCancel'] },
    { label: 'prescriber, completed', roles: ['doctor'], doctorId: 7, status: 'completed', flags: ['canValidate'] },
    { label: 'prescriber, validated', roles: ['doctor'], doctorId: 7, status: 'validated', flags: ['canPrint'] },
    { label: 'prescriber, in progress', roles: ['doctor'], doctorId: 7, status: 'in_progress', flags: [] },
    { label: 'another doctor, requested', roles: ['doctor'], doctorId: 8, status: 'requested', flags: [] },
    { label: 'another doctor, completed', roles: ['doctor'], doctorId: 8, status: 'completed', flags: [] },
    { label: 'another doctor, validated', roles: ['doctor'], doctorId: 8, status: 'validated', flags: [] },
    { label: 'administrator, requested', roles: ['clinic_admin'], doctorId: null, status: 'requested', flags: ['canCancel'] },
    { label: 'administrator, completed', roles: ['clinic_admin'], doctorId: null, status: 'completed', flags: [] },
    { label: 'administrator, validated', roles: ['clinic_admin'], doctorId: null, status: 'validated', flags: ['canPrint'] },
    {
      label: 'technician and administrator, requested',
      roles: ['lab_technician', 'clinic_admin'],
      doctorId: null,
      status: 'requested',
      flags: ['canCollect', 'canCancel'],
    },
    {
      label: 'technician and prescriber, validated',
      roles: ['doctor', 'lab_technician'],
      doctorId: 7,
      status: 'validated',
      flags: ['canCorrect', 'canPrint'],
    },
    // The profile, not the role, makes the prescriber.
    { label: 'prescriber profile without the doctor role', roles: ['clinic_admin'], doctorId: 7, status: 'completed', flags: ['canValidate'] },
    { label: 'nurse, requested', roles: ['nurse'], doctorId: null, status: 'requested', flags: [] },
  ])('$label', ({ roles, doctorId, status, flags }) => {
    expect(shown(labOrderFlags(roles, doctorId, order(status)))).toEqual(flags);
  });

  it.each([null, undefined])('never makes a doctor without a profile (%s) the prescriber', (doctorId) => {
    // An order whose doctor is missing must not match a missing profile.
    const flags = labOrderFlags(['doctor'], doctorId, { doctor: null as unknown as number, status: 'completed' });
    expect(flags.isPrescriber).toBe(false);
    expect(flags.canValidate).toBe(false);
  });

  it('gives nothing while no order is on screen', () => {
    expect(shown(labOrderFlags(['lab_technician', 'clinic_admin'], 7, null))).toEqual([]);
  });
});

function item(id: number, value: string | null, comment = ''): LabOrderItem {
  return {
    id,
    test_name: `Test ${id}`,
    test_code: `T${id}`,
    unit: 'g/L',
    reference_min: null,
    reference_max: null,
    result:
      value === null
        ? null
        : {
            value,
            comment,
            is_abnormal: false,
            entered_by_display: 'Technicien',
            entered_at: '2026-12-01T08:00:00Z',
            correction_reason: null,
            attachment_name: null,
          },
  };
}

function labOrder(...items: LabOrderItem[]): LabOrder {
  return {
    id: 1,
    number: 'LAB-2026-00001',
    status: 'in_progress',
    has_abnormal: false,
    patient_display: 'Awa Diop (PAT-2026-00003)',
    doctor: 7,
    doctor_display: 'Dr Ndiaye',
    created_at: '2026-12-01T07:00:00Z',
    collected_at: null,
    validated_at: null,
    validated_by_display: '',
    invoice_number: null,
    clinical_note: '',
    items,
  };
}

describe('results to save', () => {
  const stored = labOrder(item(1, null), item(2, null), item(3, '5.1', 'hémolysé'), item(4, null));

  it.each<{ label: string; drafts: Drafts; sent: { item: number; value: string; comment: string }[] }>([
    {
      label: 'every field blank: nothing',
      drafts: { 1: { value: '', comment: '' }, 2: { value: '  ', comment: ' ' }, 4: { value: '', comment: '' } },
      sent: [],
    },
    {
      label: 'trimmed values and comments, in item order',
      drafts: { 2: { value: ' 4.2 ', comment: '' }, 1: { value: '7', comment: ' à jeun ' } },
      sent: [
        { item: 1, value: '7', comment: 'à jeun' },
        { item: 2, value: '4.2', comment: '' },
      ],
    },
    { label: 'a comment alone, with an empty value', drafts: { 4: { value: '', comment: 'non prélevé' } }, sent: [{ item: 4, value: '', comment: 'non prélevé' }] },
    { label: 'a saved result again, unchanged', drafts: { 3: { value: '5.1', comment: 'hémolysé' } }, sent: [{ item: 3, value: '5.1', comment: 'hémolysé' }] },
  ])('$label', ({ drafts, sent }) => {
    expect(resultEntries(stored, drafts)).toEqual(sent);
  });

  it.each<{ label: string; drafts: Drafts; unsaved: boolean }>([
    { label: 'drafts as saved', drafts: { 1: { value: '', comment: '' }, 3: { value: '5.1', comment: 'hémolysé' } }, unsaved: false },
    { label: 'only spaces around a saved value', drafts: { 3: { value: ' 5.1 ', comment: 'hémolysé' } }, unsaved: false },
    { label: 'a value typed in an empty item', drafts: { 1: { value: '6', comment: '' } }, unsaved: true },
    { label: 'a saved value changed', drafts: { 3: { value: '5.2', comment: 'hémolysé' } }, unsaved: true },
    { label: 'a saved comment changed', drafts: { 3: { value: '5.1', comment: '' } }, unsaved: true },
  ])('Complete saves first after $label: $unsaved', ({ drafts, unsaved }) => {
    expect(hasUnsavedDrafts(stored, drafts)).toBe(unsaved);
  });
});

describe('rebuildDrafts', () => {
  const before = labOrder(item(1, null), item(2, '4.0'), item(3, null));

  it('takes every saved result for a first order', () => {
    expect(rebuildDrafts(before, null)).toEqual({
      1: { value: '', comment: '' },
      2: { value: '4.0', comment: '' },
      3: { value: '', comment: '' },
    });
  });

  it('keeps what was typed in other items when one item changes on the server', () => {
    const typed: Drafts = { 1: { value: '6.3', comment: '' }, 2: { value: '4.0', comment: 'revu' }, 3: { value: '', comment: '' } };
    // Item 3 received a PDF: its result now exists with an empty value.
    const after = labOrder(item(1, null), item(2, '4.0'), item(3, ''));
    after.items[2].result!.attachment_name = 'cr.pdf';
    expect(rebuildDrafts(after, { order: before, drafts: typed })).toEqual(typed);
  });

  it.each<{ label: string; after: LabOrder; typed: Drafts; rebuilt: Drafts }>([
    {
      label: 'an item whose saved value changed takes it, over what was typed',
      after: labOrder(item(1, null), item(2, '4.4'), item(3, null)),
      typed: { 1: { value: '', comment: '' }, 2: { value: '9', comment: '' }, 3: { value: '', comment: '' } },
      rebuilt: { 1: { value: '', comment: '' }, 2: { value: '4.4', comment: '' }, 3: { value: '', comment: '' } },
    },
    {
      label: 'an item whose saved comment changed takes it',
      after: labOrder(item(1, null), item(2, '4.0', 'contrôlé'), item(3, null)),
      typed: { 1: { value: '1', comment: '' }, 2: { value: '4.0', comment: 'x' }, 3: { value: '', comment: '' } },
      rebuilt: { 1: { value: '1', comment: '' }, 2: { value: '4.0', comment: 'contrôlé' }, 3: { value: '', comment: '' } },
    },
    {
      label: 'an item the user had not edited takes its new saved value',
      after: labOrder(item(1, '5'), item(2, '4.0'), item(3, null)),
      typed: { 1: { value: '', comment: '' }, 2: { value: '4.0', comment: '' }, 3: { value: '8', comment: '' } },
      rebuilt: { 1: { value: '5', comment: '' }, 2: { value: '4.0', comment: '' }, 3: { value: '8', comment: '' } },
    },
  ])('$label', ({ after, typed, rebuilt }) => {
    expect(rebuildDrafts(after, { order: before, drafts: typed })).toEqual(rebuilt);
  });

  it('rebuilds an item the previous order did not have', () => {
    const after = labOrder(item(1, null), item(2, '4.0'), item(3, null), item(9, '1'));
    const typed: Drafts = { 1: { value: '2', comment: '' }, 9: { value: 'stale', comment: '' } };
    expect(rebuildDrafts(after, { order: before, drafts: typed })[9]).toEqual({ value: '1', comment: '' });
  });
});
