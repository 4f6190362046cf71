import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule, PageEvent } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatTableModule } from '@angular/material/table';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { StatusChip } from '../../../core/labels/status-chip';
import { Badge } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listParams } from '../../../core/lists/list-navigation';
import { PAGE_SIZE, emptyPage } from '../../../core/lists/paged-list';
import { clinicCurrency } from '../../../core/money/currencies';
import { MoneyPipe } from '../../../core/money/money.pipe';
import { AuthService } from '../../../core/session/auth.service';
import { LabTestForm } from '../../components/lab-test-form/lab-test-form';
import { LabTest, referenceRange } from '../../../records/laboratory';
import { LAB_TESTS_URL, LaboratoryService } from '../../../records/laboratory.service';

function testBadge(test: LabTest): Badge {
  return test.is_active
    ? { label: translate('common.active'), tone: 'success' }
    : { label: translate('common.archived'), tone: 'neutral' };
}

/**
 * The administrator's catalogue of tests. Page and search are the page's
 * own, not the address's, and every keystroke searches at once.
 */
@Component({
  selector: 'app-lab-test-list',
  imports: [
    BusyButton,
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatTableModule,
    MatTooltipModule,
    MoneyPipe,
    NgTemplateOutlet,
    RecordCard,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './lab-test-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './lab-test-list.scss'],
})
export class LabTestList {
  private readonly dialog = inject(MatDialog);
  private readonly laboratoryService = inject(LaboratoryService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly currency = clinicCurrency(inject(AuthService).user());
  protected readonly page = signal(1);
  protected readonly search = signal('');
  protected readonly pageSize = PAGE_SIZE;
  protected readonly displayedColumns = ['code', 'name', 'unit', 'reference', 'price', 'status', 'actions'];

  readonly testsResource = apiResource(
    () => ({ url: LAB_TESTS_URL, params: listParams(this.page(), { search: this.search() }) }),
    { defaultValue: emptyPage<LabTest>() },
  );
  protected readonly tests = computed(() => this.testsResource.value().results);
  protected readonly totalCount = computed(() => this.testsResource.value().count);
  protected readonly isHandset = isHandset();

  /** The tests whose archive or restore is under way. */
  protected readonly busy = new BusyActions();
  protected readonly actionError = signal<string | null>(null);

  protected readonly referenceRange = referenceRange;
  protected readonly testBadge = testBadge;

  protected onSearch(text: string): void {
    this.search.set(text.trim());
    this.page.set(1);
  }

  protected onPageChange(event: Pick<PageEvent, 'pageIndex'>): void {
    this.page.set(event.pageIndex + 1);
  }

  protected cardFor(test: LabTest): RecordCardData {
    return {
      title: test.name,
      subtitle: test.code,
      icon: 'biotech',
      status: testBadge(test),
      muted: !test.is_active,
      fields: [
        { label: translate('laboratory.unit'), value: test.unit || '\u2014' },
        { label: translate('laboratory.reference'), value: referenceRange(test.reference_min, test.reference_max) },
        { label: translate('laboratory.price'), value: test.price, currency: this.currency },
      ],
    };
  }

  protected openForm(test?: LabTest): void {
    this.dialog
      .open<LabTestForm, LabTest | null, boolean>(LabTestForm, { data: test ?? null, width: '640px', maxWidth: '95vw' })
      .afterClosed()
      .subscribe((saved) => {
        if (saved === true) {
          this.testsResource.reload();
        }
      });
  }

  /** No question asked: an archived test can be restored at any time. */
  protected toggleArchived(test: LabTest): void {
    const archiving = test.is_active;
    const send = () => {
      this.actionError.set(null);
      return this.laboratoryService.setTestArchived(test, archiving);
    };
    this.busy.run(test.id, 'toggleArchived', send, {
      next: () => {
        this.successNotifier.show(translate(archiving ? 'laboratory.testArchived' : 'laboratory.testRestored'));
        this.testsResource.reload();
      },
      error: (failure: unknown) => this.actionError.set(toApiError(failure, translate('laboratory.saveError')).message),
    });
  }
}
