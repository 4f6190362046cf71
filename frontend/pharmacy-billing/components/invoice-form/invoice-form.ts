import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, signal } from '@angular/core';
import { FieldTree, FormField, SchemaPathTree, applyWhen, disabled, form, min, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { Router } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { DateText } from '../../../core/dates/date-text';
import { RecordOpeningState, openRecord } from '../../../core/dialogs/record-opening';
import { Confirmation } from '../../../core/dialogs/confirmation';
import { drawnInPieces } from '../../../core/display/drawn-in-pieces';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { formList } from '../../../core/forms/form-list';
import { FormAlert } from '../../../core/forms/form-alert';
import { NumberTextPipe } from '../../../core/forms/number-text.pipe';
import { CellText } from '../../../core/lists/cell-text';
import { SubmitButton } from '../../../core/forms/submit-button';
import { FormFailure, fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { StatusChip } from '../../../core/labels/status-chip';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { emptyPage } from '../../../core/lists/paged-list';
import { MoneyPipe } from '../../../core/money/money.pipe';
import { clinicCurrency, currencySymbol } from '../../../core/money/currencies';
import { AuthService } from '../../../core/session/auth.service';
import { PatientPicker } from '../../../widgets/patient-picker/patient-picker';
import { DOCTORS_URL, DOCTOR_CHOICES_SIZE, Doctor, doctorLabel } from '../../../records/doctor';
import {
  INVOICE_CATALOGUE_SIZE,
  Invoice,
  InvoiceModel,
  LineModel,
  SaleUnit,
  applySaleUnit,
  chooseMedication,
  emptyInvoiceModel,
  emptyLine,
  estimateTotals,
  invoiceBody,
  invoiceDialogRights,
  invoiceModel,
  invoiceStatus,
  invoiceStatusLabel,
  isLocked,
  lockNoticeKey,
  medicationOptionLabel,
  rateToPercent,
  scanMedication,
} from '../../../records/invoice';
import { Medication, isPackaged } from '../../../records/medication';
import { MEDICATIONS_URL } from '../../data/medication.service';
import { InvoiceService, invoiceUrl } from '../../../records/invoice.service';
import { InvoiceLine, MedicationOption } from '../invoice-line/invoice-line';
import { InvoicePayments } from '../invoice-payments/invoice-payments';
import { MedicationScanner } from '../medication-scanner/medication-scanner';

/** Opened without data it creates an invoice; with `{id}` it opens that one. */
export type InvoiceFormData = { id: string } | null | undefined;

/** The save errors shown under their field; any other (the lines) shows in the form's line. */
const ERROR_FIELDS = ['patient', 'doctor', 'issue_date'] as const;

/** The invoice less its lines: the fields of the dialog's own form. */
type InvoiceHeader = Omit<InvoiceModel, 'lines'>;

function headerOf({ patient, doctor, issue_date }: InvoiceModel): InvoiceHeader {
  return { patient, doctor, issue_date };
}

/** The dialog's size, as the list opens it. */
export const INVOICE_DIALOG_SIZE = { width: '900px', maxWidth: '95vw' } as const;

type WorkflowAction = 'issue' | 'cancel';
/** The dialog's one record: issue and cancel share its busy mark. */
const WORKFLOW = 'invoice';

/**
 * The invoice dialog: its header and lines, the estimate while it is new,
 * the totals once saved, issue and cancel, the PDF and its payments. It
 * closes with true whenever the invoice exists, however it is closed.
 */
@Component({
  selector: 'app-invoice-form',
  imports: [
    BusyButton,
    CellText,
    DateText,
    FieldErrorState,
    FormAlert,
    FormField,
    InvoiceLine,
    InvoicePayments,
    MatButtonModule,
    MatDatepickerModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    MoneyPipe,
    NumberTextPipe,
    PatientPicker,
    RecordOpeningState,
    StatusChip,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './invoice-form.html',
  styleUrl: './invoice-form.scss',
})
export class InvoiceForm {
  private readonly dialogRef = inject<MatDialogRef<InvoiceForm, boolean>>(MatDialogRef);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly auth = inject(AuthService);
  private readonly router = inject(Router);
  private readonly confirmation = inject(Confirmation);
  private readonly invoiceService = inject(InvoiceService);
  private readonly scanner = inject(MedicationScanner);
  private readonly successNotifier = inject(SuccessNotifier);

  private readonly data = inject<InvoiceFormData>(MAT_DIALOG_DATA, { optional: true });
  /** Set when the dialog opens on an invoice, or once a new one is saved. */
  readonly currentId = signal<string | null>(this.data?.id ?? null);
  readonly isEditMode = computed(() => this.currentId() !== null);

  /** The header's fields: the dialog's own form. */
  protected readonly header = signal<InvoiceHeader>(headerOf(emptyInvoiceModel()));
  /**
   * The lines, each a form of its own built once the line is drawn: sixty
   * lines under the header's form would build every line's fields before
   * the first screen shows.
   */
  protected readonly lineForms = formList<LineModel>(emptyInvoiceModel().lines, (line) => this.lineRules(line));
  /** The whole invoice, every line read from its model whether drawn or not: what the estimate and the save read. */
  readonly model = computed<InvoiceModel>(() => ({ ...this.header(), lines: this.lineForms.values() }));
  protected readonly patientDisplay = signal('');

  readonly opening = openRecord<Invoice>({
    read: () => {
      const id = this.currentId();
      return id === null ? undefined : invoiceUrl(id);
    },
    fill: (invoice) => {
      const model = invoiceModel(invoice);
      this.header.set(headerOf(model));
      this.lineForms.reset(model.lines);
      this.patientDisplay.set(invoice.patient_display);
      this.lines.restart();
    },
  });
  /** The invoice as last read; none while new. */
  readonly invoice = computed(() => this.opening.value());
  readonly currentStatus = computed(() => invoiceStatus(this.invoice()));
  readonly isLocked = computed(() => isLocked(this.currentStatus()));
  readonly rights = computed(() => invoiceDialogRights(this.auth.roles(), this.invoice(), this.isEditMode()));
  /** Fields, line buttons and Save: only on a form that is shown and may be changed. */
  readonly formEditable = computed(() => this.opening.ready() && this.rights().editable);
  readonly currency = computed(() => this.invoice()?.currency || clinicCurrency(this.auth.user()));
  protected readonly currencySymbol = computed(() => currencySymbol(this.currency()));

  protected readonly form = form(this.header, (path) => {
    disabled(path, () => !this.formEditable());
    // A form that cannot be changed is not checked either.
    applyWhen(path, () => this.formEditable(), (editable) => {
      required(editable.patient, { message: translate('common.validation.patientRequired') });
      required(editable.issue_date, { message: translate('billing.issueDateRequired') });
    });
  });

  /** A line's form: disabled and unchecked with the header's. */
  private lineRules(path: SchemaPathTree<LineModel>): void {
    disabled(path, () => !this.formEditable());
    applyWhen(path, () => this.formEditable(), (line) => {
      required(line.description, { message: translate('common.validation.descriptionRequired') });
      required(line.quantity, { message: translate('prescriptions.quantityRequired') });
      min(line.quantity, 1, { message: translate('prescriptions.quantityMin') });
      required(line.unit_price, { message: translate('billing.unitPriceRequired') });
      min(line.unit_price, 0, { message: translate('billing.priceNotNegative') });
    });
  }

  /**
   * The lines being written, a screenful first: sixty lines of fields at once
   * keep the dialog blank a long while. Below the header a line of fields
   * stands about 180px tall: in a window 900px high the dialog shows two,
   * the third starting just under its edge, where a scroll finds it. A
   * fourth line in the first piece would only hold the screen back by its
   * fields; it comes in the next frame.
   */
  protected readonly lines = drawnInPieces(() => this.lineForms.items(), { first: 3, step: 2 });
  protected readonly lineCount = computed(() => this.lineForms.items().length);
  /**
   * The payments block lies below the lines: its table and entry fields are
   * built once the last line is drawn, not with the first screen nor in the
   * frames that draw the rest. Lines shown as text are drawn whole at once,
   * and the block comes with them.
   */
  protected readonly paymentsShown = computed(() => !this.formEditable() || this.lines.complete());

  readonly doctorsResource = apiResource(() => ({ url: DOCTORS_URL, params: { page_size: DOCTOR_CHOICES_SIZE } }), {
    defaultValue: emptyPage<Doctor>(),
  });
  readonly catalogueResource = apiResource(
    () => ({ url: MEDICATIONS_URL, params: { is_active: true, page_size: INVOICE_CATALOGUE_SIZE } }),
    { defaultValue: emptyPage<Medication>() },
  );
  protected readonly doctors = computed(() => this.doctorsResource.value().results);
  protected readonly catalogue = computed(() => this.catalogueResource.value().results);
  /** Found by scanning but not on the catalogue's page; kept while the dialog is open. */
  readonly scannedMedications = signal<Medication[]>([]);
  readonly medicationsById = computed(() => {
    const byId = new Map<number, Medication>();
    for (const medication of [...this.catalogue(), ...this.scannedMedications()]) {
      byId.set(medication.id, medication);
    }
    return byId;
  });

  readonly scanError = signal<string | null>(null);
  readonly actionError = signal<string | null>(null);
  /** The issue or cancel under way, the question included: both buttons wait for its answer. */
  protected readonly busy = new BusyActions();
  protected readonly workflow = WORKFLOW;

  /** The totals of a new invoice, following every keystroke. */
  readonly estimate = computed(() => estimateTotals(this.lineForms.values(), this.auth.user()?.clinic_vat_rate));
  protected readonly savedVatPercent = computed(() => rateToPercent(this.invoice()?.vat_rate));

  protected readonly title = computed(() =>
    this.isEditMode() ? translate('billing.invoiceNumber', { number: this.invoice()?.number ?? '' }) : translate('billing.new'),
  );
  protected readonly lockNotice = computed(() => lockNoticeKey(this.currentStatus()));
  protected readonly statusLabel = computed(() => (this.invoice() ? invoiceStatusLabel(this.currentStatus()) : ''));

  protected readonly doctorLabel = doctorLabel;
  protected readonly fieldError = fieldError;
  protected readonly isPackaged = isPackaged;

  constructor() {
    // Escape and a click beside the dialog close it as its close button does,
    // so that an invoice saved or moved before the user left reloads the list.
    this.dialogRef.disableClose = true;
    this.dialogRef.keydownEvents().subscribe((event) => {
      if (event.key === 'Escape') {
        this.close();
      }
    });
    this.dialogRef.backdropClick().subscribe(() => this.close());
  }

  /**
   * The options of a line's medication choice: the catalogue's page, then the
   * scanned ones. Labelled only once a choice is used, not when the catalogue
   * arrives while the first lines are being drawn.
   */
  protected readonly medicationOptions = computed(() =>
    [...this.catalogue(), ...this.scannedMedications()].map((medication) => ({ id: medication.id, label: medicationOptionLabel(medication) })),
  );
  protected readonly noOptions: readonly MedicationOption[] = [];
  /** The line whose medication choice is in use: only it holds every option. */
  protected readonly choosingLine = signal<number | null>(null);
  protected readonly optionLabel = medicationOptionLabel;

  medicationFor(line: Pick<LineModel, 'medication'>): Medication | undefined {
    return line.medication === null ? undefined : this.medicationsById().get(line.medication);
  }

  protected close(): void {
    this.dialogRef.close(this.isEditMode());
  }

  // ---- Lines ----

  protected addLine(): void {
    this.lineForms.change((lines) => [...lines, emptyLine()]);
  }

  protected removeLine(index: number): void {
    if (this.lineCount() > 1) {
      this.lineForms.remove(index);
    }
  }

  protected onMedicationChosen(index: number, id: number | null): void {
    const medication = id === null ? null : (this.medicationsById().get(id) ?? null);
    if (id !== null && !medication) {
      // The line's own medication, outside the catalogue: nothing to apply.
      return;
    }
    this.lineForms.change((lines) => chooseMedication(lines, index, medication));
  }

  protected onSaleUnitChosen(index: number, unit: SaleUnit): void {
    this.lineForms.change((lines) =>
      lines.map((line, at) => (at === index ? applySaleUnit(line, this.medicationFor(line) ?? null, unit) : line)),
    );
  }

  async scanMedication(): Promise<void> {
    this.scanError.set(null);
    const result = await this.scanner.scan();
    if (!result) {
      return;
    }
    if ('error' in result) {
      this.scanError.set(result.error);
      return;
    }
    const medication = result.scan.medication;
    if (!medication) {
      this.scanner.reportUnknown(result.scan, () => this.catalogueResource.reload());
      return;
    }
    if (!medication.is_active) {
      this.scanError.set(translate('pharmacy.scan.archived', { name: medication.name }));
      return;
    }
    if (!this.medicationsById().has(medication.id)) {
      this.scannedMedications.update((scanned) => [...scanned, medication]);
    }
    this.lineForms.change((lines) => scanMedication(lines, medication));
  }

  // ---- Saving ----

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    if (!this.formEditable()) {
      return;
    }
    // The first invalid field may be on a line not drawn yet.
    this.lines.drawAll();
    focusFirstInvalid(this.host, this.form.patient);
    const id = this.currentId();
    let created: Invoice | null = null;
    const saved = await submitForm(
      this.form,
      async () => {
        const model = this.model();
        if (model.patient === null || model.issue_date === null) {
          throw new FormFailure(translate('billing.patientAndDateRequired'));
        }
        if (id !== null) {
          await firstValueFrom(this.invoiceService.update(id, invoiceBody(model)));
        } else {
          created = await firstValueFrom(this.invoiceService.create(invoiceBody(model)));
        }
      },
      {
        context: 'billing.saveError',
        errorFields: ERROR_FIELDS,
        // Every line is checked, those not drawn yet included.
        alongside: () => this.lineForms.forms() as FieldTree<unknown>[],
      },
    );
    if (!saved) {
      return;
    }
    if (id !== null) {
      this.successNotifier.show(translate('billing.updated'));
      this.dialogRef.close(true);
      return;
    }
    // Stays open on the saved invoice, as its creator may now see it.
    this.currentId.set(String(created!.id));
    this.opening.reload();
    this.successNotifier.show(translate('billing.created'));
  }

  // ---- Workflow ----

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The invoice waits until the document is shown, as it does while
   * being issued or cancelled, so a second press fetches no second copy.
   */
  protected downloadPdf(): void {
    const id = this.currentId();
    if (id !== null) {
      this.busy.run(WORKFLOW, 'pdf', () => openPdfStream(this.invoiceService.downloadPdf(id)));
    }
  }

  protected openMedicalRecord(): void {
    const invoice = this.invoice();
    if (!invoice) {
      return;
    }
    void this.router.navigate(['/medical-records'], { queryParams: { patient: invoice.patient } });
    this.dialogRef.close(true);
  }

  issue(): void {
    this.act('issue', 'billing.issueError');
  }

  cancelInvoice(): void {
    this.act('cancel', 'billing.cancelError', 'billing.confirmCancel');
  }

  /**
   * One action at a time, from the press to its answer, after its question
   * when it has one; its answer reloads the invoice and the stock the lines show.
   */
  private act(action: WorkflowAction, context: string, questionKey?: string): void {
    const id = this.currentId();
    if (id === null) {
      return;
    }
    this.busy.run(WORKFLOW, action, async () => {
      if (questionKey && !(await this.confirmation.ask(translate(questionKey)))) {
        return;
      }
      this.actionError.set(null);
      try {
        await firstValueFrom(action === 'issue' ? this.invoiceService.issue(id) : this.invoiceService.cancel(id));
      } catch (failure) {
        this.actionError.set(toApiError(failure, translate(context)).message);
        return;
      }
      this.opening.reload();
      this.catalogueResource.reload();
    });
  }

  /** A payment or a refund moved the invoice's status and balance. */
  protected onPaymentsChanged(): void {
    this.opening.reload();
  }
}
