import { ChangeDetectionStrategy, Component } from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

/** A result outside its reference range, as the list, the order and its items mark it. */
@Component({
  selector: 'app-abnormal-mark',
  imports: [MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: inline-flex;
      align-items: center;
      gap: var(--space-1);
      color: var(--color-error);
      font-size: 0.8125rem;
      font-weight: var(--font-weight-medium);
      white-space: nowrap;
      vertical-align: middle;
    }

    mat-icon {
      width: 18px;
      height: 18px;
      font-size: 18px;
    }
  `,
  template: `<mat-icon aria-hidden="true">warning</mat-icon><span>{{ 'laboratory.abnormal' | transloco }}</span>`,
})
export class AbnormalMark {}
