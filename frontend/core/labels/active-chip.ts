import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

import { StatusChip } from './status-chip';

/** The status column of the account lists: a green "Active" or a grey "Inactive" chip. */
@Component({
  selector: 'app-active-chip',
  imports: [StatusChip, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <app-status-chip
      [status]="active() ? 'active' : 'inactive'"
      [label]="(active() ? 'common.active' : 'common.inactive') | transloco"
    />
  `,
})
export class ActiveChip {
  readonly active = input.required<boolean>();
}
