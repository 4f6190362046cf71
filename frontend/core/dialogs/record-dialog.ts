import { Signal, WritableSignal, computed, effect, inject, signal, untracked } from '@angular/core';
import { Observable, firstValueFrom } from 'rxjs';

import { FormFailure } from '../forms/submit-form';
import { PhotoChange, PhotoService } from '../photos/photo.service';
import { RecordOpening, openRecord } from './record-opening';

export interface RecordDialogOptions<T extends { id: number }> {
  /** The record the dialog was opened with (`{id}`), or null to create one. */
  id: number | null;
  /** The record's address, read on opening and again after its photo changed. */
  address: (id: number) => string;
  /** Fills the form's model from the record: on opening and from each save's answer. */
  fill: (record: T) => void;
  /** Where the record's photo goes: the patient's own address, or the account behind a doctor. */
  photoAddress: (record: T) => string;
  /**
   * The form's model: choosing another photo (or whatever `alsoWatch` reads)
   * counts as a change of the form, so that its earlier error goes.
   */
  model: WritableSignal<object>;
  alsoWatch?: () => unknown;
}

export interface RecordDialogSave<T> {
  record: T;
  /** A photo change went out with this save. */
  photoSent: boolean;
}

/**
 * The create-then-edit flow of a dialog with a photo: opened without an id
 * it creates; once saved it edits what it saved, so a second press never
 * creates a second record, and a save whose photo failed is finished by an
 * update rather than a new creation. The photo goes after the record, to
 * the saved record's address. Create it while the dialog is built.
 */
export class RecordDialog<T extends { id: number }> {
  /** The record being edited: none until a new one is first saved. */
  readonly recordId: WritableSignal<number | null>;
  /** The record as last read or saved; its photo is what the picker shows as stored. */
  readonly record = signal<T | null>(null);
  readonly editing: Signal<boolean>;
  readonly photoChange = signal<PhotoChange>(null);
  readonly opening: RecordOpening<T>;

  private readonly photoService = inject(PhotoService);
  /** Which record to read, and a count that reads it again after its photo changed. */
  private readonly readId: WritableSignal<number | null>;
  private readonly readAgain = signal(0);

  constructor(private readonly options: RecordDialogOptions<T>) {
    this.recordId = signal(options.id);
    this.readId = signal(options.id);
    this.editing = computed(() => this.recordId() !== null);
    // The first reading fills the form; later ones (after a photo change) only refresh the stored photo.
    this.opening = openRecord<T>({
      read: () => {
        this.readAgain();
        const id = this.readId();
        return id === null ? undefined : options.address(id);
      },
      fill: (record) => options.fill(record),
    });

    effect(() => {
      const loaded = this.opening.value();
      if (loaded !== null) {
        untracked(() => this.record.set(loaded));
      }
    });

    let watched = false;
    effect(() => {
      this.photoChange();
      options.alsoWatch?.();
      if (watched) {
        untracked(() => options.model.update((model) => ({ ...model })));
      }
      watched = true;
    });
  }

  /**
   * Writes the record (`id` null: create), then sends the chosen photo. A
   * photo that fails is thrown as the form's failure, the record being saved.
   */
  async save(write: (id: number | null) => Observable<T>, photoExtra: Readonly<Record<string, string>> = {}): Promise<RecordDialogSave<T>> {
    const photo = this.photoChange();
    const answer = await firstValueFrom(write(this.recordId()));
    // From here on the dialog edits the saved record, whatever happens to the photo.
    this.recordId.set(answer.id);
    this.record.set(answer);
    this.options.fill(answer);

    const failure = await this.photoService.apply(this.options.photoAddress(answer), photo, photoExtra);
    if (failure !== null) {
      throw new FormFailure(failure);
    }
    if (photo !== null) {
      // Sent: a second save must not send it again; the record read again shows it as stored.
      this.photoChange.set(null);
      this.readId.set(answer.id);
      this.readAgain.update((count) => count + 1);
    }
    return { record: answer, photoSent: photo !== null };
  }
}

export function recordDialog<T extends { id: number }>(options: RecordDialogOptions<T>): RecordDialog<T> {
  return new RecordDialog(options);
}
