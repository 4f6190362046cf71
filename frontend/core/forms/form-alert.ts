import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { FieldTree } from '@angular/forms/signals';

import { formError } from './submit-form';

/** `<app-form-alert [form]="form" />` above a form's buttons. */
@Component({
  selector: 'app-form-alert',
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    p {
      margin: 0 0 var(--space-3);
      color: var(--color-error);
      font-size: 0.875rem;
    }
  `,
  template: `
    @if (message(); as text) {
      <p role="alert">{{ text }}</p>
    }
  `,
})
export class FormAlert {
  readonly form = input.required<FieldTree<unknown>>();
  protected readonly message = computed(() => formError(this.form()));
}
