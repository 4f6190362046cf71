import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

import { MedicalRecord } from '../../../records/medical-record';
import { MEDICAL_RECORDS_URL, medicalRecordUrl } from '../../../records/medical-record.service';
import { Prescription, PrescriptionItem } from '../../../records/prescription';
import { PRESCRIPTIONS_URL } from '../../../records/prescription.service';
import { drawnInPieces } from '../../../core/display/drawn-in-pieces';
import { LanguageService } from '../../../core/language/language.service';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { Bound, LabOrder, referenceRange } from '../../../records/laboratory';
import { LAB_ORDERS_URL } from '../../../records/laboratory.service';
import { AbnormalMark } from '../../../widgets/abnormal-mark/abnormal-mark';
import { dotted } from '../../data/hospitalization';

/** An inpatient's file at a glance: medical record, current prescriptions, validated laboratory results. */
@Component({
  selector: 'app-inpatient-summary',
  imports: [AbnormalMark, DatePipe, ListEmptyState, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './inpatient-summary.html',
  styleUrl: './inpatient-summary.scss',
})
export class InpatientSummary {
  readonly patient = input.required<number>();

  /** The medical record is for the carers; an administrator alone does not see it. */
  readonly seesRecord = inject(AuthService).hasRole('doctor', 'nurse');

  readonly recordListResource = apiResource(
    () => (this.seesRecord ? { url: MEDICAL_RECORDS_URL, params: { patient: this.patient() } } : undefined),
    { defaultValue: emptyPage<MedicalRecord>() },
  );
  private readonly recordId = computed(() => this.recordListResource.value().results[0]?.id ?? null);
  readonly recordResource = apiResource<MedicalRecord | null>(
    () => {
      const id = this.recordId();
      return id === null ? undefined : medicalRecordUrl(id);
    },
    { defaultValue: null },
  );
  /** Whichever read failed, so that its card tells why rather than "not available". */
  protected readonly recordReads = computed(() => (this.recordListResource.error() !== undefined ? this.recordListResource : this.recordResource));

  readonly prescriptionsResource = apiResource(
    () => ({ url: PRESCRIPTIONS_URL, params: { patient: this.patient(), status: 'validated' } }),
    { defaultValue: emptyPage<Prescription>() },
  );
  readonly labResource = apiResource(() => ({ url: LAB_ORDERS_URL, params: { patient: this.patient(), status: 'validated' } }), {
    defaultValue: emptyPage<LabOrder>(),
  });

  readonly prescriptionItems = computed<PrescriptionItem[]>(() =>
    this.prescriptionsResource.value().results.flatMap((prescription) => prescription.items ?? []),
  );
  protected readonly labOrders = computed(() => this.labResource.value().results);
  /** Each result line of the validated orders, with its order: one list to draw. */
  private readonly labLines = computed(() => this.labOrders().flatMap((order) => order.items.map((item) => ({ order, item }))));

  // A long stay's patient may hold hundreds of prescribed items and results,
  // which would keep the stay page, its charts and table below, off the
  // screen until all were laid out: each card draws a screenful at once and
  // the rest in the next frames.
  protected readonly drawnPrescriptionItems = drawnInPieces(this.prescriptionItems, { first: 10, step: 10 });
  protected readonly drawnLabLines = drawnInPieces(this.labLines, { first: 10, step: 10 });

  private readonly language = inject(LanguageService).current();
  protected readonly referenceRange = (low: Bound, high: Bound) => referenceRange(low, high, this.language);

  protected itemDetail(item: PrescriptionItem): string {
    return dotted(...[item.dosage, item.frequency, item.duration]);
  }
}
