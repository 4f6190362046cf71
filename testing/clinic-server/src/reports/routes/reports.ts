import type { FastifyInstance } from 'fastify';
import { recordAudit } from '../../audit/audit.ts';
import { activityReportPdf } from '../activity-report-pdf.ts';
import { dashboardStats } from '../dashboard.ts';
import { userGuideFileName, userGuidePdf } from '../user-guide-pdf.ts';
import { addDays, clinicDayOf, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { invalidField, languageOf } from '../../shared/errors.ts';
import { dayParam } from '../../shared/paging.ts';
import { accountName, CLINIC_ADMIN, DASHBOARD_ROLES, ofClinic, requireRole, STAFF_ROLES } from '../../shared/rules.ts';

/** The last day of a day's month. */
function monthEnd(day: string): string {
  return addDays(`${addDays(`${day.slice(0, 7)}-28`, 4).slice(0, 7)}-01`, -1);
}

export async function reportRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  /**
   * The period runs from `date_from` to `date_to`, both included: without
   * either, the current month; without `date_from`, from the first of
   * `date_to`'s month; without `date_to`, up to today.
   */
  app.get('/reports/activity/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, CLINIC_ADMIN);
    const today = clinicToday();
    const givenFrom = dayParam(request, 'date_from');
    const givenTo = dayParam(request, 'date_to');
    const from = givenFrom ?? `${(givenTo ?? today).slice(0, 7)}-01`;
    const to = givenTo ?? (givenFrom === null ? monthEnd(today) : today);
    if (from > to) throw invalidField('date_from', 'period_reversed');
    const clinic = store.clinic(account.clinic!)!;
    const inPeriod = (day: string) => day >= from && day <= to;
    const doctors = ofClinic(account, store.data.doctors.values());
    const bytes = await activityReportPdf({
      clinic,
      logo: store.printLogo(clinic.id),
      lang: languageOf(request),
      day: today,
      from,
      to,
      newPatients: ofClinic(account, store.data.patients.values()).filter((patient) => inPeriod(clinicDayOf(new Date(patient.created_at)))).length,
      appointments: ofClinic(account, store.data.appointments.values()).filter((appointment) => inPeriod(appointment.date)),
      consultations: ofClinic(account, store.data.consultations.values()).filter((consultation) => inPeriod(clinicDayOf(new Date(consultation.date)))),
      doctorNames: new Map(doctors.map((doctor) => [doctor.id, accountName(store.account(doctor.user)!)])),
    });
    recordAudit(store.data, account, 'print', 'Clinic', clinic.id);
    return sendPdf(reply, bytes, `activity-${from}-${to}.pdf`);
  });

  // The dashboard's charts; a test may have fixed the answer, still behind the role check.
  app.get('/reports/dashboard/', async (request) => {
    const account = signedIn(request);
    requireRole(account, DASHBOARD_ROLES);
    if (store.fixedDashboardStats !== null) return store.fixedDashboardStats;
    const clinic = store.clinic(account.clinic!)!;
    return dashboardStats(store.data, account, clinic.currency, clinicToday());
  });

  // The guide in the request's language, for every staff member.
  app.get('/clinics/user-guide/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    const lang = languageOf(request);
    const clinic = store.clinic(account.clinic!);
    const bytes = await userGuidePdf({ clinicName: clinic?.name ?? 'Korvel', logo: clinic ? store.printLogo(clinic.id) : null, lang, day: clinicToday() });
    return sendPdf(reply, bytes, userGuideFileName(lang));
  });
}
