import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { FieldTree, FormField, SchemaPathTree, email, required } from '@angular/forms/signals';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { FieldErrorState } from './field-error-state';
import { PasswordToggle } from './password-toggle';
import { fieldError } from './submit-form';

/** The fields of a staff account that the staff and doctor forms both ask for. */
export interface AccountFieldValues {
  username: string;
  password: string;
  first_name: string;
  last_name: string;
  email: string;
}

/** The part of a form's field tree that holds the account fields. */
export type AccountFieldTree = { readonly [K in keyof AccountFieldValues]: FieldTree<string> };

/**
 * The account rules inside a form schema: names always, a well-formed
 * address; while `creating`, the user name, the address and the password
 * are required too. A dialog that has saved its record stops creating.
 */
export function accountRules(path: SchemaPathTree<AccountFieldValues>, creating: () => boolean): void {
  required(path.first_name, { message: translate('common.validation.firstNameRequired') });
  required(path.last_name, { message: translate('common.validation.lastNameRequired') });
  required(path.username, { message: translate('common.validation.usernameRequired'), when: () => creating() });
  required(path.email, { message: translate('common.validation.emailRequiredFem'), when: () => creating() });
  email(path.email, { message: translate('common.validation.emailInvalid') });
  required(path.password, { message: translate('common.validation.passwordRequired'), when: () => creating() });
}

/**
 * The account fields of a dialog: the user name (and password) while
 * creating, what the dialog projects (the staff role block), the names, the
 * e-mail. `passwordBeside` places the password by the user name (doctors) or
 * by the e-mail (staff).
 */
@Component({
  selector: 'app-account-fields',
  imports: [FieldErrorState, FormField, MatFormFieldModule, MatInputModule, NgTemplateOutlet, PasswordToggle, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: contents;
    }
  `,
  template: `
    <ng-template #password>
      <mat-form-field appearance="outline" class="password">
        <mat-label>{{ 'common.fields.password' | transloco }}</mat-label>
        <input
          matInput
          autocomplete="new-password"
          [type]="toggle.inputType()"
          [formField]="fields().password"
          [appFieldErrorState]="fields().password"
        />
        <app-password-toggle matSuffix #toggle />
        <mat-error>{{ fieldError(fields().password) }}</mat-error>
      </mat-form-field>
    </ng-template>

    @if (creating()) {
      <div class="field-row">
        <mat-form-field appearance="outline" class="username">
          <mat-label>{{ 'common.fields.username' | transloco }}</mat-label>
          <input matInput autocomplete="username" [formField]="fields().username" [appFieldErrorState]="fields().username" />
          <mat-error>{{ fieldError(fields().username) }}</mat-error>
        </mat-form-field>
        @if (passwordBeside() === 'username') {
          <ng-container *ngTemplateOutlet="password" />
        }
      </div>
    }

    <ng-content />

    @if (showNames()) {
      <div class="field-row field-pair">
        <mat-form-field appearance="outline" class="first-name">
          <mat-label>{{ 'common.fields.firstName' | transloco }}</mat-label>
          <input matInput autocomplete="off" [formField]="fields().first_name" [appFieldErrorState]="fields().first_name" />
          <mat-error>{{ fieldError(fields().first_name) }}</mat-error>
        </mat-form-field>
        <mat-form-field appearance="outline" class="last-name">
          <mat-label>{{ 'common.fields.lastName' | transloco }}</mat-label>
          <input matInput autocomplete="off" [formField]="fields().last_name" [appFieldErrorState]="fields().last_name" />
          <mat-error>{{ fieldError(fields().last_name) }}</mat-error>
        </mat-form-field>
      </div>

      <div class="field-row">
        <mat-form-field appearance="outline" class="email">
          <mat-label>{{ 'common.fields.email' | transloco }}</mat-label>
          <input matInput type="email" autocomplete="off" [formField]="fields().email" [appFieldErrorState]="fields().email" />
          <mat-error>{{ fieldError(fields().email) }}</mat-error>
        </mat-form-field>
        @if (creating() && passwordBeside() === 'email') {
          <ng-container *ngTemplateOutlet="password" />
        }
      </div>
    }
  `,
})
export class AccountFields {
  readonly fields = input.required<AccountFieldTree>();
  readonly creating = input.required<boolean>();
  readonly passwordBeside = input<'username' | 'email'>('email');
  /** A doctor's names and e-mail belong to the staff account: its edit dialog does not show them. */
  readonly showNames = input(true);

  protected readonly fieldError = fieldError;
}
