import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { LanguageService } from '../../../core/language/language.service';
import { StatusChip } from '../../../core/labels/status-chip';
import { Badge } from '../../../core/labels/status-tone';
import { ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { localListPage } from '../../../core/lists/list-page-state';
import { clinicCurrency } from '../../../core/money/currencies';
import { MoneyPipe } from '../../../core/money/money.pipe';
import { AuthService } from '../../../core/session/auth.service';
import { LabTestForm } from '../../components/lab-test-form/lab-test-form';
import { Bound, LabTest, referenceRange } from '../../../records/laboratory';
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
    ListAction,
    ListColumn,
    ListFrame,
    MoneyPipe,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './lab-test-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './lab-test-list.scss'],
})
export class LabTestList {
  private readonly laboratoryService = inject(LaboratoryService);
  private readonly successNotifier = inject(SuccessNotifier);
  private readonly language = inject(LanguageService).current();

  protected readonly currency = clinicCurrency(inject(AuthService).user());

  readonly list = localListPage<LabTest>({ url: LAB_TESTS_URL, trimSearch: true, searchAtOnce: true });
  readonly testsResource = this.list.resource;

  protected readonly actionError = signal<string | null>(null);

  protected readonly referenceRange = (low: Bound, high: Bound) => referenceRange(low, high, this.language);
  protected readonly testBadge = testBadge;
  protected readonly unitOf = (test: LabTest) => test.unit || '\u2014';
  protected readonly rowClass = (test: LabTest) => ({ archived: !test.is_active });

  protected readonly cardFor = (test: LabTest): RecordCardData => ({
    title: test.name,
    subtitle: test.code,
    icon: 'biotech',
    status: testBadge(test),
    muted: !test.is_active,
    fields: [
      { label: translate('laboratory.unit'), value: this.unitOf(test) },
      { label: translate('laboratory.reference'), value: this.referenceRange(test.reference_min, test.reference_max) },
      { label: translate('laboratory.price'), value: test.price, currency: this.currency },
    ],
  });

  protected readonly frame: ListFrameSettings<LabTest> = {
    title: 'laboratory.catalogTitle',
    search: { placeholder: 'laboratory.testSearch' },
    emptyIcon: 'biotech',
    emptyMessage: 'laboratory.catalogEmpty',
    cardFor: this.cardFor,
    rowClass: this.rowClass,
    rowActions: [
      { name: 'edit', icon: 'edit', label: 'common.actions.edit', run: (test) => this.openForm(test), disabled: (test) => !test.is_active },
      { archived: (test) => !test.is_active, run: (test) => this.toggleArchived(test) },
    ],
  };

  protected openForm(test?: LabTest): void {
    this.list.openDialog<LabTest | null, boolean>(LabTestForm, { data: test ?? null, width: '640px', maxWidth: '95vw' });
  }

  /** No question asked: an archived test can be restored at any time. */
  protected toggleArchived(test: LabTest): void {
    const archiving = test.is_active;
    const send = () => {
      this.actionError.set(null);
      return this.laboratoryService.setTestArchived(test, archiving);
    };
    this.list.busy.run(test.id, 'toggleArchived', send, {
      next: () => {
        this.successNotifier.show(translate(archiving ? 'laboratory.testArchived' : 'laboratory.testRestored'));
        this.list.reload();
      },
      error: (failure: unknown) => this.actionError.set(toApiError(failure, translate('laboratory.saveError')).message),
    });
  }
}
