/** What the ward and stay tests share: the demo ward's beds and stays by name, on a pinned clinic clock. */
import type { Harness } from './helpers.ts';

// 10:30 in Dakar (UTC all year).
export const NOW = '2026-03-11T10:30:00Z';

export function wardLookups(h: () => Harness) {
  const data = () => h().context.store.data;
  const department = (code: string) => [...data().departments.values()].find((candidate) => candidate.code === code)!;
  /** A bed by "CARD 12 A": department code, room number, label. */
  const bed = (ref: string) => {
    const [code, ...rest] = ref.split(' ');
    const label = rest.pop()!;
    const number = rest.join(' ');
    const room = [...data().rooms.values()].find((candidate) => candidate.department === department(code!).id && candidate.number === number)!;
    return [...data().beds.values()].find((candidate) => candidate.room === room.id && candidate.label === label)!;
  };
  const patient = (last: string) => [...data().patients.values()].find((candidate) => candidate.last_name === last)!;
  /** The latest stay of a patient, by last name. */
  const stayOf = (last: string) => [...data().stays.values()].filter((stay) => stay.patient === patient(last).id).at(-1)!;
  return { data, department, bed, patient, stayOf };
}
