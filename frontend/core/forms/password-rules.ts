import { SchemaPath, minLength, required, validate } from '@angular/forms/signals';
import { translate } from '@jsverse/transloco';

export const PASSWORD_MIN_LENGTH = 8;

/**
 * The rules of a new password and its confirmation, inside a form schema.
 * The server has rules of its own; they answer through the submission.
 */
export function newPasswordRules(newPassword: SchemaPath<string>, confirmation: SchemaPath<string>): void {
  required(newPassword, { message: translate('password.validation.newRequired') });
  minLength(newPassword, PASSWORD_MIN_LENGTH, { message: translate('password.validation.minLength') });
  const mismatch = translate('password.validation.mismatch');
  validate(confirmation, ({ value, valueOf }) =>
    value() === valueOf(newPassword) ? undefined : { kind: 'mismatch', message: mismatch },
  );
}
