import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { Router } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { MedicalRecordForm, MedicalRecordFormData } from '../../components/medical-record-form/medical-record-form';
import { MedicalRecord } from '../../../records/medical-record';
import { MEDICAL_RECORDS_URL } from '../../../records/medical-record.service';

/** The medical records a doctor may see; other pages link here filtered on one patient. */
@Component({
  selector: 'app-medical-record-list',
  imports: [ListColumn, ListFrame, MatButtonModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './medical-record-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './medical-record-list.scss'],
})
export class MedicalRecordList {
  private readonly router = inject(Router);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  /** A patient's `id`, set by links from other pages. */
  readonly patient = input<string>();

  readonly list = listPage<MedicalRecord>({
    url: MEDICAL_RECORDS_URL,
    page: this.page,
    text: this.search,
    filters: () => ({ patient: this.patient(), search: this.search() }),
  });
  protected readonly hasPatientFilter = computed(() => !!this.patient());

  protected readonly cardFor = (record: MedicalRecord): RecordCardData => ({
    title: record.patient_display,
    icon: 'folder_shared',
    fields: [{ label: translate('medicalRecords.allergies'), value: record.allergies }],
  });

  protected readonly frame: ListFrameSettings<MedicalRecord> = {
    title: 'medicalRecords.title',
    search: { placeholder: 'common.patientFilterPlaceholder' },
    emptyIcon: 'folder_off',
    emptyMessage: 'medicalRecords.empty',
    cardFor: this.cardFor,
    rowActions: [{ name: 'open', icon: 'folder_open', label: 'medicalRecords.open', run: (record) => this.openForm(record) }],
  };

  /** Every patient again: the search and the page go too. */
  protected clearPatientFilter(): void {
    void this.router.navigate(['/medical-records']);
  }

  protected openForm(record: MedicalRecord): void {
    this.list.openDialog<MedicalRecordFormData, boolean>(MedicalRecordForm, { data: { id: record.id }, width: '720px', maxWidth: '95vw' });
  }
}
