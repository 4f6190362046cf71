import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { FormField, form, required, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCardModule } from '@angular/material/card';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { Router, RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { isDesktopShell } from '../../../core/desktop-shell';
import { appLogo, appName, privacyUrl, termsUrl } from '../../../core/display/brand';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { PasswordToggle } from '../../../core/forms/password-toggle';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, formError, submitForm } from '../../../core/forms/submit-form';
import { LanguageService } from '../../../core/language/language.service';
import { CountrySelect } from '../../../core/phone/country-select';
import { DEFAULT_COUNTRY, dialCode, isCountry, isValidPhone, toE164 } from '../../../core/phone/phone';
import { AuthService } from '../../../core/session/auth.service';
import { LanguageSwitcher } from '../../../widgets/language-switcher/language-switcher';

interface RegistrationModel {
  clinic_name: string;
  clinic_email: string;
  clinic_phone: string;
  username: string;
  email: string;
  first_name: string;
  last_name: string;
  password: string;
  accept_terms: boolean;
  is_doctor: boolean;
  doctor_specialty: string;
  doctor_professional_number: string;
}

const REGISTRATION_ERROR_FIELDS = [
  'clinic_name',
  'clinic_email',
  'clinic_phone',
  'username',
  'email',
  'first_name',
  'last_name',
  'password',
  'accept_terms',
  'doctor_specialty',
  'doctor_professional_number',
] as const;

function emptyRegistration(): RegistrationModel {
  return {
    clinic_name: '',
    clinic_email: '',
    clinic_phone: '',
    username: '',
    email: '',
    first_name: '',
    last_name: '',
    password: '',
    accept_terms: false,
    is_doctor: false,
    doctor_specialty: '',
    doctor_professional_number: '',
  };
}

/** What registration sends: the form as typed, the phone in E.164 for the chosen country, and that country. */
export function registrationBody(model: RegistrationModel, country: string): RegistrationModel & { clinic_country: string } {
  return { ...model, clinic_phone: toE164(model.clinic_phone, country), clinic_country: country };
}

/** A new clinic opens its own space: the clinic, its first administrator and, when they see patients, a doctor profile. */
@Component({
  selector: 'app-register-clinic',
  imports: [
    CountrySelect,
    FieldErrorState,
    FormField,
    LanguageSwitcher,
    MatButtonModule,
    MatCardModule,
    MatCheckboxModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    PasswordToggle,
    RouterLink,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../account-page.scss', '../login/login.scss', './register-clinic.scss'],
  templateUrl: './register-clinic.html',
})
export class RegisterClinic {
  private readonly auth = inject(AuthService);
  private readonly router = inject(Router);

  protected readonly appName = appName;
  protected readonly appLogo = appLogo;
  // The host lets no outside address through its opener: there the addresses are shown to be copied.
  protected readonly inHost = isDesktopShell();
  private readonly language = inject(LanguageService).current();
  protected readonly termsUrl = termsUrl(this.language);
  protected readonly privacyUrl = privacyUrl(this.language);

  protected readonly country = signal<string>(DEFAULT_COUNTRY);
  protected readonly countryDialCode = computed(() => {
    const country = this.country();
    return isCountry(country) ? dialCode(country) : '';
  });
  protected readonly submitted = signal(false);

  protected readonly model = signal<RegistrationModel>(emptyRegistration());
  protected readonly form = form(this.model, (path) => {
    required(path.clinic_name, { message: translate('auth.register.clinicNameRequired') });
    // Reads the country: a new country re-checks the number at once.
    validate(path.clinic_phone, ({ value }) =>
      isValidPhone(value(), this.country()) ? undefined : { kind: 'phone', message: translate('common.validation.phoneInvalidForCountry') },
    );
    required(path.username, { message: translate('common.validation.usernameRequired') });
    required(path.email, { message: translate('common.validation.emailRequired') });
    required(path.first_name, { message: translate('common.validation.firstNameRequired') });
    required(path.last_name, { message: translate('common.validation.lastNameRequired') });
    required(path.password, { message: translate('common.validation.passwordRequired') });
    validate(path.accept_terms, ({ value }) => (value() ? undefined : { kind: 'terms', message: translate('auth.register.termsRequired') }));
    validate(path.doctor_specialty, ({ value, valueOf }) =>
      valueOf(path.is_doctor) && value().trim() === '' ? { kind: 'required', message: translate('doctors.specialtyRequired') } : undefined,
    );
    validate(path.doctor_professional_number, ({ value, valueOf }) =>
      valueOf(path.is_doctor) && value().trim() === ''
        ? { kind: 'required', message: translate('doctors.professionalNumberRequired') }
        : undefined,
    );
  });

  protected readonly termsError = computed(() => {
    const terms = this.form.accept_terms();
    return terms.invalid() && (this.submitted() || terms.touched());
  });
  protected readonly fieldError = fieldError;
  protected readonly formError = computed(() => formError(this.form));

  protected setTerms(accepted: boolean): void {
    this.form.accept_terms().value.set(accepted);
    this.form.accept_terms().markAsTouched();
  }

  protected setDoctor(isDoctor: boolean): void {
    this.form.is_doctor().value.set(isDoctor);
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    this.submitted.set(true);
    const done = await submitForm(
      this.form,
      () => firstValueFrom(this.auth.registerClinic(registrationBody(this.model(), this.country()))),
      { context: 'auth.register.error', errorFields: REGISTRATION_ERROR_FIELDS },
    );
    if (done) {
      void this.router.navigateByUrl('/');
    }
  }
}
