import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Observable } from 'rxjs';
import { beforeEach, describe, expect, it } from 'vitest';

import {
  Bed,
  admissionBody,
  bedActions,
  bedCounts,
  bedLocation,
  boardDepartments,
  boardFlags,
  boardGroups,
  bedsOfDepartment,
  freeBedsFor,
  freeBedsOf,
  occupiedCount,
  sortedByTime,
  stayDetailLocation,
  stayFlags,
  stayListLocation,
  StructureValues,
  structurePayload,
  structureValues,
  vitalNumber,
  vitalValue,
  vitalsPayload,
} from './hospitalization';
import { HospitalizationService } from './hospitalization.service';

let nextId = 1;
function bed(department: number, departmentName: string, room: string, label: string, status: Bed['status'] = 'free'): Bed {
  return {
    id: nextId++,
    label,
    room: 0,
    room_number: room,
    department,
    department_name: departmentName,
    room_type_name: `type of ${room}`,
    status,
    is_active: true,
    current_stay: null,
  };
}

describe('location texts', () => {
  it.each([
    { stay: { department_name: 'Cardiologie', room_number: '12', bed_label: 'B' }, list: 'Cardiologie · 12 — B', detail: '12 — B' },
    { stay: { department_name: 'Cardiologie', room_number: '', bed_label: '' }, list: 'Cardiologie', detail: '—' },
    { stay: { department_name: 'Pédiatrie', room_number: null, bed_label: null }, list: 'Pédiatrie', detail: '—' },
  ])('$list / $detail', ({ stay, list, detail }) => {
    expect(stayListLocation(stay)).toBe(list);
    expect(stayDetailLocation(stay)).toBe(detail);
  });

  it('writes a bed as its room, an em dash and its label', () => {
    expect(bedLocation(bed(1, 'Cardiologie', '12', 'B'))).toBe('12 \u2014 B');
  });
});

describe('the bed board', () => {
  // Two departments share a name; a room number recurs in another department.
  const board = [
    bed(1, 'Cardiologie', '12', 'A', 'occupied'),
    bed(2, 'Pédiatrie', '3', 'A', 'cleaning'),
    bed(1, 'Cardiologie', '14', 'A', 'free'),
    bed(7, 'Cardiologie', '12', 'B', 'free'),
    bed(2, 'Pédiatrie', '12', 'A', 'out_of_service'),
    bed(1, 'Cardiologie', '12', 'C', 'free'),
  ];

  it('groups by department name, then room number, in order of first appearance', () => {
    const groups = boardGroups(board);
    expect(groups.map((group) => [group.name, group.rooms.map((room) => [room.number, room.beds.map((one) => one.label)])])).toEqual([
      [
        'Cardiologie',
        [
          ['12', ['A', 'B', 'C']],
          ['14', ['A']],
        ],
      ],
      [
        'Pédiatrie',
        [
          ['3', ['A']],
          ['12', ['A']],
        ],
      ],
    ]);
    expect(occupiedCount(groups[0].rooms[0])).toBe(1);
    expect(groups[0].rooms[0].typeName).toBe('type of 12');
  });

  it('offers the departments with beds, by id, in order of first appearance', () => {
    expect(boardDepartments(board)).toEqual([
      { id: 1, name: 'Cardiologie' },
      { id: 2, name: 'Pédiatrie' },
      { id: 7, name: 'Cardiologie' },
    ]);
  });

  it.each([
    { department: null, counts: { free: 3, occupied: 1, cleaning: 1, out_of_service: 1 } },
    { department: 1, counts: { free: 2, occupied: 1, cleaning: 0, out_of_service: 0 } },
    { department: 7, counts: { free: 1, occupied: 0, cleaning: 0, out_of_service: 0 } },
    { department: 99, counts: { free: 0, occupied: 0, cleaning: 0, out_of_service: 0 } },
  ])('counts follow the filter on department $department', ({ department, counts }) => {
    expect(bedCounts(bedsOfDepartment(board, department))).toEqual(counts);
  });

  it('filters by department id, not by name', () => {
    expect(boardGroups(bedsOfDepartment(board, 7))).toEqual([
      { name: 'Cardiologie', rooms: [{ number: '12', typeName: 'type of 12', beds: [board[3]] }] },
    ]);
  });

  it("offers the admission form the chosen department's free beds, in board order", () => {
    expect(freeBedsOf(board, 1).map((one) => one.id)).toEqual([board[2].id, board[5].id]);
    expect(freeBedsOf(board, null)).toEqual([]);
  });

  it("offers the bed choice every free bed, the stay's department first", () => {
    expect(freeBedsFor(board, 7).map((one) => one.id)).toEqual([board[3].id, board[2].id, board[5].id]);
    expect(freeBedsFor(board, 2).map((one) => one.id)).toEqual([board[2].id, board[3].id, board[5].id]);
  });
});

describe('role flags', () => {
  const doctor = { roles: ['doctor'], doctorId: 4 };
  const profileless = { roles: ['doctor'], doctorId: null };
  const nurse = { roles: ['nurse'], doctorId: null };
  const admin = { roles: ['clinic_admin'], doctorId: null };
  const secretary = { roles: ['secretary'], doctorId: null };
  const accountant = { roles: ['accountant'], doctorId: null };

  it.each([
    { who: 'a doctor', staff: doctor, flags: { canAdmit: true, canOpenStay: true, canClean: false, isAdmin: false } },
    { who: 'a doctor without profile', staff: profileless, flags: { canAdmit: false, canOpenStay: true, canClean: false, isAdmin: false } },
    { who: 'a nurse', staff: nurse, flags: { canAdmit: false, canOpenStay: true, canClean: true, isAdmin: false } },
    { who: 'an administrator', staff: admin, flags: { canAdmit: false, canOpenStay: true, canClean: true, isAdmin: true } },
    { who: 'a secretary', staff: secretary, flags: { canAdmit: false, canOpenStay: false, canClean: false, isAdmin: false } },
  ])('the board for $who', ({ staff, flags }) => {
    expect(boardFlags(staff)).toEqual(flags);
  });

  it.each([
    { who: 'nurse', staff: nurse, status: 'cleaning', actions: ['clean'] },
    { who: 'nurse', staff: nurse, status: 'free', actions: [] },
    { who: 'nurse', staff: nurse, status: 'out_of_service', actions: [] },
    { who: 'administrator', staff: admin, status: 'cleaning', actions: ['clean', 'out-of-service'] },
    { who: 'administrator', staff: admin, status: 'free', actions: ['out-of-service'] },
    { who: 'administrator', staff: admin, status: 'out_of_service', actions: ['back-in-service'] },
    { who: 'administrator', staff: admin, status: 'occupied', actions: [] },
    { who: 'doctor', staff: doctor, status: 'cleaning', actions: [] },
    { who: 'secretary', staff: secretary, status: 'cleaning', actions: [] },
  ])('a $status bed offers the $who $actions', ({ staff, status, actions }) => {
    expect(bedActions(status, boardFlags(staff))).toEqual(actions);
  });

  // Buttons and blocks of the stay page: admit, cancel, transfer, discharge, record care, print; clinical blocks.
  it.each([
    { who: 'doctor', staff: doctor, status: 'planned', on: ['canAdmit', 'canCancel'] },
    { who: 'doctor', staff: doctor, status: 'admitted', on: ['canTransfer', 'canDischarge', 'canRecordCare'] },
    { who: 'doctor', staff: doctor, status: 'discharged', on: ['canPrint'] },
    { who: 'doctor', staff: doctor, status: 'cancelled', on: [] },
    { who: 'doctor without profile', staff: profileless, status: 'planned', on: [] },
    { who: 'doctor without profile', staff: profileless, status: 'admitted', on: ['canTransfer', 'canRecordCare'] },
    { who: 'nurse', staff: nurse, status: 'planned', on: [] },
    { who: 'nurse', staff: nurse, status: 'admitted', on: ['canTransfer', 'canRecordCare'] },
    { who: 'nurse', staff: nurse, status: 'discharged', on: ['canPrint'] },
    { who: 'administrator', staff: admin, status: 'planned', on: ['canCancel'] },
    { who: 'administrator', staff: admin, status: 'admitted', on: [] },
    { who: 'administrator', staff: admin, status: 'discharged', on: ['canPrint'] },
    { who: 'secretary', staff: secretary, status: 'admitted', on: [] },
    { who: 'accountant', staff: accountant, status: 'discharged', on: [] },
    { who: 'accountant', staff: accountant, status: 'planned', on: [] },
    { who: 'doctor', staff: doctor, status: null, on: [] },
  ])('a $status stay for a $who: $on', ({ staff, status, on }) => {
    const flags = stayFlags(staff, status);
    const actions = ['canAdmit', 'canCancel', 'canTransfer', 'canDischarge', 'canRecordCare', 'canPrint'] as const;
    expect(actions.filter((name) => flags[name])).toEqual(on);
  });

  it.each([
    { who: 'doctor', staff: doctor, isClinical: true },
    { who: 'nurse', staff: nurse, isClinical: true },
    { who: 'administrator', staff: admin, isClinical: true },
    { who: 'secretary', staff: secretary, isClinical: false },
    { who: 'accountant', staff: accountant, isClinical: false },
    { who: 'accountant who is also a nurse', staff: { roles: ['accountant', 'nurse'], doctorId: null }, isClinical: true },
  ])('the clinical blocks (and their requests) for a $who: $isClinical', ({ staff, isClinical }) => {
    expect(stayFlags(staff, 'admitted').isClinical).toBe(isClinical);
  });
});

describe('the admission body', () => {
  const iso = (date: Date) => `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
  const model = { patient: 3, department: 2, reason: 'Douleur thoracique', planned_for: new Date(2026, 4, 9), bed: 17 };

  it.each([
    { label: 'admitting now drops the date', admitNow: true, model, body: { planned_for: null, bed: 17 } },
    { label: 'planning drops the bed', admitNow: false, model, body: { planned_for: '2026-5-9', bed: null } },
    { label: 'planning without a date', admitNow: false, model: { ...model, planned_for: null }, body: { planned_for: null, bed: null } },
  ])('$label', ({ admitNow, model: from, body }) => {
    expect(admissionBody(from, admitNow, iso)).toEqual({ patient: 3, department: 2, reason: 'Douleur thoracique', ...body });
  });
});

describe('the set-up payload', () => {
  it.each([
    { label: 'a new room type left untouched', kind: 'room-types', values: {}, body: {} },
    { label: 'a name typed then erased', kind: 'room-types', values: { name: '' }, body: { name: '' } },
    { label: 'a rate typed', kind: 'room-types', values: { nightly_rate: '15000.5' }, body: { nightly_rate: '15000.5' } },
    { label: 'a rate typed the French way', kind: 'room-types', values: { nightly_rate: '15 000,50' }, body: { nightly_rate: '15000.50' } },
    { label: 'a rate typed then erased', kind: 'room-types', values: { nightly_rate: ' ' }, body: { nightly_rate: '' } },
    { label: 'a room', kind: 'rooms', values: { number: '12', department: 2, room_type: 1, stray: 'x' }, body: { number: '12', department: 2, room_type: 1 } },
    { label: 'a bed', kind: 'beds', values: { label: 'B', room: 5 }, body: { label: 'B', room: 5 } },
  ] as const)('$label', ({ kind, values, body }) => {
    expect(structurePayload(kind, { ...values } as StructureValues, 'fr')).toEqual({ body });
  });

  it('refuses a rate that is no number, by name, rather than sending it', () => {
    expect(structurePayload('room-types', { name: 'Double', nightly_rate: '15,000.50' }, 'fr')).toEqual({ error: 'unreadable', key: 'nightly_rate', problem: 'notANumber' });
    expect(structurePayload('room-types', { nightly_rate: '7,5' }, 'en')).toEqual({ error: 'unreadable', key: 'nightly_rate', problem: 'notANumber' });
    expect(structurePayload('room-types', { nightly_rate: '1234567890123456' }, 'en')).toEqual({ error: 'unreadable', key: 'nightly_rate', problem: 'tooManyDigits' });
  });

  it.each(['fr', 'en'])("keeps an edited entry's fields: a rate as the server wrote it, a bed's archived room (%s)", (language) => {
    const type = { id: 1, name: 'Double', nightly_rate: '15000.00', is_active: true };
    expect(structureValues('room-types', type, language)['nightly_rate']).toBe(language === 'fr' ? '15000,00' : '15000.00');
    expect(structurePayload('room-types', structureValues('room-types', type, language), language)).toEqual({
      body: { name: 'Double', nightly_rate: '15000.00' },
    });
    const archivedRoomBed = bed(1, 'Cardiologie', '12', 'B');
    archivedRoomBed.room = 9;
    expect(structurePayload('beds', structureValues('beds', archivedRoomBed, language), language)).toEqual({ body: { label: 'B', room: 9 } });
  });
});

describe('vital signs', () => {
  it.each([
    { label: 'nothing typed', values: {}, payload: { error: 'required' } },
    { label: 'spaces only, or typed then erased', values: { temperature: '  ', pulse: '' }, payload: { error: 'required' } },
    { label: 'a decimal weight', values: { weight: '72.5' }, payload: { body: { weight: 72.5 } } },
    { label: 'a decimal comma', values: { weight: '7,5', temperature: '37,5' }, payload: { body: { temperature: 37.5, weight: 7.5 } } },
    { label: 'only what was typed', values: { systolic: ' 120 ', pain: '0' }, payload: { body: { systolic: 120, pain: 0 } } },
    { label: 'out of bounds, sent as typed', values: { pulse: '400' }, payload: { body: { pulse: 400 } } },
    { label: 'an unreadable value', values: { pulse: '80', weight: '7e' }, payload: { error: 'unreadable', key: 'weight', problem: 'notANumber' } },
    { label: 'two separators', values: { weight: '7,5,1' }, payload: { error: 'unreadable', key: 'weight', problem: 'notANumber' } },
    { label: 'an infinite value', values: { temperature: '1e999' }, payload: { error: 'unreadable', key: 'temperature', problem: 'notANumber' } },
    { label: 'more digits than a number keeps', values: { weight: '72,50000000000000001' }, payload: { error: 'unreadable', key: 'weight', problem: 'tooManyDigits' } },
  ])('$label', ({ values, payload }) => {
    expect(vitalsPayload(values, 'fr')).toEqual(payload);
  });

  it('reads a comma as no decimal separator in English', () => {
    expect(vitalsPayload({ weight: '7,5' }, 'en')).toEqual({ error: 'unreadable', key: 'weight', problem: 'notANumber' });
    expect(vitalsPayload({ weight: '7.5' }, 'en')).toEqual({ body: { weight: 7.5 } });
  });

  const entry = { id: 1, recorded_at: '2026-03-02T08:00:00Z', recorded_by_display: 'Awa', temperature: '38.50', pulse: 0, diastolic: null };

  it.each([
    ['temperature', '38.50', '38,50'],
    ['pulse', '0', '0'],
    ['diastolic', '—', '—'],
    ['weight', '—', '—'],
  ] as const)('shows %s with the digits it came with: %s, in French %s', (key, en, fr) => {
    expect(vitalValue(entry, key, 'en')).toBe(en);
    expect(vitalValue(entry, key, 'fr')).toBe(fr);
  });

  it.each([
    [null, null],
    [undefined, null],
    ['', null],
    ['abc', null],
    ['38.50', 38.5],
    [0, 0],
    [72.5, 72.5],
  ])('reads %s as %s for the charts', (value, number) => {
    expect(vitalNumber(value)).toBe(number);
  });

  it('sorts by the time itself, not by its text', () => {
    const entries = [
      { recorded_at: '2026-03-02T10:00:00+02:00' }, // 08:00 UTC
      { recorded_at: '2026-03-02T07:30:00Z' },
      { recorded_at: '2026-03-02T09:00:00.5Z' },
    ];
    expect(sortedByTime(entries).map((one) => one.recorded_at)).toEqual([
      '2026-03-02T07:30:00Z',
      '2026-03-02T10:00:00+02:00',
      '2026-03-02T09:00:00.5Z',
    ]);
  });
});

describe('HospitalizationService', () => {
  const BASE = 'http://127.0.0.1:8000/api/v1/hospitalization/';
  let http: HttpTestingController;
  let service: HospitalizationService;

  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideHttpClient(), provideHttpClientTesting()] });
    http = TestBed.inject(HttpTestingController);
    service = TestBed.inject(HospitalizationService);
  });

  it.each<{ label: string; call: (s: HospitalizationService) => Observable<unknown>; method: string; url: string; body: unknown }>([
    { label: 'create a room type', call: (s) => s.saveStructure('room-types', { name: 'Simple' }), method: 'POST', url: 'room-types/', body: { name: 'Simple' } },
    { label: 'edit a room', call: (s) => s.saveStructure('rooms', { number: '3' }, 8), method: 'PATCH', url: 'rooms/8/', body: { number: '3' } },
    { label: 'archive a bed', call: (s) => s.setStructureActive('beds', 5, false), method: 'POST', url: 'beds/5/archive/', body: {} },
    { label: 'restore a room', call: (s) => s.setStructureActive('rooms', 5, true), method: 'POST', url: 'rooms/5/restore/', body: {} },
    { label: 'clean a bed', call: (s) => s.bedTransition(5, 'clean'), method: 'POST', url: 'beds/5/clean/', body: {} },
    { label: 'out of service', call: (s) => s.bedTransition(5, 'out-of-service'), method: 'POST', url: 'beds/5/out-of-service/', body: {} },
    { label: 'back in service', call: (s) => s.bedTransition(5, 'back-in-service'), method: 'POST', url: 'beds/5/back-in-service/', body: {} },
    {
      label: 'create a stay',
      call: (s) => s.createAdmission({ patient: 1, department: 2, reason: 'r', planned_for: null, bed: 3 }),
      method: 'POST',
      url: 'admissions/',
      body: { patient: 1, department: 2, reason: 'r', planned_for: null, bed: 3 },
    },
    { label: 'admit', call: (s) => s.admit(9, 3), method: 'POST', url: 'admissions/9/admit/', body: { bed: 3 } },
    { label: 'transfer', call: (s) => s.transfer(9, 4, 'calme'), method: 'POST', url: 'admissions/9/transfer/', body: { bed: 4, reason: 'calme' } },
    { label: 'discharge', call: (s) => s.discharge(9, ''), method: 'POST', url: 'admissions/9/discharge/', body: { summary: '' } },
    { label: 'cancel', call: (s) => s.cancel(9), method: 'POST', url: 'admissions/9/cancel/', body: {} },
    { label: 'record vitals', call: (s) => s.recordVitals(9, { pulse: 80 }), method: 'POST', url: 'admissions/9/vitals/', body: { pulse: 80 } },
    { label: 'add a note', call: (s) => s.addNote(9, 'Calme'), method: 'POST', url: 'admissions/9/notes/', body: { note: 'Calme' } },
    { label: 'the summary', call: (s) => s.downloadPdf(9), method: 'GET', url: 'admissions/9/pdf/', body: null },
  ])('$label: $method $url', ({ call, method, url, body }) => {
    call(service).subscribe();
    const request = http.expectOne(BASE + url);
    expect(request.request.method).toBe(method);
    expect(request.request.body).toEqual(body);
  });
});
