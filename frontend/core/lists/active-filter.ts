import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe } from '@jsverse/transloco';

import { ListNavigation } from './list-navigation';

/**
 * The status filter of the account lists: all, active, inactive, the list's
 * `isActive` filter in the address as "true" or "false":
 * `<app-active-filter listFilters [list]="list" />`.
 */
@Component({
  selector: 'app-active-filter',
  imports: [MatFormFieldModule, MatSelectModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: contents;
    }
    /* A handset gives every filter the full width (global rule). */
    @media (min-width: 600px) and (orientation: portrait), (min-width: 960px) {
      mat-form-field {
        width: 180px;
      }
    }
  `,
  template: `
    <mat-form-field appearance="outline" class="status-filter">
      <mat-label>{{ 'common.status' | transloco }}</mat-label>
      <mat-select [value]="selected()" (selectionChange)="list().setFilter('isActive', $event.value)">
        <mat-option value="">{{ 'common.all' | transloco }}</mat-option>
        <mat-option value="true">{{ 'common.activePlural' | transloco }}</mat-option>
        <mat-option value="false">{{ 'common.inactivePlural' | transloco }}</mat-option>
      </mat-select>
    </mat-form-field>
  `,
})
export class ActiveFilter {
  readonly list = input.required<ListNavigation>();

  /** The address's value; anything but "true" or "false" shows as all. */
  protected selected(): string {
    return isActiveParam(this.list().filter('isActive')) ?? '';
  }
}

/** The address's status filter as the list request's `is_active`; all sends none. */
export function isActiveParam(value: unknown): string | undefined {
  return value === 'true' || value === 'false' ? value : undefined;
}
