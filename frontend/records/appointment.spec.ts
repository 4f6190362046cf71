import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { en } from '../i18n/en';
import { fr } from '../i18n/fr';
import {
  Appointment,
  AppointmentActions,
  appointmentActions,
  appointmentBody,
  appointmentListParams,
  appointmentModel,
  checkedInFromQuery,
  periodFromQuery,
  queueTicket,
  walkInBody,
} from './appointment';

const TODAY = '2026-03-05';

function appointment(change: Partial<Appointment>): Appointment {
  return {
    id: 1,
    patient: 3,
    patient_display: 'Awa Diop',
    doctor: 1,
    doctor_display: 'Dr Moussa Ndiaye',
    department: 1,
    department_display: 'Cardiologie',
    date: TODAY,
    time: '09:30:00',
    reason: 'Contrôle',
    status: 'pending',
    checked_in_at: null,
    ticket_number: 'T-20260305-0001',
    queue_number: null,
    ...change,
  };
}

const CHECKED_IN = { checked_in_at: `${TODAY}T08:55:00Z`, queue_number: 4 };

/** The appointments every role is tried on. */
const ROWS = {
  assignedToday: appointment({}),
  unassignedToday: appointment({ doctor: null, doctor_display: 'Cardiologie' }),
  arrivedConfirmed: appointment({ status: 'confirmed', ...CHECKED_IN }),
  assignedTomorrow: appointment({ date: '2026-03-06' }),
  // A ticket number and a queue number alone do not make an arrival.
  ticketButNoArrival: appointment({ queue_number: 4 }),
  completedArrived: appointment({ status: 'completed', ...CHECKED_IN }),
  cancelledUnassigned: appointment({ status: 'cancelled', doctor: null }),
  noShowToday: appointment({ status: 'no_show' }),
  unassignedArrived: appointment({ status: 'confirmed', doctor: null, ...CHECKED_IN }),
};
type Row = keyof typeof ROWS;

const ROLES = {
  secretary: ['secretary'],
  clinic_admin: ['clinic_admin'],
  doctor: ['doctor'],
  docdesk: ['doctor', 'secretary'],
  nurse: ['nurse'],
} as const;

/** The actions offered, by name, in the row's order. */
function offered(actions: AppointmentActions): string[] {
  return Object.entries(actions)
    .filter(([, on]) => on)
    .map(([name]) => name);
}

const ALL_OPEN = ['confirm', 'edit', 'complete', 'noShow', 'cancel'];
const CONFIRMED_OPEN = ['edit', 'complete', 'noShow', 'cancel'];

const FRONT_DESK: Record<Row, string[]> = {
  assignedToday: ['assign', 'checkIn', 'printSlip', ...ALL_OPEN],
  unassignedToday: ['assign', 'checkIn', 'printSlip', ...ALL_OPEN],
  arrivedConfirmed: ['assign', 'printTicket', ...CONFIRMED_OPEN],
  assignedTomorrow: ['assign', 'printSlip', ...ALL_OPEN],
  ticketButNoArrival: ['assign', 'checkIn', 'printSlip', ...ALL_OPEN],
  completedArrived: ['printTicket'],
  cancelledUnassigned: [],
  noShowToday: [],
  unassignedArrived: ['assign', 'printTicket', ...CONFIRMED_OPEN],
};

const EXPECTED: Record<keyof typeof ROLES, Record<Row, string[]>> = {
  secretary: FRONT_DESK,
  clinic_admin: FRONT_DESK,
  // A front-desk role switches taking off, even for a doctor.
  docdesk: FRONT_DESK,
  doctor: {
    assignedToday: ['checkIn', 'printSlip', ...ALL_OPEN],
    unassignedToday: ['take'],
    arrivedConfirmed: ['printTicket', ...CONFIRMED_OPEN],
    assignedTomorrow: ['printSlip', ...ALL_OPEN],
    ticketButNoArrival: ['checkIn', 'printSlip', ...ALL_OPEN],
    completedArrived: ['printTicket'],
    cancelledUnassigned: [],
    noShowToday: [],
    unassignedArrived: ['take', 'printTicket'],
  },
  nurse: {
    assignedToday: [],
    unassignedToday: [],
    arrivedConfirmed: ['printTicket'],
    assignedTomorrow: [],
    ticketButNoArrival: [],
    completedArrived: ['printTicket'],
    cancelledUnassigned: [],
    noShowToday: [],
    unassignedArrived: ['printTicket'],
  },
};

describe('the actions a user may take on an appointment', () => {
  const cases = Object.entries(EXPECTED).flatMap(([role, rows]) =>
    Object.entries(rows).map(([row, actions]) => ({ role: role as keyof typeof ROLES, row: row as Row, actions })),
  );

  it.each(cases)('$role on $row: $actions', ({ role, row, actions }) => {
    expect(offered(appointmentActions(ROLES[role], ROWS[row], TODAY))).toEqual(actions);
  });

  it('offers check-in only on the appointment day itself', () => {
    const yesterday = appointment({ date: '2026-03-04' });
    expect(appointmentActions(['secretary'], yesterday, TODAY).checkIn).toBe(false);
    expect(appointmentActions(['secretary'], yesterday, '2026-03-04').checkIn).toBe(true);
  });

  it('gives a user with no staff role nothing but the ticket of an arrival', () => {
    expect(offered(appointmentActions([], ROWS.arrivedConfirmed, TODAY))).toEqual(['printTicket']);
    expect(offered(appointmentActions([], ROWS.assignedToday, TODAY))).toEqual([]);
  });
});

describe('queueTicket', () => {
  let transloco: TranslocoService;

  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })] });
    transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
  });

  it.each([
    { lang: 'fr', queue: 5, department: 'Cardiologie', text: 'Cardiologie — N° 005' },
    { lang: 'fr', queue: 7, department: 'Pédiatrie', text: 'Pédiatrie — N° 007' },
    { lang: 'fr', queue: 42, department: 'Cardiologie', text: 'Cardiologie — N° 042' },
    { lang: 'fr', queue: 1234, department: 'Cardiologie', text: 'Cardiologie — N° 1234' },
    { lang: 'fr', queue: 5, department: null, text: 'Générale — N° 005' },
    { lang: 'fr', queue: 5, department: undefined, text: 'Générale — N° 005' },
    { lang: 'fr', queue: 0, department: 'Cardiologie', text: 'Cardiologie — N° 000' },
    { lang: 'en', queue: 5, department: 'Cardiology', text: 'Cardiology — No. 005' },
    { lang: 'en', queue: 5, department: null, text: 'General — No. 005' },
  ])('$lang: queue $queue in $department gives "$text"', ({ lang, queue, department, text }) => {
    transloco.setActiveLang(lang);
    const row = appointment({ queue_number: queue, department_display: department });
    if (department === undefined) {
      delete row.department_display;
    }
    expect(queueTicket(row)).toBe(text);
  });

  it('is the bare ticket number when the server gave no queue number', () => {
    transloco.setActiveLang('fr');
    expect(queueTicket(appointment({ queue_number: null, ticket_number: 'T-20260305-0009' }))).toBe('T-20260305-0009');
  });
});

describe('reading the address', () => {
  it.each([
    { raw: undefined, period: 'upcoming' },
    { raw: '', period: 'upcoming' },
    { raw: 'past', period: 'past' },
    { raw: 'PAST', period: 'upcoming' },
    { raw: 'upcoming', period: 'upcoming' },
    { raw: 'yesterday', period: 'upcoming' },
  ])('period $raw reads $period', ({ raw, period }) => {
    expect(periodFromQuery(raw)).toBe(period);
  });

  it.each([
    { raw: undefined, checkedIn: undefined },
    { raw: '', checkedIn: undefined },
    { raw: 'false', checkedIn: false },
    { raw: 'true', checkedIn: true },
    { raw: 'yes', checkedIn: true },
    { raw: '0', checkedIn: true },
  ])('checkedIn $raw reads $checkedIn', ({ raw, checkedIn }) => {
    expect(checkedInFromQuery(raw)).toBe(checkedIn);
  });

  it.each([
    { label: 'nothing set', filters: {}, query: { page: 1, period: 'upcoming' } },
    { label: 'the past', filters: { period: 'past' as const, page: 3 }, query: { page: 3, period: 'past' } },
    { label: 'not checked in', filters: { checkedIn: false }, query: { page: 1, period: 'upcoming', checked_in: 'false' } },
    { label: 'checked in', filters: { checkedIn: true }, query: { page: 1, period: 'upcoming', checked_in: 'true' } },
    { label: 'unassigned', filters: { unassigned: true }, query: { page: 1, period: 'upcoming', assigned: 'false' } },
    { label: 'assigned or not', filters: { unassigned: false }, query: { page: 1, period: 'upcoming' } },
    {
      label: 'a number and a status',
      filters: { patientNumber: 'PAT-2026-00012', status: 'pending' },
      query: { page: 1, period: 'upcoming', status: 'pending', patient_number: 'PAT-2026-00012' },
    },
    { label: 'empty texts', filters: { patientNumber: '', status: '' }, query: { page: 1, period: 'upcoming' } },
  ])('$label asks $query', ({ filters, query }) => {
    expect(appointmentListParams({ page: 1, period: 'upcoming', ...filters })).toEqual(query);
  });
});

describe('the form and the body', () => {
  it('takes a stored appointment in with its local day and its time cut to minutes', () => {
    const model = appointmentModel(appointment({ date: '2026-03-05', time: '09:30:00', doctor: null }));
    expect(model).toEqual({ patient: 3, department: 1, doctor: null, date: new Date(2026, 2, 5), time: '09:30', reason: 'Contrôle' });
    expect(appointmentBody(model)).toEqual({ patient: 3, doctor: null, department: 1, reason: 'Contrôle', date: '2026-03-05', time: '09:30' });
  });

  it('sends no day or time for a walk-in', () => {
    const model = { patient: 3, department: 2, doctor: null, date: null, time: '', reason: '' };
    expect(walkInBody(model)).toEqual({ patient: 3, doctor: null, department: 2, reason: '' });
  });
});
