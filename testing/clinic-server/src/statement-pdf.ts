/**
 * A patient's account statement as a PDF: the invoices billed to the patient
 * and the payments received, with the totals, in the request's language.
 */
import { PDFDocument, type PDFFont, type PDFPage, StandardFonts, rgb } from 'pdf-lib';
import type { Lang } from './errors.ts';
import type { Clinic } from './seed.ts';
import type { Invoice, Patient, Payment } from './seed-patients.ts';

const TEXTS = {
  fr: {
    title: 'Relevé de compte',
    issuedOn: 'Édité le',
    patient: 'Patient',
    patientNumber: 'N° patient',
    dateOfBirth: 'Date de naissance',
    phone: 'Téléphone',
    invoices: 'Factures',
    payments: 'Paiements',
    number: 'Numéro',
    date: 'Date',
    status: 'Statut',
    total: 'Total',
    paid: 'Payé',
    balance: 'Reste dû',
    invoice: 'Facture',
    method: 'Mode',
    amount: 'Montant',
    noInvoices: 'Aucune facture.',
    noPayments: 'Aucun paiement.',
    totalInvoiced: 'Total facturé',
    totalPaid: 'Total payé',
    balanceDue: 'Solde dû',
    cancelledNote: 'Les factures annulées ne comptent pas dans les totaux.',
    page: 'Page',
    invoiceStatus: { draft: 'Brouillon', issued: 'Émise', pending_payment: 'Paiement partiel', paid: 'Payée', cancelled: 'Annulée' },
    paymentStatus: { pending: 'En attente', validated: 'Validé', refunded: 'Remboursé' },
    paymentMethod: { cash: 'Espèces', mobile_money: 'Mobile money', card: 'Carte' },
  },
  en: {
    title: 'Account statement',
    issuedOn: 'Issued on',
    patient: 'Patient',
    patientNumber: 'Patient ID',
    dateOfBirth: 'Date of birth',
    phone: 'Phone',
    invoices: 'Invoices',
    payments: 'Payments',
    number: 'Number',
    date: 'Date',
    status: 'Status',
    total: 'Total',
    paid: 'Paid',
    balance: 'Balance due',
    invoice: 'Invoice',
    method: 'Method',
    amount: 'Amount',
    noInvoices: 'No invoices.',
    noPayments: 'No payments.',
    totalInvoiced: 'Total invoiced',
    totalPaid: 'Total paid',
    balanceDue: 'Balance due',
    cancelledNote: 'Cancelled invoices do not count in the totals.',
    page: 'Page',
    invoiceStatus: { draft: 'Draft', issued: 'Issued', pending_payment: 'Partially paid', paid: 'Paid', cancelled: 'Cancelled' },
    paymentStatus: { pending: 'Pending', validated: 'Completed', refunded: 'Refunded' },
    paymentMethod: { cash: 'Cash', mobile_money: 'Mobile money', card: 'Card' },
  },
} as const;

export interface StatementInput {
  clinic: Clinic;
  patient: Patient;
  /** The patient's invoices; drafts are not billed yet and are left out. */
  invoices: Invoice[];
  payments: Payment[];
  lang: Lang;
  today: Date;
}

const PAGE = { width: 595.28, height: 841.89 };
const MARGIN = 48;
const ROW = 18;
const BAND = rgb(0.059, 0.239, 0.369); // the frame's "ocean" colour
const GREY = rgb(0.4, 0.45, 0.52);
const LINE = rgb(0.85, 0.87, 0.9);

interface Column {
  title: string;
  width: number;
  align?: 'right';
}

/** Amount in hundredths, so that sums of decimal texts stay exact. */
function cents(text: string): number {
  return Math.round(Number(text) * 100);
}

export async function statementPdf(input: StatementInput): Promise<Uint8Array> {
  const t = TEXTS[input.lang];
  const locale = input.lang === 'fr' ? 'fr-FR' : 'en-US';
  const currency = new Intl.NumberFormat(locale, { style: 'currency', currency: input.clinic.currency });
  const formatMoney = (hundredths: number) => currency.format(hundredths / 100);
  const dayFormat = new Intl.DateTimeFormat(locale, { day: '2-digit', month: input.lang === 'fr' ? '2-digit' : 'short', year: 'numeric', timeZone: 'UTC' });
  const formatDay = (iso: string) => dayFormat.format(new Date(`${iso}T00:00:00Z`));

  const doc = await PDFDocument.create();
  const name = `${input.patient.first_name} ${input.patient.last_name}`;
  doc.setTitle(`${t.title} ${input.patient.patient_number}`);
  doc.setAuthor(input.clinic.name);
  doc.setCreator('Korvel');
  doc.setCreationDate(input.today);
  doc.setModificationDate(input.today);
  const regular = await doc.embedFont(StandardFonts.Helvetica);
  const bold = await doc.embedFont(StandardFonts.HelveticaBold);
  // The standard fonts cover Latin-1 and a few more; anything else would make pdf-lib throw.
  const known = new Set(regular.getCharacterSet());
  const printable = (text: string) =>
    [...text.replace(/[\u202f\u2009]/g, ' ')].map((char) => (known.has(char.codePointAt(0)!) ? char : '?')).join('');

  let page!: PDFPage;
  let y = 0;
  const pages: PDFPage[] = [];

  const write = (text: string, x: number, top: number, size: number, font: PDFFont = regular, color = rgb(0.06, 0.09, 0.16)) =>
    page.drawText(printable(text), { x, y: top, size, font, color });
  const writeRight = (text: string, right: number, top: number, size: number, font: PDFFont = regular) =>
    write(text, right - font.widthOfTextAtSize(printable(text), size), top, size, font);
  /** Cuts a text to a column's width with an ellipsis. */
  const fit = (text: string, width: number, size: number, font: PDFFont) => {
    let shown = printable(text);
    while (shown.length > 1 && font.widthOfTextAtSize(shown, size) > width) shown = `${shown.slice(0, -2)}…`;
    return shown;
  };

  const newPage = () => {
    page = doc.addPage([PAGE.width, PAGE.height]);
    pages.push(page);
    page.drawRectangle({ x: 0, y: PAGE.height - 64, width: PAGE.width, height: 64, color: BAND });
    write(input.clinic.name, MARGIN, PAGE.height - 30, 14, bold, rgb(1, 1, 1));
    write(t.title, MARGIN, PAGE.height - 48, 10, regular, rgb(0.85, 0.92, 0.97));
    const issued = printable(`${t.issuedOn} ${formatDay(input.today.toISOString().slice(0, 10))}`);
    write(issued, PAGE.width - MARGIN - regular.widthOfTextAtSize(issued, 9), PAGE.height - 40, 9, regular, rgb(1, 1, 1));
    y = PAGE.height - 96;
  };
  const ensure = (height: number) => {
    if (y - height < MARGIN + 24) newPage();
  };

  const table = (title: string, columns: Column[], rows: string[][], empty: string) => {
    ensure(ROW * 3 + 20);
    write(title, MARGIN, y, 12, bold);
    y -= 20;
    const header = () => {
      page.drawRectangle({ x: MARGIN, y: y - 5, width: PAGE.width - 2 * MARGIN, height: ROW, color: rgb(0.945, 0.961, 0.976) });
      let x = MARGIN + 6;
      for (const column of columns) {
        if (column.align === 'right') writeRight(column.title, x + column.width - 12, y, 8.5, bold);
        else write(column.title, x, y, 8.5, bold);
        x += column.width;
      }
      y -= ROW;
    };
    header();
    if (rows.length === 0) {
      write(empty, MARGIN + 6, y, 9, regular, GREY);
      y -= ROW;
    }
    for (const row of rows) {
      if (y < MARGIN + 24 + ROW) {
        newPage();
        header();
      }
      let x = MARGIN + 6;
      row.forEach((text, index) => {
        const column = columns[index]!;
        const shown = fit(text, column.width - 12, 9, regular);
        if (column.align === 'right') writeRight(shown, x + column.width - 12, y, 9);
        else write(shown, x, y, 9);
        x += column.width;
      });
      page.drawLine({ start: { x: MARGIN, y: y - 6 }, end: { x: PAGE.width - MARGIN, y: y - 6 }, thickness: 0.5, color: LINE });
      y -= ROW;
    }
    y -= 16;
  };

  newPage();
  // Who the statement is for.
  write(name, MARGIN, y, 16, bold);
  y -= 22;
  const facts: [string, string][] = [
    [t.patientNumber, input.patient.patient_number],
    [t.dateOfBirth, formatDay(input.patient.date_of_birth)],
    [t.phone, input.patient.phone],
  ];
  facts.forEach(([label, value], index) => {
    const x = MARGIN + index * 170;
    write(label, x, y, 8.5, regular, GREY);
    write(value, x, y - 13, 10);
  });
  y -= 44;

  const billed = input.invoices.filter((invoice) => invoice.status !== 'draft').sort((a, b) => a.issue_date.localeCompare(b.issue_date) || a.id - b.id);
  const counted = billed.filter((invoice) => invoice.status !== 'cancelled');
  const numbers = new Map(billed.map((invoice) => [invoice.id, invoice.number ?? '']));
  const received = input.payments.filter((payment) => numbers.has(payment.invoice)).sort((a, b) => a.date.localeCompare(b.date) || a.id - b.id);

  table(
    t.invoices,
    [
      { title: t.number, width: 100 },
      { title: t.date, width: 76 },
      { title: t.status, width: 92 },
      { title: t.total, width: 76, align: 'right' },
      { title: t.paid, width: 76, align: 'right' },
      { title: t.balance, width: 79.28, align: 'right' },
    ],
    billed.map((invoice) => [
      invoice.number ?? '',
      formatDay(invoice.issue_date),
      t.invoiceStatus[invoice.status],
      formatMoney(cents(invoice.total_amount)),
      formatMoney(cents(invoice.amount_paid)),
      formatMoney(cents(invoice.balance_due)),
    ]),
    t.noInvoices,
  );

  table(
    t.payments,
    [
      { title: t.date, width: 90 },
      { title: t.invoice, width: 110 },
      { title: t.method, width: 100 },
      { title: t.status, width: 90 },
      { title: t.amount, width: 109.28, align: 'right' },
    ],
    received.map((payment) => [
      formatDay(payment.date),
      numbers.get(payment.invoice) ?? '',
      t.paymentMethod[payment.method],
      t.paymentStatus[payment.status],
      formatMoney(cents(payment.amount)),
    ]),
    t.noPayments,
  );

  const invoiced = counted.reduce((sum, invoice) => sum + cents(invoice.total_amount), 0);
  const paid = counted.reduce((sum, invoice) => sum + cents(invoice.amount_paid), 0);
  const due = counted.reduce((sum, invoice) => sum + cents(invoice.balance_due), 0);
  ensure(ROW * 4 + 24);
  const right = PAGE.width - MARGIN;
  page.drawLine({ start: { x: right - 240, y: y + 10 }, end: { x: right, y: y + 10 }, thickness: 1, color: LINE });
  for (const [label, amount, strong] of [
    [t.totalInvoiced, invoiced, false],
    [t.totalPaid, paid, false],
    [t.balanceDue, due, true],
  ] as const) {
    write(label, right - 240, y - 4, 10, strong ? bold : regular);
    writeRight(formatMoney(amount), right, y - 4, 10, strong ? bold : regular);
    y -= ROW;
  }
  if (billed.length !== counted.length) {
    y -= 6;
    write(t.cancelledNote, MARGIN, y, 8.5, regular, GREY);
  }

  pages.forEach((each, index) => {
    const footer = printable(`${input.clinic.name} · ${input.patient.patient_number} · ${t.page} ${index + 1} / ${pages.length}`);
    each.drawText(footer, { x: MARGIN, y: 28, size: 8, font: regular, color: GREY });
  });
  return doc.save();
}
