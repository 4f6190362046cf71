import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { MatCardModule } from '@angular/material/card';
import { MatIconModule } from '@angular/material/icon';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';

export type KpiTone = 'primary' | 'accent' | 'secondary' | 'warning' | 'success' | 'info' | 'error' | 'neutral';

/** A dashboard figure: an icon in a tinted circle, the value and its label. */
@Component({
  selector: 'app-kpi-card',
  imports: [MatCardModule, MatIconModule, MatProgressSpinnerModule],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    /* The card narrows with its grid column, not with the window: a container query. */
    :host {
      display: block;
      container-type: inline-size;
    }

    .kpi-card {
      --tone: var(--color-primary);
      display: flex;
      flex-direction: row;
      align-items: center;
      gap: var(--space-4);
      min-height: 176px;
      padding: var(--space-6);
      border-left: 4px solid var(--tone);
      background: color-mix(in srgb, var(--tone) 6%, var(--color-surface));
    }

    .tone-accent { --tone: var(--color-accent); }
    .tone-secondary { --tone: var(--color-secondary); }
    .tone-warning { --tone: var(--color-warning); }
    .tone-success { --tone: var(--color-success); }
    .tone-info { --tone: var(--color-info); }
    .tone-error { --tone: var(--color-error); }
    .tone-neutral { --tone: var(--color-neutral-500); }

    .icon {
      display: flex;
      flex: none;
      align-items: center;
      justify-content: center;
      width: 64px;
      height: 64px;
      border-radius: 50%;
      background: color-mix(in srgb, var(--tone) 15%, transparent);
      color: var(--tone);
    }

    mat-icon {
      width: 32px;
      height: 32px;
      font-size: 32px;
    }

    .text {
      display: flex;
      flex-direction: column;
      min-width: 0;
    }

    .value {
      font-size: 2.5rem;
      font-weight: var(--font-weight-semibold);
      line-height: 1.2;
      color: var(--color-text-primary);
    }

    .label {
      font-size: 0.9375rem;
      color: var(--color-text-secondary);
      overflow-wrap: anywhere;
    }

    @container (max-width: 220px) {
      .kpi-card {
        flex-direction: column;
        align-items: flex-start;
        gap: var(--space-3);
        min-height: 0;
        padding: var(--space-4);
      }

      .icon {
        width: 44px;
        height: 44px;
      }

      mat-icon {
        width: 24px;
        height: 24px;
        font-size: 24px;
      }

      .value {
        font-size: 1.75rem;
      }

      .label {
        font-size: 0.875rem;
      }
    }
  `,
  template: `
    <mat-card appearance="outlined" class="kpi-card" [class]="'tone-' + tone()">
      <span class="icon" aria-hidden="true"><mat-icon>{{ icon() }}</mat-icon></span>
      <span class="text">
        @if (loading()) {
          <mat-progress-spinner mode="indeterminate" diameter="20" />
        } @else {
          <span class="value">{{ value() }}</span>
        }
        <span class="label">{{ label() }}</span>
      </span>
    </mat-card>
  `,
})
export class KpiCard {
  readonly icon = input.required<string>();
  readonly label = input.required<string>();
  readonly value = input<string | number | null>(null);
  readonly tone = input<KpiTone>('primary');
  readonly loading = input(false);
}
