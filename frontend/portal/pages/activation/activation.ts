import { ChangeDetectionStrategy, Component, ElementRef, inject, signal } from '@angular/core';
import { FormField, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCardModule } from '@angular/material/card';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { DateText } from '../../../core/dates/date-text';
import { appLogo, appName } from '../../../core/display/brand';
import { PickerLimits } from '../../../core/dates/picker-limits';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { PasswordToggle } from '../../../core/forms/password-toggle';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { LanguageSwitcher } from '../../../widgets/language-switcher/language-switcher';
import {
  ACTIVATION_CODE_MAX_LENGTH,
  ActivationCredentials,
  ActivationStep,
  IdentityModel,
  activationIdentity,
  emptyCredentials,
  emptyIdentity,
} from '../../data/activation';
import { ActivationService } from '../../data/activation.service';

/**
 * A patient registered by the clinic opens a portal account: proves who he
 * or she is with the data of the patient record, receives a code by e-mail,
 * then chooses a username and a password. The server checks everything; its
 * refusals show in the step's error line, the step and the typed values kept.
 */
@Component({
  selector: 'app-activation',
  imports: [
    DateText,
    FieldErrorState,
    FormAlert,
    FormField,
    LanguageSwitcher,
    MatButtonModule,
    MatCardModule,
    MatDatepickerModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    PasswordToggle,
    PickerLimits,
    RouterLink,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../../../frame/pages/account-page.scss', '../../../frame/pages/single-card-page.scss'],
  styles: `
    .back-button {
      width: 100%;
      margin-top: var(--space-3);
    }
  `,
  templateUrl: './activation.html',
})
export class Activation {
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  readonly activationService = inject(ActivationService);

  protected readonly appName = appName;
  protected readonly appLogo = appLogo;

  readonly step = signal<ActivationStep>('identify');
  /** When the page was opened: the birth date picker offers no later day. */
  readonly today = new Date();

  protected readonly identity = signal<IdentityModel>(emptyIdentity());
  readonly identityForm = form(this.identity, (path) => {
    required(path.patient_number, { message: translate('common.validation.patientNumberRequired') });
    required(path.phone, { message: translate('common.validation.phoneRequired') });
    required(path.date_of_birth, { message: translate('common.validation.dateOfBirthRequired') });
  });

  protected readonly credentials = signal<ActivationCredentials>(emptyCredentials());
  readonly credentialsForm = form(this.credentials, (path) => {
    required(path.code, { message: translate('activation.codeRequired') });
    refuseLongerThan(path.code, ACTIVATION_CODE_MAX_LENGTH, translate('activation.codeMaxLength'));
    required(path.username, { message: translate('common.validation.usernameRequired') });
    required(path.password, { message: translate('common.validation.passwordRequired') });
  });

  protected readonly fieldError = fieldError;

  protected async sendCode(event: Event): Promise<void> {
    event.preventDefault();
    focusFirstInvalid(this.host);
    const sent = await submitForm(this.identityForm, () => this.activationService.requestActivation(activationIdentity(this.identity())), {
      context: 'activation.sendError',
    });
    if (sent) {
      this.step.set('verify');
    }
  }

  protected async activate(event: Event): Promise<void> {
    event.preventDefault();
    focusFirstInvalid(this.host);
    const activated = await submitForm(
      this.credentialsForm,
      () => this.activationService.verifyActivation(activationIdentity(this.identity()), this.credentials()),
      { context: 'activation.verifyError' },
    );
    if (activated) {
      this.step.set('done');
    }
  }

  /** Back to the identity, as typed; the code and the chosen sign-in details are forgotten. */
  protected back(): void {
    this.credentialsForm().reset(emptyCredentials());
    this.step.set('identify');
  }
}
