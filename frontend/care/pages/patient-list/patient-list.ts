import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { Confirmation } from '../../../core/dialogs/confirmation';
import { whenSaved } from '../../../core/dialogs/when-saved';
import { Avatar } from '../../../core/display/avatar';
import { RecordCardData } from '../../../core/display/record-card';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { StatusChip } from '../../../core/labels/status-chip';
import { activeBadge } from '../../../core/labels/status-tone';
import { ExportAction, ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings, RowActions } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { RowActionList } from '../../../core/lists/row-action';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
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
    ExportAction,
    ListAction,
    ListColumn,
    ListFrame,
    RowActionList,
    RowActions,
    SelectFilter,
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

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  readonly gender = input<string>();

  readonly list = listPage<Patient>({
    url: PATIENTS_URL,
    page: this.page,
    text: this.search,
    filters: () => ({ search: this.search(), gender: this.gender() }),
  });
  readonly canManage = computed(() => this.auth.hasRole('secretary', 'clinic_admin'));
  readonly canDeactivate = computed(() => this.auth.hasRole('clinic_admin'));
  // Staff who see every patient have no use for it.
  readonly canRequestEmergencyAccess = computed(
    () => this.auth.hasRole('doctor') && !this.auth.hasRole('clinic_admin', 'secretary', 'accountant'),
  );
  readonly canViewStatement = computed(() => this.auth.hasRole('secretary', 'accountant', 'clinic_admin'));
  protected readonly displayName = patientDisplayName;

  protected readonly genderLabel = (patient: Patient): string => (GENDER_LABELS as Record<string, string>)[patient.gender] ?? '';
  protected readonly rowClass = (patient: Patient) => ({ inactive: !patient.is_active });

  protected readonly cardFor = (patient: Patient): RecordCardData => ({
    title: patientDisplayName(patient),
    subtitle: patient.patient_number,
    photo: { src: patient.photo, kind: 'patient' },
    ...(patient.is_active ? {} : { status: activeBadge(false), muted: true }),
    fields: [
      { label: translate('common.columns.phone'), value: patient.phone },
      { label: translate('common.fields.gender'), value: this.genderLabel(patient) },
    ],
  });

  protected readonly genderFilter: SelectFilterSettings = {
    name: 'gender',
    label: 'common.fields.gender',
    values: GENDERS,
    labels: GENDER_LABELS,
    minWidth: 200,
  };

  protected readonly frame: ListFrameSettings<Patient> = {
    title: 'patients.title',
    search: { placeholder: 'patients.searchPlaceholder' },
    emptyIcon: 'people_outline',
    emptyMessage: 'patients.empty',
    cardFor: this.cardFor,
    rowClass: this.rowClass,
    rowActions: [
      {
        name: 'statement',
        icon: 'picture_as_pdf',
        label: 'patients.statement',
        run: (patient) => this.openStatement(patient),
        shows: () => this.canViewStatement(),
        busy: 'statement',
      },
      { name: 'edit', icon: 'edit', label: 'common.actions.edit', run: (patient) => this.openForm(patient), shows: () => this.canManage() },
      {
        name: 'deactivate',
        icon: 'person_off',
        label: 'common.actions.deactivate',
        run: (patient) => this.deactivate(patient),
        shows: (patient) => this.canDeactivate() && patient.is_active,
        busy: 'deactivate',
      },
      {
        name: 'reactivate',
        icon: 'person_add',
        label: 'common.actions.reactivate',
        run: (patient) => this.reactivate(patient),
        shows: (patient) => this.canDeactivate() && !patient.is_active,
        busy: 'reactivate',
      },
    ],
  };

  protected openForm(patient?: Patient): void {
    if (!this.canManage()) {
      return;
    }
    this.list.openDialog<PatientFormData, boolean>(PatientForm, {
      data: patient ? { id: patient.id } : null,
      width: '720px',
      maxWidth: '95vw',
    });
  }

  protected openEmergencyAccess(): void {
    whenSaved<EmergencyAccessAnswer>(
      this.dialog.open<EmergencyAccessDialog, undefined, EmergencyAccessAnswer>(EmergencyAccessDialog, { width: '560px', maxWidth: '95vw' }),
      (answer) => {
        this.successNotifier.show(translate('patients.emergency.granted', { number: answer.patient_number }));
        // As if typed: the number the server answered, which may differ from what the doctor typed.
        this.list.onSearchInput(answer.patient_number);
      },
      (answer) => !!answer,
    );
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
        this.list.reload();
      }
    };
    // A failure is not reported: the row simply stays active.
    this.list.busy.run(patient.id, 'deactivate', askThenSend, { error: () => undefined });
  }

  protected reactivate(patient: Patient): void {
    this.list.busy.run(patient.id, 'reactivate', () => this.patientService.reactivate(patient.id), {
      next: () => {
        this.successNotifier.show(translate('patients.reactivated', { name: patientDisplayName(patient) }));
        this.list.reload();
      },
      error: () => undefined,
    });
  }

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The row waits until the document is shown, so a second press
   * fetches no second copy.
   */
  protected openStatement(patient: Patient): void {
    this.list.busy.run(patient.id, 'statement', () => openPdfStream(this.patientService.downloadStatementPdf(patient.id)));
  }

  /** Every patient the user may see, never the filtered page on screen. */
  protected exportCsv(): void {
    this.list.exportCsv(() => this.patientService.exportCsv(), translate('exports.patients'));
  }
}
