import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';

import { STATUS_TONES, ToneTable, statusChipClass, statusTone } from './status-tone';

/**
 * A status as a coloured chip: `<app-status-chip [status]="stay.status" [label]="labels[stay.status]" [tones]="STAY_TONES" />`.
 * The tone comes from the page's table where its statuses read otherwise
 * than the shared one (a cancelled stay is no failure); without a label
 * (a value its label table lacks) it shows nothing.
 */
@Component({
  selector: 'app-status-chip',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    @if (label()) {
      <span [class]="chipClass()">{{ label() }}</span>
    }
  `,
})
export class StatusChip {
  readonly status = input.required<string | null | undefined>();
  readonly label = input.required<string | null | undefined>();
  readonly tones = input<ToneTable>(STATUS_TONES);

  protected readonly chipClass = computed(() => statusChipClass(statusTone(this.status(), this.tones())));
}
