import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe } from '@jsverse/transloco';

/**
 * The status filter of the account lists: all, active, inactive, written to
 * the address as "true" or "false":
 * `<app-active-filter [value]="isActive()" (valueChange)="list.setFilter('isActive', $event)" />`.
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
      <mat-select [value]="selected()" (selectionChange)="valueChange.emit($event.value)">
        <mat-option value="">{{ 'common.all' | transloco }}</mat-option>
        <mat-option value="true">{{ 'common.activePlural' | transloco }}</mat-option>
        <mat-option value="false">{{ 'common.inactivePlural' | transloco }}</mat-option>
      </mat-select>
    </mat-form-field>
  `,
})
export class ActiveFilter {
  /** The address's value; anything but "true" or "false" shows as all. */
  readonly value = input<string | undefined>();
  readonly valueChange = output<string>();

  protected selected(): string {
    const value = this.value();
    return value === 'true' || value === 'false' ? value : '';
  }
}

/** The address's status filter as the list request's `is_active`; all sends none. */
export function isActiveParam(value: string | undefined): string | undefined {
  return value === 'true' || value === 'false' ? value : undefined;
}
