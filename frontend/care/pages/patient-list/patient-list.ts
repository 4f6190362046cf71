import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatTableModule } from '@angular/material/table';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { Confirmation } from '../../../core/dialogs/confirmation';
import { Avatar } from '../../../core/display/avatar';
import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { openPdfStream, saveFile } from '../../../core/documents/document-delivery';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { StatusChip } from '../../../core/labels/status-chip';
import { activeBadge } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, listParams, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { EmergencyAccessDialog } from '../../components/emergency-access-dialog/emergency-access-dialog';
import { PatientForm, PatientFormData } from '../../components/patient-form/patient-form';
import { EmergencyAccessAnswer, GENDERS, GENDER_LABELS, Patient, patientDisplayName } from '../../../records/patient';
import { PATIENTS_URL, PatientService } from '../../../records/patient.service';

/** Registering, finding, deactivating patients; statements, the export and emergency access. */
@Component({
  selector: 'app-patient-list',
  imports: [
    Avatar,
    BusyButton,
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    MatTableModule,
    MatTooltipModule,
    NgTemplateOutlet,
    RecordCard,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './patient-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './patient-list.scss'],
})
export class PatientList {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly confirmation = inject(Confirmation);
  private readonly patientService = inject(PatientService);
  private readonly successNotifier = inject(SuccessNotifier);

  /** The row whose deactivation (its question included) or reactivation runs. */
  protected readonly busy = new BusyActions();

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  readonly gender = input<string>();

  readonly list = listNavigation(this.search);
  readonly patientsResource = apiResource(
    () => ({ url: PATIENTS_URL, params: listParams(this.page(), { search: this.search(), gender: this.gender() }) }),
    { defaultValue: emptyPage<Patient>() },
  );
  protected readonly rows = computed(() => this.patientsResource.value().results);
  protected readonly totalCount = computed(() => this.patientsResource.value().count);
  protected readonly isHandset = isHandset();

  readonly canManage = computed(() => this.auth.hasRole('secretary', 'clinic_admin'));
  readonly canDeactivate = computed(() => this.auth.hasRole('clinic_admin'));
  // Staff who see every patient have no use for it.
  readonly canRequestEmergencyAccess = computed(
    () => this.auth.hasRole('doctor') && !this.auth.hasRole('clinic_admin', 'secretary', 'accountant'),
  );
  readonly canViewStatement = computed(() => this.auth.hasRole('secretary', 'accountant', 'clinic_admin'));

  protected readonly displayedColumns = ['photo', 'patient_number', 'name', 'phone', 'gender', 'actions'];
  protected readonly genders = GENDERS;
  protected readonly genderLabels = GENDER_LABELS;
  protected readonly displayName = patientDisplayName;

  protected genderLabel(patient: Patient): string {
    return (GENDER_LABELS as Record<string, string>)[patient.gender] ?? '';
  }

  protected cardFor(patient: Patient): RecordCardData {
    return {
      title: patientDisplayName(patient),
      subtitle: patient.patient_number,
      photo: { src: patient.photo, kind: 'patient' },
      ...(patient.is_active ? {} : { status: activeBadge(false), muted: true }),
      fields: [
        { label: translate('common.columns.phone'), value: patient.phone },
        { label: translate('common.fields.gender'), value: this.genderLabel(patient) },
      ],
    };
  }

  protected openForm(patient?: Patient): void {
    if (!this.canManage()) {
      return;
    }
    this.dialog
      .open<PatientForm, PatientFormData, boolean>(PatientForm, {
        data: patient ? { id: patient.id } : null,
        width: '720px',
        maxWidth: '95vw',
      })
      .afterClosed()
      .subscribe((saved) => {
        if (saved === true) {
          this.patientsResource.reload();
        }
      });
  }

  protected openEmergencyAccess(): void {
    this.dialog
      .open<EmergencyAccessDialog, undefined, EmergencyAccessAnswer>(EmergencyAccessDialog, { width: '560px', maxWidth: '95vw' })
      .afterClosed()
      .subscribe((answer) => {
        if (answer) {
          this.successNotifier.show(translate('patients.emergency.granted', { number: answer.patient_number }));
          // As if typed: the number the server answered, which may differ from what the doctor typed.
          this.list.onSearchInput(answer.patient_number);
        }
      });
  }

  /** The row is busy from the press: a second press opens no second question. */
  protected deactivate(patient: Patient): void {
    const question = translate('patients.confirmDeactivate', {
      name: patientDisplayName(patient),
      number: patient.patient_number,
    });
    const askThenSend = async () => {
      if (await this.confirmation.ask(question)) {
        await firstValueFrom(this.patientService.deactivate(patient.id));
        this.patientsResource.reload();
      }
    };
    // A failure is not reported: the row simply stays active.
    this.busy.run(patient.id, 'deactivate', askThenSend, { error: () => undefined });
  }

  protected reactivate(patient: Patient): void {
    this.busy.run(patient.id, 'reactivate', () => this.patientService.reactivate(patient.id), {
      next: () => {
        this.successNotifier.show(translate('patients.reactivated', { name: patientDisplayName(patient) }));
        this.patientsResource.reload();
      },
      error: () => undefined,
    });
  }

  /** Straight from the click: in a browser the tab must open before the request goes out. */
  protected openStatement(patient: Patient): void {
    void openPdfStream(this.patientService.downloadStatementPdf(patient.id));
  }

  /** Every patient the user may see, never the filtered page on screen. */
  protected exportCsv(): void {
    this.patientService.exportCsv().subscribe({
      next: (bytes) => void saveFile(bytes, translate('exports.patients')),
      error: () => undefined,
    });
  }
}
