import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatTableModule } from '@angular/material/table';
import { MatTooltipModule } from '@angular/material/tooltip';
import { Router } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, listParams, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
import { MedicalRecordForm, MedicalRecordFormData } from '../../components/medical-record-form/medical-record-form';
import { MedicalRecord } from '../../../records/medical-record';
import { MEDICAL_RECORDS_URL } from '../../../records/medical-record.service';

/** The medical records a doctor may see; other pages link here filtered on one patient. */
@Component({
  selector: 'app-medical-record-list',
  imports: [
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatTableModule,
    MatTooltipModule,
    NgTemplateOutlet,
    RecordCard,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './medical-record-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './medical-record-list.scss'],
})
export class MedicalRecordList {
  private readonly dialog = inject(MatDialog);
  private readonly router = inject(Router);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  /** A patient's `id`, set by links from other pages. */
  readonly patient = input<string>();

  readonly list = listNavigation(this.search);
  readonly recordsResource = apiResource(
    () => ({ url: MEDICAL_RECORDS_URL, params: listParams(this.page(), { patient: this.patient(), search: this.search() }) }),
    { defaultValue: emptyPage<MedicalRecord>() },
  );
  protected readonly rows = computed(() => this.recordsResource.value().results);
  protected readonly totalCount = computed(() => this.recordsResource.value().count);
  protected readonly isHandset = isHandset();
  protected readonly hasPatientFilter = computed(() => !!this.patient());

  protected readonly displayedColumns = ['patient', 'allergies', 'actions'];

  protected cardFor(record: MedicalRecord): RecordCardData {
    return {
      title: record.patient_display,
      icon: 'folder_shared',
      fields: [{ label: translate('medicalRecords.allergies'), value: record.allergies }],
    };
  }

  /** Every patient again: the search and the page go too. */
  protected clearPatientFilter(): void {
    void this.router.navigate(['/medical-records']);
  }

  protected openForm(record: MedicalRecord): void {
    this.dialog
      .open<MedicalRecordForm, MedicalRecordFormData, boolean>(MedicalRecordForm, {
        data: { id: record.id },
        width: '720px',
        maxWidth: '95vw',
      })
      .afterClosed()
      .subscribe((saved) => {
        if (saved === true) {
          this.recordsResource.reload();
        }
      });
  }
}
