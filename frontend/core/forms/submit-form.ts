import { untracked } from '@angular/core';
import { FieldTree, ValidationError, submit } from '@angular/forms/signals';
import { translate } from '@jsverse/transloco';
import { Observable, isObservable, lastValueFrom } from 'rxjs';

import { toApiError } from '../http/api-error';

export interface SubmitOptions {
  /** Dictionary key of the sentence that opens a failure message, such as `staff.saveError`. */
  context: string;
  /** Request-body keys whose form field bears another name. */
  fields?: Readonly<Record<string, FieldTree<unknown>>>;
  /**
   * Shows every server error above the buttons, whatever field it names: the
   * account forms, where the server checks what the form cannot (a common
   * password, an expired link) and its answer reads as one sentence.
   */
  wholeForm?: boolean;
}

/**
 * The field a server error belongs to: the one mapped to the request key,
 * else the form's own field of that name; none when the form has no such field.
 */
function fieldFor(form: FieldTree<unknown>, key: string | null | undefined, fields: SubmitOptions['fields']): FieldTree<unknown> | undefined {
  if (!key) {
    return undefined;
  }
  if (fields && Object.hasOwn(fields, key)) {
    return fields[key];
  }
  const model = untracked(form().value);
  if (typeof model === 'object' && model !== null && !Array.isArray(model) && Object.hasOwn(model, key)) {
    return (form as unknown as Record<string, FieldTree<unknown>>)[key];
  }
  return undefined;
}

/**
 * A failure the action has already put into words, shown for the form as a
 * whole as it is: a second request of the form whose helper turned its own
 * failure into a message (a photo that did not save after its record did).
 */
export class FormFailure extends Error {}

/**
 * A failure as the form shows it: the ApiError's message under the field it
 * names, else for the form as a whole. The forms keep it until the value it
 * concerns changes.
 */
export function serverError(
  form: FieldTree<unknown>,
  failure: unknown,
  options: SubmitOptions,
): ValidationError.WithOptionalFieldTree {
  if (failure instanceof FormFailure) {
    return { kind: 'server', message: failure.message };
  }
  const error = toApiError(failure, translate(options.context));
  const fieldTree = options.wholeForm ? undefined : fieldFor(form, error.field, options.fields);
  return { kind: 'server', message: error.message, fieldTree };
}

/** A client rule fails somewhere in the form; a server error from an earlier try is no rule. */
function breaksARule(form: FieldTree<unknown>): boolean {
  return untracked(() => form().errorSummary()).some((error) => error.kind !== 'server');
}

/**
 * The one way forms send: every field is marked touched; nothing is sent
 * while a rule fails or a submission runs; `submitting` holds while the
 * action runs; a failure comes back as a server error. Resolves to true
 * when the action succeeded.
 *
 * The error of an earlier try does not stop the next one: after "server
 * unreachable, try again", pressing the button again must send again.
 */
export async function submitForm<T>(
  form: FieldTree<T>,
  action: () => Promise<unknown> | Observable<unknown>,
  options: SubmitOptions,
): Promise<boolean> {
  let sent = false;
  const succeeded = await submit(form, {
    ignoreValidators: 'all',
    action: async () => {
      if (breaksARule(form as FieldTree<unknown>)) {
        return undefined;
      }
      sent = true;
      // A fresh value for the form as a whole drops its earlier error while this try runs.
      const root = (form as FieldTree<unknown>)();
      const model = untracked(root.value);
      if (typeof model === 'object' && model !== null && !Array.isArray(model)) {
        root.value.set({ ...model });
      }
      try {
        const running = action();
        await (isObservable(running) ? lastValueFrom(running, { defaultValue: undefined }) : running);
        return undefined;
      } catch (failure) {
        return serverError(form as FieldTree<unknown>, failure, options);
      }
    },
  });
  return sent && succeeded;
}

function messageOf(error: ValidationError | undefined): string | null {
  return error ? error.message || translate('common.invalidField') : null;
}

/** The line under a field: its first error, once the field is touched and invalid. */
export function fieldError(field: FieldTree<unknown>): string | null {
  const state = field();
  return state.touched() && state.invalid() ? messageOf(state.errors()[0]) : null;
}

/** The alert line above the buttons: the first error of the form as a whole. */
export function formError(form: FieldTree<unknown>): string | null {
  return messageOf(form().errors()[0]);
}
