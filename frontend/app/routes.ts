import { inject } from '@angular/core';
import { Routes } from '@angular/router';

import { authGuard, guestGuard, notPatientGuard, roleGuard, usableRoleGuard } from '../core/routing/guards';
import { AuthService } from '../core/session/auth.service';
import { DASHBOARD_ROLES, homeFor } from '../core/session/roles';

// Role lists shared by several routes.
const BILLING_ROLES = ['secretary', 'accountant', 'clinic_admin', 'doctor'];
const LABORATORY_ROLES = ['doctor', 'lab_technician', 'clinic_admin'];
const STAY_ROLES = ['doctor', 'nurse', 'secretary', 'accountant', 'clinic_admin'];

/** Every address of the client; the first match wins, and each page loads on first use. */
export const routes: Routes = [
  {
    path: 'login',
    canActivate: [guestGuard],
    loadComponent: () => import('../frame/pages/login/login').then((m) => m.Login),
  },
  {
    path: 'register',
    canActivate: [guestGuard],
    loadComponent: () => import('../frame/pages/register-clinic/register-clinic').then((m) => m.RegisterClinic),
  },
  {
    path: 'forgot-password',
    canActivate: [guestGuard],
    loadComponent: () => import('../frame/pages/forgot-password/forgot-password').then((m) => m.ForgotPassword),
  },
  {
    // Open signed in or out, so a reset link always works.
    path: 'reset-password',
    loadComponent: () => import('../frame/pages/reset-password/reset-password').then((m) => m.ResetPassword),
  },
  {
    path: 'activate',
    canActivate: [guestGuard],
    loadComponent: () => import('../portal/pages/activation/activation').then((m) => m.Activation),
  },
  {
    path: 'portal',
    canActivate: [authGuard, roleGuard('patient')],
    loadComponent: () => import('../portal/pages/portal-shell/portal-shell').then((m) => m.PortalShell),
    children: [
      { path: '', pathMatch: 'full', redirectTo: 'appointments' },
      {
        path: 'appointments',
        loadComponent: () =>
          import('../portal/pages/portal-appointments/portal-appointments').then((m) => m.PortalAppointments),
      },
      {
        path: 'prescriptions',
        loadComponent: () =>
          import('../portal/pages/portal-prescriptions/portal-prescriptions').then((m) => m.PortalPrescriptions),
      },
      {
        path: 'invoices',
        loadComponent: () => import('../portal/pages/portal-invoices/portal-invoices').then((m) => m.PortalInvoices),
      },
      {
        path: 'medical-record',
        loadComponent: () =>
          import('../portal/pages/portal-medical-record/portal-medical-record').then((m) => m.PortalMedicalRecord),
      },
      {
        path: 'lab-results',
        loadComponent: () =>
          import('../portal/pages/portal-lab-results/portal-lab-results').then((m) => m.PortalLabResults),
      },
    ],
  },
  {
    path: '',
    // A user with no role the client knows is stopped here, before the
    // home-page redirect can send them round in circles.
    canActivate: [authGuard, notPatientGuard, usableRoleGuard],
    loadComponent: () => import('../frame/pages/shell/shell').then((m) => m.Shell),
    children: [
      // Computed at the moment of the redirect, from the session as it is then.
      { path: '', pathMatch: 'full', redirectTo: () => homeFor(inject(AuthService).roles()) },
      {
        path: 'dashboard',
        canActivate: [roleGuard(...DASHBOARD_ROLES)],
        loadComponent: () => import('../management/pages/dashboard/dashboard').then((m) => m.Dashboard),
      },
      {
        path: 'appointments',
        loadComponent: () =>
          import('../care/pages/appointment-list/appointment-list').then((m) => m.AppointmentList),
      },
      {
        path: 'patients',
        loadComponent: () => import('../care/pages/patient-list/patient-list').then((m) => m.PatientList),
      },
      {
        path: 'consultations',
        canActivate: [roleGuard('doctor', 'clinic_admin')],
        loadComponent: () =>
          import('../care/pages/consultation-list/consultation-list').then((m) => m.ConsultationList),
      },
      {
        path: 'medical-records',
        canActivate: [roleGuard('doctor')],
        loadComponent: () =>
          import('../care/pages/medical-record-list/medical-record-list').then((m) => m.MedicalRecordList),
      },
      {
        path: 'prescriptions',
        canActivate: [roleGuard('doctor', 'clinic_admin')],
        loadComponent: () =>
          import('../care/pages/prescription-list/prescription-list').then((m) => m.PrescriptionList),
      },
      {
        path: 'billing',
        canActivate: [roleGuard(...BILLING_ROLES)],
        loadComponent: () =>
          import('../pharmacy-billing/pages/invoice-list/invoice-list').then((m) => m.InvoiceList),
      },
      {
        path: 'payments',
        canActivate: [roleGuard(...BILLING_ROLES)],
        loadComponent: () =>
          import('../pharmacy-billing/pages/payment-list/payment-list').then((m) => m.PaymentList),
      },
      {
        path: 'notifications',
        loadComponent: () =>
          import('../frame/pages/notification-list/notification-list').then((m) => m.NotificationList),
      },
      {
        path: 'help',
        loadComponent: () => import('../frame/pages/help-page/help-page').then((m) => m.HelpPage),
      },
      {
        path: 'audit-log',
        canActivate: [roleGuard('clinic_admin')],
        loadComponent: () => import('../management/pages/audit-log-list/audit-log-list').then((m) => m.AuditLogList),
      },
      {
        path: 'reports',
        canActivate: [roleGuard('clinic_admin')],
        loadComponent: () =>
          import('../management/pages/activity-report/activity-report').then((m) => m.ActivityReport),
      },
      {
        path: 'staff',
        canActivate: [roleGuard('clinic_admin')],
        loadComponent: () => import('../management/pages/staff-list/staff-list').then((m) => m.StaffList),
      },
      {
        path: 'doctors',
        loadComponent: () => import('../management/pages/doctor-list/doctor-list').then((m) => m.DoctorList),
      },
      {
        path: 'settings',
        canActivate: [roleGuard('clinic_admin')],
        loadComponent: () => import('../management/pages/settings/settings').then((m) => m.Settings),
      },
      {
        path: 'departments',
        canActivate: [roleGuard('clinic_admin')],
        loadComponent: () =>
          import('../management/pages/department-list/department-list').then((m) => m.DepartmentList),
      },
      {
        path: 'pharmacy',
        canActivate: [roleGuard('pharmacist', 'clinic_admin')],
        loadComponent: () =>
          import('../pharmacy-billing/pages/medication-list/medication-list').then((m) => m.MedicationList),
      },
      {
        path: 'laboratory',
        canActivate: [roleGuard(...LABORATORY_ROLES)],
        loadComponent: () => import('../lab-hospital/pages/lab-order-list/lab-order-list').then((m) => m.LabOrderList),
      },
      {
        path: 'laboratory/orders/:id',
        canActivate: [roleGuard(...LABORATORY_ROLES)],
        loadComponent: () =>
          import('../lab-hospital/pages/lab-order-detail/lab-order-detail').then((m) => m.LabOrderDetail),
      },
      {
        path: 'visitors',
        canActivate: [roleGuard('secretary', 'clinic_admin')],
        loadComponent: () =>
          import('../care/pages/visitor-registry/visitor-registry').then((m) => m.VisitorRegistry),
      },
      {
        path: 'hospitalization',
        canActivate: [roleGuard('doctor', 'nurse', 'secretary', 'clinic_admin')],
        loadComponent: () => import('../lab-hospital/pages/ward-board/ward-board').then((m) => m.WardBoard),
      },
      {
        path: 'hospitalization/stays',
        canActivate: [roleGuard(...STAY_ROLES)],
        loadComponent: () => import('../lab-hospital/pages/stay-list/stay-list').then((m) => m.StayList),
      },
      {
        path: 'hospitalization/stays/:id',
        canActivate: [roleGuard(...STAY_ROLES)],
        loadComponent: () => import('../lab-hospital/pages/stay-detail/stay-detail').then((m) => m.StayDetail),
      },
      {
        path: 'wards',
        canActivate: [roleGuard('clinic_admin')],
        loadComponent: () => import('../lab-hospital/pages/ward-setup/ward-setup').then((m) => m.WardSetup),
      },
      {
        path: 'lab-tests',
        canActivate: [roleGuard('clinic_admin')],
        loadComponent: () => import('../lab-hospital/pages/lab-test-list/lab-test-list').then((m) => m.LabTestList),
      },
    ],
  },
  { path: '**', redirectTo: '' },
];
