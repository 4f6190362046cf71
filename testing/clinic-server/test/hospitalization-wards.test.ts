import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { standInForTests, succeeded } from './helpers.ts';
import { NOW, wardLookups } from './hospitalization-fixtures.ts';

const h = standInForTests({ now: NOW });
const { call } = h;
const { data, department, bed, stayOf } = wardLookups(() => h);
const board = async (username = 'nurse') => (await succeeded(call(username, 'GET', '/hospitalization/beds/board/'))) as Record<string, unknown>[];

describe('who may do what on the ward', () => {
  const cases: { call: string; path: () => string; body?: () => object; allowed: string[]; refused: string[] }[] = [
    { call: 'read the board', path: () => '/hospitalization/beds/board/', allowed: ['doctor', 'nurse', 'secretary', 'admin'], refused: ['accountant', 'pharmacist', 'labtech', 'patient'] },
    { call: 'list room types', path: () => '/hospitalization/room-types/', allowed: ['admin', 'nurse'], refused: ['accountant', 'patient'] },
    { call: 'add a room type', path: () => '/hospitalization/room-types/', body: () => ({ name: 'Suite', nightly_rate: '40000' }), allowed: ['admin'], refused: ['doctor', 'nurse', 'secretary'] },
    { call: 'add a bed', path: () => '/hospitalization/beds/', body: () => ({ room: bed('CARD 11 A').room, label: 'B' }), allowed: ['admin'], refused: ['doctor', 'nurse'] },
    { call: 'archive a free bed', path: () => `/hospitalization/beds/${bed('CARD 10 B').id}/archive/`, body: () => ({}), allowed: ['admin'], refused: ['nurse', 'doctor'] },
    { call: 'mark a bed clean', path: () => `/hospitalization/beds/${bed('CARD 14 A').id}/clean/`, body: () => ({}), allowed: ['nurse', 'admin'], refused: ['doctor', 'secretary'] },
    { call: 'take a bed out of service', path: () => `/hospitalization/beds/${bed('CARD 10 B').id}/out-of-service/`, body: () => ({}), allowed: ['admin'], refused: ['nurse', 'doctor'] },
    { call: 'put a bed back in service', path: () => `/hospitalization/beds/${bed('CARD 16 B').id}/back-in-service/`, body: () => ({}), allowed: ['admin'], refused: ['nurse'] },
  ];
  for (const { call: name, path, body, allowed, refused } of cases) {
    for (const username of [...allowed, ...refused]) {
      const may = allowed.includes(username);
      it(`${name}: ${username} ${may ? 'may' : 'may not'}`, async () => {
        const response = await call(username, body ? 'POST' : 'GET', path(), body?.());
        if (may) assert.ok(response.statusCode < 300, `${response.statusCode} ${response.body}`);
        else assert.equal(response.statusCode, 403, response.body);
      });
    }
  }
});

describe('the bed board', () => {
  it('lists the beds in use by department, room and label, with the patient in each occupied bed', async () => {
    const beds = await board('secretary');
    const places = beds.map((row) => `${row.department_name} ${row.room_number} ${row.label}`);
    // Rooms in number order ("9" before "20"), archived beds and rooms left out.
    assert.ok(places.indexOf('Médecine générale 9 A') < places.indexOf('Médecine générale 20 A'));
    assert.ok(!places.includes('Médecine générale 8 C'));
    assert.ok(!places.some((place) => place.startsWith('Cardiologie USIC 5') || place.startsWith('Maternité')));
    const lefevre = beds.find((row) => row.department_name === 'Cardiologie' && row.room_number === '12' && row.label === 'A')!;
    assert.deepEqual(lefevre.current_stay, { id: stayOf('Lefèvre').id, patient_display: 'Pierre Lefèvre (PAT-2026-00017)' });
    for (const row of beds) assert.equal(row.current_stay !== null, row.status === 'occupied', `${row.room_number} ${row.label}`);
    assert.deepEqual(new Set(beds.map((row) => row.status)), new Set(['free', 'occupied', 'cleaning', 'out_of_service']));
  });

  it('drops an archived bed and shows it again once restored', async () => {
    const id = bed('CARD 10 B').id;
    await succeeded(call('admin', 'POST', `/hospitalization/beds/${id}/archive/`, {}));
    assert.ok(!(await board()).some((row) => row.id === id));
    const listed = (await succeeded(call('admin', 'GET', '/hospitalization/beds/?page_size=200'))).results;
    assert.equal(listed.find((row: { id: number }) => row.id === id).is_active, false);
    await succeeded(call('admin', 'POST', `/hospitalization/beds/${id}/restore/`, {}));
    assert.ok((await board()).some((row) => row.id === id));
  });
});

describe('bed states', () => {
  // From the bed's state, the action and the state it leads to, or the refusal.
  const cases: { bed: string; action: string; to: string }[] = [
    { bed: 'CARD 14 A', action: 'clean', to: 'free' },
    { bed: 'CARD 10 B', action: 'clean', to: 'bed_transition' },
    { bed: 'CARD 10 B', action: 'out-of-service', to: 'out_of_service' },
    { bed: 'CARD 14 A', action: 'out-of-service', to: 'out_of_service' },
    { bed: 'CARD 12 A', action: 'out-of-service', to: 'bed_transition' },
    { bed: 'CARD 16 B', action: 'back-in-service', to: 'free' },
    { bed: 'CARD 10 B', action: 'back-in-service', to: 'bed_transition' },
    { bed: 'CARD 12 A', action: 'clean', to: 'bed_transition' },
  ];
  for (const { bed: ref, action, to } of cases) {
    it(`${ref} (${action}) → ${to}`, async () => {
      const before = bed(ref).status;
      const response = await call('admin', 'POST', `/hospitalization/beds/${bed(ref).id}/${action}/`, {}, 'fr');
      if (to === 'bed_transition') {
        assert.equal(response.statusCode, 400);
        assert.equal(response.json().code, 'bed_transition');
        assert.match(response.json().message, /« (Libre|Occupé|En nettoyage|Hors service) »/);
        assert.equal(bed(ref).status, before);
      } else {
        assert.equal(response.json().status, to);
        assert.equal(bed(ref).status, to);
      }
    });
  }

  it('refuses an action on an archived bed', async () => {
    await succeeded(call('admin', 'POST', `/hospitalization/beds/${bed('CARD 10 B').id}/archive/`, {}));
    const response = await call('admin', 'POST', `/hospitalization/beds/${bed('CARD 10 B').id}/out-of-service/`, {});
    assert.equal(response.json().code, 'structure_archived');
  });
});

describe('setting up the ward', () => {
  const refusals: { name: string; path: string; body: () => object; method?: 'POST' | 'PATCH'; code: string; field: string | null }[] = [
    { name: 'a new room type sent empty', path: 'room-types/', body: () => ({}), code: 'required', field: 'name' },
    { name: 'a blank name', path: 'room-types/', body: () => ({ name: '  ', nightly_rate: '1000' }), code: 'required', field: 'name' },
    { name: 'a name over 100 characters', path: 'room-types/', body: () => ({ name: 'x'.repeat(101), nightly_rate: '1000' }), code: 'max_length', field: 'name' },
    { name: 'a rate that is no amount', path: 'room-types/', body: () => ({ name: 'Suite', nightly_rate: '12,50' }), code: 'invalid_amount', field: 'nightly_rate' },
    { name: 'a negative rate', path: 'room-types/', body: () => ({ name: 'Suite', nightly_rate: '-1' }), code: 'rate_negative', field: 'nightly_rate' },
    { name: 'a room number the department has', path: 'rooms/', body: () => ({ number: ' usic 1 ', department: department('CARD').id, room_type: 1 }), code: 'room_number_taken', field: 'number' },
    { name: 'a room number over 30 characters', path: 'rooms/', body: () => ({ number: '1'.repeat(31), department: 1, room_type: 1 }), code: 'max_length', field: 'number' },
    { name: 'a department of no clinic', path: 'rooms/', body: () => ({ number: '99', department: 999, room_type: 1 }), code: 'unknown_department', field: 'department' },
    { name: 'a bed label the room has', path: 'beds/', body: () => ({ room: bed('CARD 12 A').room, label: 'b' }), code: 'bed_label_taken', field: 'label' },
    { name: 'a bed in an archived room', path: 'beds/', body: () => ({ room: bed('CARD USIC 5 A').room, label: 'B' }), code: 'unknown_room', field: 'room' },
    { name: 'a change to an archived bed', path: `beds/`, method: 'PATCH', body: () => ({ label: 'Z' }), code: 'structure_archived', field: null },
  ];
  for (const { name, path, body, method = 'POST', code, field } of refusals) {
    it(`refuses ${name}`, async () => {
      let url = `/hospitalization/${path}`;
      if (method === 'PATCH') {
        url += `${bed('MG 8 C').id}/`;
      }
      const response = await call('admin', method, url, body());
      assert.equal(response.statusCode, 400, response.body);
      assert.deepEqual([response.json().code, response.json().field], [code, field]);
    });
  }

  it('takes the same room number in another department, and a rate as text or number', async () => {
    const room = await call('admin', 'POST', '/hospitalization/rooms/', { number: '12', department: department('PED').id, room_type: 2 });
    assert.equal(room.statusCode, 201, room.body);
    assert.deepEqual((await succeeded(call('admin', 'POST', '/hospitalization/room-types/', { name: 'Suite', nightly_rate: 40000.5 }))).nightly_rate, '40000.50');
  });

  it('changes only the keys sent', async () => {
    const changed = await succeeded(call('admin', 'PATCH', '/hospitalization/room-types/1/', { nightly_rate: '30000' }));
    assert.deepEqual([changed.name, changed.nightly_rate], ['Chambre individuelle', '30000.00']);
  });

  it('keeps an archived room type or room that an entry already has, but offers it to no new one', async () => {
    await succeeded(call('admin', 'POST', '/hospitalization/room-types/3/archive/', {}));
    const room = [...data().rooms.values()].find((candidate) => candidate.room_type === 3 && candidate.is_active)!;
    await succeeded(call('admin', 'PATCH', `/hospitalization/rooms/${room.id}/`, { number: room.number, department: room.department, room_type: 3 }));
    const fresh = await call('admin', 'POST', '/hospitalization/rooms/', { number: 'USIC 9', department: room.department, room_type: 3 });
    assert.equal(fresh.json().code, 'unknown_room_type');
    const active = (await succeeded(call('admin', 'GET', '/hospitalization/room-types/?is_active=true&page_size=200'))).results;
    assert.ok(!active.some((row: { id: number }) => row.id === 3));
  });

  it('never archives an occupied bed or its room', async () => {
    const occupied = bed('CARD 12 A');
    const cases: [string, string][] = [
      [`/hospitalization/beds/${occupied.id}/archive/`, 'bed_occupied'],
      [`/hospitalization/rooms/${occupied.room}/archive/`, 'room_occupied'],
    ];
    for (const [path, code] of cases) {
      const response = await call('admin', 'POST', path, {});
      assert.deepEqual([response.statusCode, response.json().code], [400, code]);
    }
    assert.equal(occupied.is_active, true);
    assert.equal(data().rooms.get(occupied.room)!.is_active, true);
  });

  it('takes an archived room’s beds off the board', async () => {
    const room = bed('CARD 10 B').room;
    // Its other bed is occupied: free it first.
    await succeeded(call('doctor', 'POST', `/hospitalization/admissions/${stayOf('Ndiaye').id}/transfer/`, { bed: bed('CARD 17 A').id, reason: '' }));
    await succeeded(call('admin', 'POST', `/hospitalization/rooms/${room}/archive/`, {}));
    assert.ok(!(await board()).some((row) => row.room === room));
  });
});
