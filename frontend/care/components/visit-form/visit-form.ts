import { ChangeDetectionStrategy, Component, computed, effect, inject, input, output, signal, untracked } from '@angular/core';
import { FormField, form, validate } from '@angular/forms/signals';
import { MatAutocompleteModule } from '@angular/material/autocomplete';
import { MatButtonModule } from '@angular/material/button';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { apiResource } from '../../../core/lists/api-resource';
import {
  ChosenTarget,
  TargetKind,
  VISITOR_TYPES,
  VISITOR_TYPE_LABELS,
  VISIT_LIMITS,
  VisitLog,
  VisitModel,
  VisitTarget,
  emptyTargets,
  emptyVisitForm,
  visitBody,
  visitFormFor,
  visitIncomplete,
} from '../../data/visit';
import { VISIT_TARGETS_URL, VisitorService } from '../../data/visitor.service';

/** An option of the person field's panel: a target with the group it belongs to. */
interface TargetOption extends VisitTarget {
  kind: TargetKind;
}

/**
 * Checks a visitor in, or corrects a visit given by `[visit]`. The person
 * visited is an admitted patient or a staff member chosen in the panel, or
 * whatever was typed, sent as free text.
 */
@Component({
  selector: 'app-visit-form',
  imports: [FieldErrorState, FormAlert, FormField, MatAutocompleteModule, MatButtonModule, MatFormFieldModule, MatInputModule, MatSelectModule, SubmitButton, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './visit-form.html',
  styleUrl: './visit-form.scss',
})
export class VisitForm {
  private readonly visitorService = inject(VisitorService);

  /** The visit to correct; none to check a visitor in. */
  readonly visit = input<VisitLog | null>(null);
  readonly saved = output<VisitLog>();
  readonly cancelled = output<void>();

  protected readonly correcting = computed(() => this.visit() !== null);

  protected readonly model = signal<VisitModel>(emptyVisitForm().model);
  protected readonly chosen = signal<ChosenTarget | null>(null);
  protected readonly targetText = signal('');

  /** Set by the first press: the blank-name rule speaks only then. */
  private readonly tried = signal(false);
  protected readonly form = form(this.model, (path) => {
    const required = translate('visitors.required');
    validate(path, ({ value }) => (this.tried() && visitIncomplete(value()) ? { kind: 'required', message: required } : undefined));
    // The server stores no more; a longer text is refused and kept as typed, never cut.
    refuseLongerThan(path.visitor_name, VISIT_LIMITS.name, translate('common.validation.maxLength', { max: VISIT_LIMITS.name }));
    refuseLongerThan(path.visitor_phone, VISIT_LIMITS.phone, translate('common.validation.maxLength', { max: VISIT_LIMITS.phone }));
    refuseLongerThan(path.purpose, VISIT_LIMITS.purpose, translate('common.validation.max255'));
  });
  /** The person field's text, which the panel's choice also writes: checked and sent with the form. */
  protected readonly targetField = form(this.targetText, (path) =>
    refuseLongerThan(path, VISIT_LIMITS.visited, translate('common.validation.maxLength', { max: VISIT_LIMITS.visited })),
  );

  /** Asked at every change of the person field, the empty text included; a newer search replaces the older. */
  readonly targetsResource = apiResource(() => ({ url: VISIT_TARGETS_URL, params: { search: this.targetText() } }), {
    defaultValue: emptyTargets(),
  });
  protected readonly admissionOptions = computed<TargetOption[]>(() =>
    (this.targetsResource.value().admissions ?? []).map((target) => ({ ...target, kind: 'admission' })),
  );
  protected readonly staffOptions = computed<TargetOption[]>(() =>
    (this.targetsResource.value().staff ?? []).map((target) => ({ ...target, kind: 'staff' })),
  );

  protected readonly types = VISITOR_TYPES;
  protected readonly typeLabels = VISITOR_TYPE_LABELS;
  protected readonly fieldError = fieldError;

  constructor() {
    effect(() => {
      const visit = this.visit();
      untracked(() => this.fill(visit === null ? emptyVisitForm() : visitFormFor(visit)));
    });
  }

  private fill(state: ReturnType<typeof emptyVisitForm>): void {
    this.model.set(state.model);
    this.chosen.set(state.chosen);
    this.targetText.set(state.targetText);
    this.tried.set(false);
    this.form().reset();
    this.targetField().reset();
  }

  /** Typing makes the text a free text: the target chosen before is dropped. */
  protected onTargetInput(text: string): void {
    this.targetText.set(text);
    this.chosen.set(null);
  }

  protected choose(option: TargetOption): void {
    this.chosen.set({ kind: option.kind, id: option.id, label: option.label });
    this.targetText.set(option.label);
  }

  protected readonly optionLabel = (option: TargetOption | string | null): string =>
    option === null || typeof option === 'string' ? (option ?? '') : option.label;

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    this.tried.set(true);
    const visit = this.visit();
    let answer: VisitLog | null = null;
    const sent = await submitForm(
      this.form,
      async () => {
        const body = visitBody({ model: this.model(), chosen: this.chosen(), targetText: this.targetText() });
        answer = await firstValueFrom(visit === null ? this.visitorService.checkIn(body) : this.visitorService.update(visit.id, body));
      },
      { context: 'visitors.saveError', alongside: () => [this.targetField] },
    );
    if (sent && answer !== null) {
      if (visit === null) {
        this.fill(emptyVisitForm());
      }
      this.saved.emit(answer);
    }
  }
}
