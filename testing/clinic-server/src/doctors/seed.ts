/** The demo clinic's departments and doctor profiles. */
import type { Account } from '../model/accounts.ts';
import type { Department, Doctor, DoctorData } from '../model/doctors.ts';
import { accountByUsername } from '../shared/rules.ts';

type DemoDepartment = Pick<Department, 'name' | 'code' | 'department_type' | 'description' | 'status'>;

const DEMO_DEPARTMENTS: DemoDepartment[] = [
  { name: 'Cardiologie', code: 'CARD', department_type: 'medical', description: 'Consultations et suivi cardiaques.', status: 'active' },
  { name: 'Pédiatrie', code: 'PED', department_type: 'medical', description: '', status: 'active' },
  { name: 'Médecine générale', code: 'MG', department_type: 'medical', description: 'Consultations sans rendez-vous le matin.', status: 'active' },
  { name: 'Radiologie', code: 'RAD', department_type: 'technical', description: 'Fermée pendant le remplacement du scanner.', status: 'inactive' },
  { name: 'Maternité', code: 'MAT', department_type: 'medical', description: '', status: 'archived' },
  // After the first five, whose ids stay as they were: one of each remaining type.
  { name: 'Services administratifs', code: 'ADM', department_type: 'administrative', description: 'Direction, accueil et ressources humaines.', status: 'active' },
  { name: 'Stérilisation', code: 'STE', department_type: 'support', description: '', status: 'active' },
];

interface DemoDoctor {
  /** Seeded records link to accounts by username. */
  username: string;
  /** Department code, or null. */
  department: string | null;
  professional_number: string;
  specialty: string;
  phone: string;
  is_active: boolean;
}

// The demo doctor comes first, so that its profile id is 1.
const DEMO_DOCTORS: DemoDoctor[] = [
  { username: 'doctor', department: 'CARD', professional_number: 'ONMS-1042', specialty: 'Cardiologie', phone: '+221 77 610 20 30', is_active: true },
  { username: 'doctor2', department: 'PED', professional_number: 'ONMS-2278', specialty: 'Pédiatrie', phone: '+221 76 301 44 52', is_active: true },
  { username: 'docdesk', department: 'MG', professional_number: 'ONMS-3315', specialty: 'Médecine générale', phone: '', is_active: true },
  { username: 'mdiouf', department: 'CARD', professional_number: 'ONMS-4120', specialty: 'Rythmologie', phone: '+221 78 455 10 09', is_active: true },
  { username: 'ygaye', department: null, professional_number: 'ONMS-5007', specialty: 'Médecine interne', phone: '', is_active: true },
  { username: 'akebe', department: 'RAD', professional_number: 'ONMS-6391', specialty: 'Radiologie', phone: '+221 77 902 36 14', is_active: false },
  { username: 'admindoc', department: 'MG', professional_number: 'ONMS-7054', specialty: 'Médecine générale', phone: '+221 77 340 58 21', is_active: true },
  { username: 'othiam', department: 'PED', professional_number: 'ONMS-8126', specialty: 'Néonatologie', phone: '+221 70 218 64 90', is_active: true },
];

/** The departments, and the doctor profiles with their accounts' `doctor_id` set. */
export function seedDoctors(clinic: number, accounts: Map<number, Account>): DoctorData {
  const departments = new Map<number, Department>();
  for (const demo of DEMO_DEPARTMENTS) {
    const id = departments.size + 1;
    departments.set(id, { id, clinic, ...demo });
  }
  const departmentId = (code: string | null): number | null => {
    if (code === null) return null;
    const department = [...departments.values()].find((candidate) => candidate.code === code);
    if (!department) throw new Error(`no department "${code}"`);
    return department.id;
  };

  const doctors = new Map<number, Doctor>();
  for (const { username, department, ...profile } of DEMO_DOCTORS) {
    const account = accountByUsername(accounts, username);
    const id = doctors.size + 1;
    doctors.set(id, { id, clinic, user: account.id, department: departmentId(department), ...profile });
    account.doctor_id = id;
  }
  return { departments, doctors };
}
