import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { MatIconModule } from '@angular/material/icon';

/**
 * The box a list shows in place of rows. Projected content (a retry button)
 * goes under the message.
 */
@Component({
  selector: 'app-empty-state',
  imports: [MatIconModule],
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: {
    class: 'app-empty-state',
    '[class.compact]': '!padded()',
  },
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      align-items: center;
      gap: var(--space-3);
      padding: var(--space-8) var(--space-6);
      margin: var(--space-6) 0;
      border: 1px dashed var(--color-border);
      border-radius: 12px;
      background: var(--color-surface-secondary);
      text-align: center;
    }

    :host(.compact) {
      margin: 0;
      padding: var(--space-6) var(--space-4);
    }

    .icon {
      display: flex;
      align-items: center;
      justify-content: center;
      width: 48px;
      height: 48px;
      border-radius: 50%;
      background: color-mix(in srgb, var(--color-primary) 16%, var(--color-surface));
      color: var(--color-primary);
    }

    mat-icon {
      width: 24px;
      height: 24px;
      font-size: 24px;
    }

    p {
      margin: 0;
      color: var(--color-text-secondary);
      font-size: 0.9375rem;
    }
  `,
  template: `
    <span class="icon"><mat-icon aria-hidden="true">{{ icon() }}</mat-icon></span>
    <p>{{ message() }}</p>
    <ng-content />
  `,
})
export class EmptyState {
  readonly icon = input.required<string>();
  readonly message = input.required<string>();
  readonly padded = input(true);
}
