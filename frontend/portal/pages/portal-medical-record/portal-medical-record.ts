import { ChangeDetectionStrategy, Component, computed } from '@angular/core';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { TranslocoPipe } from '@jsverse/transloco';

import { MedicalRecord } from '../../../records/medical-record';
import { MEDICAL_RECORDS_URL } from '../../../records/medical-record.service';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { emptyPage } from '../../../core/lists/paged-list';

/** One headed section of the record: its text, or the sentence saying nothing is recorded. */
interface RecordSection {
  title: string;
  text: string;
  emptyText: string;
  kind: string;
}

/** The patient's medical record, read only: allergies, history and observations. */
@Component({
  selector: 'app-portal-medical-record',
  imports: [ListEmptyState, MatProgressSpinnerModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../../../core/lists/list-page.scss', '../../components/portal-card.scss'],
  styles: `
    .record {
      max-width: 640px;
      gap: var(--space-4);
    }

    h2 {
      margin: 0 0 var(--space-1);
      font-size: 1rem;
      font-weight: var(--font-weight-semibold);
    }

    .text {
      white-space: pre-wrap;
      overflow-wrap: anywhere;
    }

    .none {
      color: var(--color-text-secondary);
      font-style: italic;
    }
  `,
  template: `
    <header class="page-header">
      <h1>{{ 'portal.nav.medicalRecord' | transloco }}</h1>
    </header>
    @if (recordResource.isLoading()) {
      <div class="list-spinner"><mat-spinner diameter="32" /></div>
    } @else if (record()) {
      <article class="portal-card record">
        @for (section of sections(); track section.kind) {
          <section [class]="section.kind">
            <h2>{{ section.title | transloco }}</h2>
            @if (section.text) {
              <p class="text">{{ section.text }}</p>
            } @else {
              <p class="none">{{ section.emptyText | transloco }}</p>
            }
          </section>
        }
      </article>
    } @else {
      <app-list-empty-state [resource]="recordResource" icon="folder_off" [message]="'portal.medicalRecord.empty' | transloco" />
    }
  `,
})
export class PortalMedicalRecord {
  /** No query at all: the server answers with the signed-in patient's record alone. */
  readonly recordResource = apiResource(() => MEDICAL_RECORDS_URL, { defaultValue: emptyPage<MedicalRecord>() });

  /** A patient has one record; should the server send more, the first is his or hers. */
  readonly record = computed<MedicalRecord | null>(() => this.recordResource.value().results[0] ?? null);

  protected readonly sections = computed<RecordSection[]>(() => {
    const record = this.record();
    return [
      { kind: 'allergies', title: 'portal.medicalRecord.allergies', text: record?.allergies ?? '', emptyText: 'portal.medicalRecord.noAllergies' },
      { kind: 'history', title: 'portal.medicalRecord.history', text: record?.medical_history ?? '', emptyText: 'portal.medicalRecord.noHistory' },
      {
        kind: 'observations',
        title: 'portal.medicalRecord.observations',
        text: record?.observations ?? '',
        emptyText: 'portal.medicalRecord.noObservations',
      },
    ];
  });
}
