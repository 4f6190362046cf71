import { Injector, WritableSignal, effect, untracked } from '@angular/core';
import { FieldTree, ValidationError, submit } from '@angular/forms/signals';
import { translate } from '@jsverse/transloco';
import { Observable, isObservable, lastValueFrom } from 'rxjs';

import { toApiError } from '../http/api-error';

export interface SubmitOptions<T = unknown> {
  /** Dictionary key of the sentence that opens a failure message, such as `staff.saveError`. */
  context: string;
  /**
   * The fields that show a server error under them, named by the request key
   * that is also their key in the form's model: those with an error line. A
   * server error naming any other key (a checkbox, a list of lines, a field
   * without an error line) shows in the form's alert line, where it cannot
   * go unseen. A form that lists none shows every server error there: the
   * account forms, where the server checks what the form cannot (a common
   * password, an expired link) and its answer reads as one sentence.
   */
  errorFields?: readonly (keyof T & string)[];
  /** Fields with an error line whose request key differs from their key in the model. */
  renamedFields?: Readonly<Record<string, FieldTree<unknown>>>;
  /**
   * Forms sent with this one: a long record's lines, each line a form of its
   * own. Their fields are marked touched with the form's, and a rule broken
   * in any of them sends nothing either. Asked for again while an error of
   * the form as a whole shows, so that a line added or removed, like a value
   * changed in any of them, takes that error away as the form's own fields do.
   */
  alongside?: () => readonly FieldTree<unknown>[];
}

/**
 * The field a server error belongs to: the one the form declared for that
 * request key; none when the form declared no field with an error line for it.
 */
function fieldFor(form: FieldTree<unknown>, key: string | null | undefined, options: SubmitOptions<never>): FieldTree<unknown> | undefined {
  if (!key) {
    return undefined;
  }
  if (options.renamedFields && Object.hasOwn(options.renamedFields, key)) {
    return options.renamedFields[key];
  }
  if ((options.errorFields as readonly string[] | undefined)?.includes(key)) {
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
export function serverError<T>(
  form: FieldTree<T>,
  failure: unknown,
  options: SubmitOptions<T>,
): ValidationError.WithOptionalFieldTree {
  if (failure instanceof FormFailure) {
    return { kind: 'server', message: failure.message };
  }
  const error = toApiError(failure, translate(options.context));
  const fieldTree = fieldFor(form as FieldTree<unknown>, error.field, options as SubmitOptions<never>);
  return { kind: 'server', message: error.message, fieldTree };
}

/** Every field a server error can be put on: the form as a whole and those `fieldFor` names. */
function serverErrorPlaces(form: FieldTree<unknown>, options: SubmitOptions<never>): FieldTree<unknown>[] {
  const fields = form as unknown as Record<string, FieldTree<unknown>>;
  const named = ((options.errorFields as readonly string[] | undefined) ?? []).map((key) => fields[key]);
  return [form, ...named.filter((field) => field !== undefined), ...Object.values(options.renamedFields ?? {})];
}

/**
 * The server errors a field holds. The signal forms drop them only when the
 * field's own value changes and offer no call to reach them, so this reaches
 * the submission state they keep on each field.
 */
function serverErrorsOf(field: FieldTree<unknown>): WritableSignal<unknown[]> | undefined {
  return (untracked(field) as unknown as { submitState?: { submissionErrors?: WritableSignal<unknown[]> } }).submitState?.submissionErrors;
}

/** Drops the server error a field holds from an earlier try. */
function clearServerError(field: FieldTree<unknown>): void {
  serverErrorsOf(field)?.set([]);
}

/** The injector the form was made with: what it lives as long as. */
function injectorOf(form: FieldTree<unknown>): Injector | undefined {
  return (untracked(form) as unknown as { structure?: { fieldManager?: { injector?: Injector } } }).structure?.fieldManager?.injector;
}

/**
 * Takes away the error of the form as a whole at the first change in the
 * forms sent alongside: a value, or a form added or removed. The signal forms
 * take it away only when the form's own value changes, and a line's value is
 * no part of it. The watch ends there, or once the error has gone otherwise
 * (a field of the form changed, the next try was sent).
 */
function clearOnChangeAlongside(form: FieldTree<unknown>, alongside: () => readonly FieldTree<unknown>[]): void {
  const errors = serverErrorsOf(form);
  const held = errors && untracked(errors);
  const injector = injectorOf(form);
  if (!errors || !held || held.length === 0 || !injector) {
    return;
  }
  const valuesOf = () => alongside().map((other) => other().value());
  // Taken now: a change made before the watch first runs counts too.
  const before = untracked(valuesOf);
  const watch = effect(
    () => {
      const now = valuesOf();
      if (untracked(errors) !== held) {
        watch.destroy();
      } else if (now.length !== before.length || now.some((value, index) => !Object.is(value, before[index]))) {
        errors.set([]);
        watch.destroy();
      }
    },
    { injector },
  );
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
 * unreachable, try again", pressing the button again must send again, and
 * the errors of that earlier try go as it is sent.
 */
export async function submitForm<T>(
  form: FieldTree<T>,
  action: () => Promise<unknown> | Observable<unknown>,
  options: SubmitOptions<T>,
): Promise<boolean> {
  let sent = false;
  const alongside = options.alongside ? untracked(options.alongside) : [];
  for (const other of alongside) {
    // The library's own submission marks every field of a form touched, as
    // it does the main form's below; nothing is sent from here.
    void submit(other, { ignoreValidators: 'all', action: async () => undefined });
  }
  const succeeded = await submit(form, {
    ignoreValidators: 'all',
    action: async () => {
      if ([form as FieldTree<unknown>, ...alongside].some(breaksARule)) {
        return undefined;
      }
      sent = true;
      // The answer to this try alone is shown: an earlier error under a field
      // whose value did not change would otherwise stay beside the new one.
      for (const place of serverErrorPlaces(form as FieldTree<unknown>, options as SubmitOptions<never>)) {
        clearServerError(place);
      }
      try {
        const running = action();
        await (isObservable(running) ? lastValueFrom(running, { defaultValue: undefined }) : running);
        return undefined;
      } catch (failure) {
        return serverError(form, failure, options);
      }
    },
  });
  if (sent && !succeeded && options.alongside) {
    clearOnChangeAlongside(form as FieldTree<unknown>, options.alongside);
  }
  return sent && succeeded;
}

function messageOf(error: ValidationError | undefined, fallback = 'common.invalidField'): string | null {
  return error ? error.message || translate(fallback) : null;
}

/**
 * The line under a field: its first error, once the field is touched and
 * invalid. An error without a message shows the dictionary text `fallback`
 * names ("Invalid field" unless the field has a text of its own).
 */
export function fieldError(field: FieldTree<unknown>, fallback?: string): string | null {
  const state = field();
  return state.touched() && state.invalid() ? messageOf(state.errors()[0], fallback) : null;
}

/**
 * The line under a date field: its first error's message, else the date's
 * own fallback text (a page's own rule on a day, such as no day after
 * today, may carry no message).
 */
export function dateFieldError(field: FieldTree<unknown>): string | null {
  const state = field();
  return state.touched() && state.invalid() ? state.errors()[0]?.message || translate('common.invalidDate') : null;
}

/** The alert line above the buttons: the first error of the form as a whole. */
export function formError(form: FieldTree<unknown>): string | null {
  return messageOf(form().errors()[0]);
}
