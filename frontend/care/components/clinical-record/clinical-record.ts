import { ChangeDetectionStrategy, Component, WritableSignal, computed, effect, inject, input, output, signal, untracked } from '@angular/core';
import { FieldTree, FormField } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { Observable, firstValueFrom } from 'rxjs';

import { closeAsButton } from '../../../core/dialogs/close-as-button';
import { Confirmation } from '../../../core/dialogs/confirmation';
import { RecordOpening, openRecord } from '../../../core/dialogs/record-opening';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { SubmitButton } from '../../../core/forms/submit-button';
import { SubmitOptions, fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { StatusChip } from '../../../core/labels/status-chip';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions } from '../../../core/lists/busy-actions';
import { emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { Doctor, allDoctorsRequest, doctorLabel } from '../../../records/doctor';
import { isSelfDoctor, ownDoctorId, userDisplayName } from '../../../records/clinical';

/** What a consultation or a prescription has in common for its dialog. */
export interface ClinicalRecord {
  id: number;
  doctor: number;
  doctor_display: string;
  status: string;
}

/** The two writes of a clinical resource. */
export interface ClinicalWrites<R, B> {
  create(body: B): Observable<R>;
  update(id: number, body: B): Observable<unknown>;
}

export interface ClinicalEditorOptions<R extends ClinicalRecord, M> {
  /** The record given by `{id}` when the dialog opened; null for a new one. */
  editId: number | null;
  url: (id: number) => string;
  /** The form's model; a self doctor's own profile is set as its doctor at once. */
  model: WritableSignal<M>;
  /** The record into the form's model. */
  toModel: (record: R) => M;
  /** Puts the model's doctor; the rest of the model as it is. */
  withDoctor: (model: M, doctor: number) => M;
  /** Anything else the form takes from each reading (the picker's text). */
  filled?: (record: R) => void;
  /** The statuses in which nothing may change; the rest are editable. */
  isLocked: (status: string) => boolean;
}

/**
 * The part of a consultation or prescription dialog that does not depend on
 * which it is: the record read (again after each change, refilling the
 * form), create-then-edit, who the doctor is, the lock, the close result,
 * status changes that first save what the user typed, and the record's PDF.
 * Create it while the dialog is built.
 */
export class ClinicalEditor<R extends ClinicalRecord, M> {
  private readonly auth = inject(AuthService);
  private readonly confirmation = inject(Confirmation);
  private readonly dialogRef = inject<MatDialogRef<unknown, boolean>>(MatDialogRef);
  private readonly successNotifier = inject(SuccessNotifier);

  /** The record being edited: none until a new one is first saved. */
  readonly editId: WritableSignal<number | null>;
  readonly editing = computed(() => this.editId() !== null);
  /** The record as last read; null until then. */
  readonly record = signal<R | null>(null);
  readonly opening: RecordOpening<R>;

  readonly ownDoctorId = ownDoctorId(this.auth.user());
  readonly isSelfDoctor = isSelfDoctor(this.auth.roles(), this.ownDoctorId);
  /**
   * The self doctor's disabled doctor field: the record's doctor once one is
   * read (a colleague's record names the colleague), else the user's own name.
   */
  readonly doctorText = computed(() => this.record()?.doctor_display ?? userDisplayName(this.auth.user()));
  /** Every doctor, active or not, for those who choose; a self doctor never asks. */
  readonly doctorsResource = apiResource(() => (this.isSelfDoctor ? undefined : allDoctorsRequest()), {
    defaultValue: emptyPage<Doctor>(),
  });
  readonly doctors = computed(() => this.doctorsResource.value().results);

  /** The record's action under way (a status change, its question and save included, or its PDF), from the press to its answer. */
  private readonly busy = new BusyActions();

  /** Draft while nothing is stored. */
  readonly currentStatus = computed(() => this.record()?.status ?? 'draft');
  readonly isLocked = computed(() => this.options.isLocked(this.currentStatus()));

  constructor(private readonly options: ClinicalEditorOptions<R, M>) {
    this.editId = signal(options.editId);
    if (this.isSelfDoctor && this.ownDoctorId !== null) {
      const own = this.ownDoctorId;
      options.model.update((model) => options.withDoctor(model, own));
    }

    const fill = (record: R) => {
      this.record.set(record);
      options.model.set(options.toModel(record));
      options.filled?.(record);
    };
    this.opening = openRecord<R>({
      read: () => {
        const id = this.editId();
        return id === null ? undefined : options.url(id);
      },
      fill,
    });
    // The opening fills the form once; every later reading (after a create or
    // a status change) replaces the form with the record as stored.
    effect(() => {
      const read = this.opening.value();
      if (read !== null && read !== untracked(this.record)) {
        untracked(() => fill(read));
      }
    });

    closeAsButton(this.dialogRef, () => this.close());
  }

  /** The form's model differs from the record as read. */
  hasChanges(): boolean {
    const record = this.record();
    return record !== null && JSON.stringify(this.options.model()) !== JSON.stringify(this.options.toModel(record));
  }

  /** A new record was saved: the dialog now edits it, read again from the server. */
  becomeEdit(id: number): void {
    this.editId.set(id);
  }

  reload(): void {
    this.opening.retry();
  }

  /** True whenever a record exists, so the list reloads. */
  close(): void {
    this.dialogRef.close(this.editing());
  }

  /**
   * Sends the form through the one save path: POST while nothing is stored,
   * else PUT; the form's rules first, a refusal mapped onto its fields.
   * Resolves to the created record, true after an update, false when
   * nothing was saved.
   */
  async save<B>(form: FieldTree<M>, writes: ClinicalWrites<R, B>, body: () => B, options: SubmitOptions<M>): Promise<R | boolean> {
    let created: R | null = null;
    const saved = await submitForm(
      form,
      async () => {
        const id = this.editId();
        if (id === null) {
          created = await firstValueFrom(writes.create(body()));
        } else {
          await firstValueFrom(writes.update(id, body()));
        }
      },
      options,
    );
    return saved ? (created ?? true) : false;
  }

  /**
   * The Save button: an update closes the dialog; a create keeps it open as
   * the edit of the new record, read again. Each says so with the notice of
   * `section` ("consultations.created", "consultations.updated").
   */
  async submit(save: () => Promise<R | boolean>, section: string): Promise<void> {
    const saved = await save();
    if (saved === true) {
      this.successNotifier.show(translate(`${section}.updated`));
      this.close();
    } else if (saved !== false) {
      this.becomeEdit(saved.id);
      this.successNotifier.show(translate(`${section}.created`));
    }
  }

  /** An action of the record runs; with `action`, that one. */
  isBusy(action?: string): boolean {
    const id = this.editId();
    return id !== null && this.busy.isBusy(id, action);
  }

  /**
   * A status change, one at a time: asks `question` when given (nothing is
   * sent on no); with `save`, first saves what the user changed since the
   * record was read, and stops when that fails; then sends the status alone
   * and reads the record again. A failed status change is not reported: the
   * form keeps its state.
   */
  changeStatus(action: string, send: (id: number) => Observable<unknown>, question?: string, save?: () => Promise<R | boolean>): void {
    const id = this.editId();
    if (id === null) {
      return;
    }
    this.busy.run(id, action, async () => {
      if (question !== undefined && !(await this.confirmation.ask(question))) {
        return;
      }
      if (save && this.hasChanges() && (await save()) === false) {
        return;
      }
      try {
        await firstValueFrom(send(id));
      } catch {
        return;
      }
      this.reload();
    });
  }

  /**
   * The record's PDF, straight from the press: in a browser the tab must open
   * before the request goes out. The record waits until the document is
   * shown, as it does during a status change, so a second press fetches no
   * second copy.
   */
  openPdf(download: (id: number) => Observable<Blob>): void {
    const id = this.editId();
    if (id !== null) {
      this.busy.run(id, 'pdf', () => openPdfStream(download(id)));
    }
  }
}

/** A clinical dialog's title bar: the title, the stored record's status chip, the close button. */
@Component({
  selector: 'app-clinical-dialog-header',
  imports: [MatButtonModule, MatDialogModule, MatIconModule, StatusChip, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: block;
    }

    h2 {
      display: flex;
      flex-wrap: wrap;
      align-items: center;
      gap: var(--space-2) var(--space-3);
    }
  `,
  template: `
    <div class="app-dialog-header">
      <h2 mat-dialog-title>
        {{ title() | transloco }}
        @if (status(); as status) {
          <app-status-chip [status]="status" [label]="statusLabels()[status]" />
        }
      </h2>
      <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="closed.emit()">
        <mat-icon>close</mat-icon>
      </button>
    </div>
  `,
})
export class ClinicalDialogHeader {
  /** Dictionary key of the title. */
  readonly title = input.required<string>();
  /** The stored record's status; none for a new record. */
  readonly status = input<string | null>(null);
  readonly statusLabels = input.required<Readonly<Record<string, string>>>();
  readonly closed = output<void>();
}

/**
 * A clinical dialog's buttons: Back over a locked record; else Cancel and,
 * once the record is read, Save (a submit button of the form around it).
 */
@Component({
  selector: 'app-clinical-dialog-actions',
  imports: [MatButtonModule, MatDialogModule, SubmitButton, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <mat-dialog-actions align="end">
      @if (locked()) {
        <button mat-button type="button" class="back" (click)="closed.emit()">{{ 'common.actions.back' | transloco }}</button>
      } @else {
        <button mat-button type="button" class="cancel" (click)="closed.emit()">{{ 'common.actions.cancel' | transloco }}</button>
        <!-- Only over a record read in full: never an empty form over the stored one. -->
        @if (ready()) {
          <app-submit-button class="save" [busy]="busy()">{{ 'common.actions.save' | transloco }}</app-submit-button>
        }
      }
    </mat-dialog-actions>
  `,
})
export class ClinicalDialogActions {
  readonly locked = input.required<boolean>();
  readonly ready = input.required<boolean>();
  readonly busy = input.required<boolean>();
  readonly closed = output<void>();
}

/** The banner over a record that can no longer change. */
@Component({
  selector: 'app-locked-banner',
  imports: [MatIconModule],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: block;
      --note-tone: var(--color-info);
    }
  `,
  template: `
    <p class="app-note locked" role="status">
      <mat-icon aria-hidden="true">lock</mat-icon>
      <span>{{ message() }}</span>
    </p>
  `,
})
export class LockedBanner {
  readonly message = input.required<string>();
}

/**
 * The doctor of a clinical record: a self doctor's disabled text, or the
 * select of every doctor for those who choose.
 */
@Component({
  selector: 'app-clinical-doctor-field',
  imports: [FormField, MatFormFieldModule, MatInputModule, MatSelectModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: block;
    }

    mat-form-field {
      width: 100%;
    }
  `,
  template: `
    @if (selfDoctor()) {
      <mat-form-field appearance="outline">
        <mat-label>{{ 'common.fields.doctor' | transloco }}</mat-label>
        <input matInput class="self-doctor" [value]="selfText()" disabled />
      </mat-form-field>
    } @else {
      <mat-form-field appearance="outline">
        <mat-label>{{ 'common.fields.doctor' | transloco }}</mat-label>
        <mat-select [formField]="field()">
          @for (doctor of doctors(); track doctor.id) {
            <mat-option [value]="doctor.id">{{ label(doctor) }}</mat-option>
          }
        </mat-select>
        <mat-error>{{ error() }}</mat-error>
      </mat-form-field>
    }
  `,
})
export class ClinicalDoctorField {
  readonly field = input.required<FieldTree<number | null>>();
  readonly selfDoctor = input.required<boolean>();
  readonly selfText = input('');
  readonly doctors = input<readonly Doctor[]>([]);

  protected readonly label = doctorLabel;
  protected readonly error = computed(() => fieldError(this.field(), 'common.validation.invalidDoctor'));
}

