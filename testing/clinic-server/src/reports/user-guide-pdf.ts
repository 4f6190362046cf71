/** The clinic's user guide, in French or in English: how each part of Korvel is used. */
import type { Lang } from '../model/language.ts';
import { PdfDocument } from '../shared/pdf/document.ts';

type Section = [title: string, text: string];

const GUIDE: Record<Lang, { title: string; intro: string; sections: Section[] }> = {
  fr: {
    title: "Guide d'utilisation",
    intro:
      "Ce guide présente les écrans de Korvel et les gestes de chaque jour. Chaque personne ne voit que les écrans de ses rôles ; l'aide vocale de chaque écran reprend ces explications.",
    sections: [
      ['Se connecter', "Connectez-vous avec votre adresse e-mail et votre mot de passe. En cas d'oubli, « Mot de passe oublié » envoie un lien valable une heure. Changez votre mot de passe depuis le menu de votre compte."],
      ['Patients', "Enregistrez un patient avec son identité et son téléphone ; son numéro (PAT-année-séquence) est donné par la clinique. Recherchez par nom, numéro ou téléphone. Le relevé de compte se télécharge depuis la fiche."],
      ['Rendez-vous', "Prenez un rendez-vous avec un médecin ou un département, enregistrez l'arrivée du patient le jour venu : il reçoit son numéro dans la file du département. Les patients sans rendez-vous passent par « Sans rendez-vous »."],
      ['Consultations et prescriptions', "Le médecin rédige la consultation, la termine puis la valide ; une consultation validée ne change plus. Les prescriptions s'impriment en PDF."],
      ['Pharmacie', "Les médicaments se reçoivent par lots avec leur date de péremption ; le stock se compte en unités et se vend par conditionnement ou à l'unité. Les seuils signalent les ruptures."],
      ['Facturation et paiements', "Une facture se prépare en brouillon puis s'émet : elle reçoit son numéro et sort les médicaments du stock. Les paiements en espèces, mobile money ou carte s'enregistrent sur la facture ; un reçu s'imprime pour chacun."],
      ['Laboratoire et hospitalisation', "Les demandes d'examens suivent leur cycle jusqu'à la validation des résultats. Les séjours occupent un lit ; la sortie compte les nuitées sur une facture."],
      ['Administration', "L'administrateur gère le personnel et ses rôles, les médecins, les départements et les paramètres de la clinique (logos, devise, TVA, facturation des nuitées). Le journal d'audit garde la trace de chaque action ; le rapport d'activité résume une période."],
    ],
  },
  en: {
    title: 'User guide',
    intro:
      "This guide presents Korvel's screens and everyday tasks. Each person sees only the screens of their roles; each screen's spoken help repeats these explanations.",
    sections: [
      ['Signing in', 'Sign in with your email address and password. If you forget it, “Forgot password” sends a link valid for one hour. Change your password from your account menu.'],
      ['Patients', "Register a patient with their identity and phone; their number (PAT-year-sequence) is given by the clinic. Search by name, number or phone. The account statement is downloaded from the patient's record."],
      ['Appointments', 'Book an appointment with a doctor or a department, and check the patient in on the day: they get their number in the department queue. Patients without an appointment go through “Walk-in”.'],
      ['Consultations and prescriptions', 'The doctor writes the consultation, completes it, then finalizes it; a finalized consultation no longer changes. Prescriptions print as PDF.'],
      ['Pharmacy', 'Medications are received in batches with their expiry date; stock is counted in units and sold by pack or by unit. Thresholds flag shortages.'],
      ['Billing and payments', 'An invoice is prepared as a draft, then issued: it gets its number and takes the medications out of stock. Cash, mobile money and card payments are recorded on the invoice; a receipt prints for each.'],
      ['Laboratory and hospitalization', 'Lab orders follow their cycle up to validated results. Stays occupy a bed; discharge counts the nights onto an invoice.'],
      ['Administration', "The administrator manages staff and their roles, doctors, departments and the clinic's settings (logos, currency, VAT, billing of nights). The audit log keeps a record of every action; the activity report sums up a period."],
    ],
  },
};

export function userGuideFileName(lang: Lang): string {
  return lang === 'en' ? 'Clinic-User-Guide.pdf' : 'Guide-de-la-Clinique.pdf';
}

export async function userGuidePdf(input: { clinicName: string; logo?: Uint8Array | null; lang: Lang; day: string }): Promise<Uint8Array> {
  const guide = GUIDE[input.lang];
  const pdf = await PdfDocument.create({
    lang: input.lang,
    clinic: { name: input.clinicName, logo: input.logo },
    title: guide.title,
    day: input.day,
    footer: `Korvel · ${guide.title}`,
  });
  pdf.heading(guide.title, 1);
  pdf.paragraph(guide.intro);
  for (const [title, text] of guide.sections) {
    pdf.heading(title);
    pdf.paragraph(text);
  }
  return pdf.save();
}
