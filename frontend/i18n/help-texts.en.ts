import type { HelpTexts } from './help-text';

/**
 * The spoken help in English, one capsule per id of the help catalogue. Each
 * text is written to be heard and doubles as the transcript; `audioVersion`
 * names its recording (see scripts/help-recordings.ts, which stamps it).
 * Quoted labels keep their guillemets on their line with no-break spaces.
 */
export const HELP_TEXTS: HelpTexts = {
  demarrer: {
    title: 'Getting started: finding your way around Korvel',
    text: [
      'The menu on the left shows only the screens open to your roles. On a phone, it opens with the «\u00a0Open menu\u00a0» button, and the most useful screens are also in the bottom bar.',
      'At the top of the screen, the search finds a patient, a doctor or an appointment. The «\u00a0Notifications\u00a0» bell shows how many messages are unread.',
      'There you also find the language and your own menu, with «\u00a0My photo\u00a0» and «\u00a0Log out\u00a0».',
      'The «\u00a0Open help\u00a0» button offers the explanations for the screen you are on.',
      'In the player, the speed button goes from 1 to 1.25, then to 1.5 times, and the text stays readable under the controls.',
    ].join('\n'),
    audioVersion: '938849a6031d',
  },
  'premiers-pas-admin': {
    title: 'First steps for the administrator',
    text: [
      'To set up a new clinic, follow this order.',
      'First the «\u00a0Clinic settings\u00a0»: logos, contact details, language and currency.',
      'Next the «\u00a0Departments\u00a0», then the «\u00a0Doctors\u00a0» and the «\u00a0Staff\u00a0».',
      'Then the «\u00a0Rooms and beds\u00a0», with their nightly rates.',
      "Finally the laboratory's «\u00a0Lab test catalog\u00a0» and the medications of the «\u00a0Pharmacy\u00a0».",
    ].join('\n'),
    audioVersion: '9385c3c6d291',
  },
  connexion: {
    title: 'Signing in and managing your password',
    text: [
      'To come in, type your user name and your password, then choose «\u00a0Sign in\u00a0».',
      'If you forgot it, the «\u00a0Forgot your password?\u00a0» link sends you a message to choose a new one.',
      'In your own menu, «\u00a0Change my password\u00a0» replaces it whenever you wish. An administrator can also «\u00a0Reset password\u00a0» for a colleague.',
      'To leave, choose «\u00a0Log out\u00a0».',
      'Every sign-in and every sign-out is recorded in the «\u00a0Audit log\u00a0».',
    ].join('\n'),
    audioVersion: 'c79c347f1cb3',
  },
  'tableau-de-bord': {
    title: 'Reading the dashboard',
    text: [
      'The «\u00a0Dashboard\u00a0» changes with your role.',
      "At the top, the day's counters. Below them, today's appointments.",
      'The charts sum up recent activity; each one can also be shown as a table.',
      'A doctor sees only their own appointments.',
    ].join('\n'),
    audioVersion: 'db1022183b4f',
  },
  notifications: {
    title: 'Notifications',
    text: [
      'The bell at the top of the screen shows the number of unread notifications.',
      'Opening a notification marks it read and takes you to what it is about.',
      'For example, a technician hears about a new lab order, and a doctor about results to validate.',
      'The «\u00a0Notifications\u00a0» screen lists them all, with «\u00a0Mark all as read\u00a0» and «\u00a0Archive\u00a0».',
      'A notification never holds any medical detail.',
    ].join('\n'),
    audioVersion: '5d477b122fcb',
  },
  'patient-ajouter': {
    title: 'Adding a patient',
    text: [
      'On the «\u00a0Patients\u00a0» screen, choose «\u00a0New patient\u00a0».',
      "Fill in the patient's identity and contact details, then save.",
      'You can add a photo only when the consent box is ticked.',
      'The patient ID is given automatically, and an empty medical record is opened at the same time.',
    ].join('\n'),
    audioVersion: '9cfe6e3705f2',
  },
  'patient-retrouver': {
    title: 'Finding, editing or deactivating a patient',
    text: [
      'On the «\u00a0Patients\u00a0» screen, type a name, a number or a phone in the search.',
      'Open the record, then «\u00a0Edit\u00a0» to correct its details.',
      '«\u00a0Deactivate\u00a0» takes the patient out of the lists without erasing anything; «\u00a0Reactivate\u00a0» brings them back.',
      'Two patients cannot share the same national ID number.',
    ].join('\n'),
    audioVersion: '5dbd732f0a89',
  },
  'patient-vue-medecin': {
    title: 'What a doctor sees',
    text: [
      'As a doctor, you see only your own patients, on every screen.',
      "For these patients, your colleagues' validated work is shown read-only.",
      'For any other patient, go through «\u00a0Emergency access\u00a0».',
    ].join('\n'),
    audioVersion: 'd17155e89f0e',
  },
  'acces-urgence': {
    title: 'Emergency access',
    text: [
      'To open the record of a patient who is not yours, choose «\u00a0Emergency access\u00a0» on the «\u00a0Patients\u00a0» screen.',
      'Type their exact patient ID and the «\u00a0Reason for access\u00a0», then «\u00a0Open access\u00a0».',
      'Access lasts twenty-four hours.',
      'It is logged and reported to the administrator.',
    ].join('\n'),
    audioVersion: '3e7706901753',
  },
  'releve-compte': {
    title: "Getting a patient's account statement",
    text: [
      "Open the patient's record on the «\u00a0Patients\u00a0» screen.",
      'Choose «\u00a0Account statement (PDF)\u00a0»: it lists their invoices and payments.',
      'This document is not offered to doctors.',
    ].join('\n'),
    audioVersion: '956ec33a263f',
  },
  'activation-patient': {
    title: 'Helping a patient activate their account',
    text: [
      'Patients activate their online account themselves, from the «\u00a0Activate my patient account\u00a0» page.',
      'They type their patient ID, their phone and their date of birth, then the code received by e-mail.',
      'They then choose their user name and password.',
      'For this to work, check the phone, date of birth and e-mail address in their record.',
    ].join('\n'),
    audioVersion: '8f4545d45aa7',
  },
  medecins: {
    title: 'Adding, editing or deactivating a doctor',
    text: [
      'On the «\u00a0Doctors\u00a0» screen, choose «\u00a0New doctor\u00a0»: this also creates their sign-in account.',
      'Their phone is used for alert text messages.',
      'For a staff member who already exists, choose «\u00a0Doctor profile for a staff member\u00a0».',
      '«\u00a0Edit\u00a0» corrects their details, and «\u00a0Deactivate\u00a0» takes their access away.',
    ].join('\n'),
    audioVersion: 'f9d411c2a226',
  },
  personnel: {
    title: 'Adding a staff member',
    text: [
      'On the «\u00a0Staff\u00a0» screen, choose «\u00a0New staff member\u00a0».',
      'Give them one or more roles: roles decide which screens they see and what they may do.',
      'You can change their roles later, reset their password or deactivate them.',
      'Doctors are created on the «\u00a0Doctors\u00a0» screen.',
    ].join('\n'),
    audioVersion: '0137db46b420',
  },
  departements: {
    title: 'Departments and doctor rotation',
    text: [
      'A department is a service of the clinic. Create one with «\u00a0New department\u00a0».',
      'Link its doctors to it.',
      'An appointment booked with a department is taken by the first available doctor.',
      'A department cannot be archived while appointments in it await a doctor.',
    ].join('\n'),
    audioVersion: 'f2a104e9482d',
  },
  'rdv-prendre': {
    title: 'Booking an appointment and printing the slip',
    text: [
      'On the «\u00a0Appointments\u00a0» screen, choose «\u00a0New appointment\u00a0», with a doctor or with a department.',
      '«\u00a0Print the appointment slip\u00a0» gives a slip, which you can print again later.',
      'The slip carries the barcode of the patient ID, never the reason for the visit.',
      'The patient receives a confirmation by e-mail, then a reminder.',
    ].join('\n'),
    audioVersion: '0dcf48b0f2d1',
  },
  'rdv-departement': {
    title: 'Department appointments: taking and assigning',
    text: [
      'An appointment booked with a department waits for a doctor to take it.',
      'A doctor of the department chooses «\u00a0Take\u00a0».',
      'The front desk can also choose «\u00a0Assign to a doctor\u00a0», or hand it back to the department.',
      'A filter of the list shows the appointments awaiting a doctor.',
    ].join('\n'),
    audioVersion: '7dd5197d55fc',
  },
  'rdv-suivre': {
    title: 'Following an appointment',
    text: [
      'An appointment goes through statuses: «\u00a0Pending\u00a0», «\u00a0Confirmed\u00a0», then «\u00a0Completed\u00a0», «\u00a0Cancelled\u00a0» or «\u00a0No-show\u00a0».',
      'The buttons offered depend on the status.',
      'The list keeps upcoming and past appointments apart.',
      'A final status never changes.',
      'A patient or a doctor cannot have two appointments at the same time.',
    ].join('\n'),
    audioVersion: 'd9d8210065ca',
  },
  'rdv-arrivee': {
    title: 'On the day: scanning the slip and checking the patient in',
    text: [
      'On the day, choose «\u00a0Scan the slip\u00a0», or type the patient ID.',
      'Then «\u00a0Check in\u00a0»: this is only possible on the day itself.',
      "The patient gets a number in the day's queue of their department, which starts again at 1 every morning.",
      '«\u00a0Print the check-in ticket\u00a0» gives them that number. A patient without an appointment can be checked in too.',
    ].join('\n'),
    audioVersion: 'f0ae1c0faadd',
  },
  visiteurs: {
    title: 'The visitor log',
    text: [
      'In the «\u00a0Visitor log\u00a0», choose «\u00a0New entry\u00a0» and say whom the visitor has come to see.',
      'A location is given only for an inpatient.',
      'When they leave, choose «\u00a0Check out\u00a0».',
      'Visits still open are closed at the end of the day.',
    ].join('\n'),
    audioVersion: 'd998dcdf633e',
  },
  consultation: {
    title: 'Carrying out a consultation',
    text: [
      'On the «\u00a0Consultations\u00a0» screen, choose «\u00a0New consultation\u00a0».',
      'The consultation starts as a «\u00a0Draft\u00a0», then becomes «\u00a0Completed\u00a0».',
      '«\u00a0Finalize the consultation\u00a0» locks it for good.',
      'The front desk has no access to consultations.',
    ].join('\n'),
    audioVersion: '3588cf0be29e',
  },
  'dossier-medical': {
    title: 'Updating the medical record',
    text: [
      'The medical record is for doctors only. It is created together with the patient.',
      'In «\u00a0Medical records\u00a0», choose «\u00a0Open the record\u00a0».',
      'Update the «\u00a0Allergies\u00a0», the «\u00a0Medical history\u00a0» and the «\u00a0Observations\u00a0».',
      'Every view of the record is logged.',
    ].join('\n'),
    audioVersion: '0abe74b9df74',
  },
  ordonnance: {
    title: 'Writing and printing a prescription',
    text: [
      'A prescription is tied to a consultation.',
      'In «\u00a0Prescriptions\u00a0», choose «\u00a0New prescription\u00a0», then «\u00a0Add a medication\u00a0» for each line.',
      'Validate it when it is complete.',
      'Only its author can print it.',
    ].join('\n'),
    audioVersion: '4eeafd94ce48',
  },
  'historique-partage': {
    title: 'Viewing history written by a colleague',
    text: [
      "For your patients, you see your colleagues' validated consultations, prescriptions and results.",
      'They are read-only.',
      "Other doctors' drafts stay hidden.",
      'Every opening is logged.',
    ].join('\n'),
    audioVersion: '25f898f85a83',
  },
  'labo-demander': {
    title: 'Ordering lab tests',
    text: [
      'On the «\u00a0Laboratory\u00a0» screen, choose «\u00a0New lab order\u00a0».',
      'Choose the patient and the tests, and add a clinical note if needed.',
      'The laboratory technicians are notified.',
      'You get a notification when the results await your validation.',
    ].join('\n'),
    audioVersion: '059fcdc6c550',
  },
  'labo-traiter': {
    title: 'Processing an order and entering results',
    text: [
      'Open the order on the «\u00a0Laboratory\u00a0» screen.',
      'Choose «\u00a0Sample collected\u00a0», then «\u00a0Start analysis\u00a0».',
      'Enter the results, add attachments if needed, and choose «\u00a0Save results\u00a0».',
      'Finally, choose «\u00a0Complete\u00a0». Abnormal values are flagged automatically.',
    ].join('\n'),
    audioVersion: '06cb190993d8',
  },
  'labo-valider': {
    title: 'Validating results; abnormal values',
    text: [
      'When an order is complete, read its results again.',
      'Abnormal values are highlighted and raise an alert.',
      'Choose «\u00a0Validate results\u00a0».',
      'Validation makes the results visible to the patient, creates a draft invoice and allows the PDF report.',
    ].join('\n'),
    audioVersion: '6556f9dcc0f1',
  },
  'labo-corriger': {
    title: 'Correcting a validated result',
    text: [
      'A validated result can still be corrected with «\u00a0Correct\u00a0».',
      'Always give the reason for the correction.',
      'The former values stay visible.',
      'The correction is logged.',
    ].join('\n'),
    audioVersion: 'd5bd1ed2f542',
  },
  'labo-catalogue': {
    title: 'Managing the lab test catalog',
    text: [
      'In the «\u00a0Lab test catalog\u00a0», choose «\u00a0New lab test\u00a0».',
      'Give its code, name, price, unit and reference values.',
      '«\u00a0Archive\u00a0» takes a test out of new orders.',
      'These changes do not touch orders already made.',
    ].join('\n'),
    audioVersion: '81396fafcc17',
  },
  'hospit-lits': {
    title: 'Reading bed occupancy',
    text: [
      'The «\u00a0Hospitalization\u00a0» screen shows the «\u00a0Bed occupancy\u00a0».',
      'Four counters sum up the state of the beds.',
      'Beds are grouped by service and by room.',
      'After a discharge, the bed goes to cleaning before it is free again.',
      'The front desk sees the occupancy, without any medical detail.',
    ].join('\n'),
    audioVersion: 'f57bd04ecea9',
  },
  'hospit-admettre': {
    title: 'Admitting a patient',
    text: [
      'On the «\u00a0Hospitalization\u00a0» screen, choose «\u00a0New admission\u00a0».',
      'Choose a free bed and «\u00a0Admit now\u00a0», or plan the admission for later.',
      'Name the attending doctor.',
      'A patient has only one stay at a time, and a bed holds only one patient.',
    ].join('\n'),
    audioVersion: 'fed715c8030e',
  },
  'hospit-sejour': {
    title: 'The stay record: vital signs and nursing notes',
    text: [
      "The stay record gathers the patient's whole stay.",
      '«\u00a0Record vital signs\u00a0» saves blood pressure, temperature and the other measurements.',
      'From two measurements on, charts show how they change.',
      '«\u00a0New nursing note\u00a0» adds a note, which is never edited.',
      'You can also move the patient to another bed.',
    ].join('\n'),
    audioVersion: 'f5d38809220b',
  },
  'hospit-sortie': {
    title: 'Discharging a patient and billing the nights',
    text: [
      'On the stay record, choose «\u00a0Discharge\u00a0» and write the «\u00a0Discharge summary\u00a0».',
      'The bed then goes to cleaning.',
      'Each night spent, counted at midnight, is added to a draft invoice.',
      'The stay summary prints as a PDF.',
    ].join('\n'),
    audioVersion: '1521760a33cf',
  },
  'chambres-tarifs': {
    title: 'Rooms, beds and nightly rates',
    text: [
      'In «\u00a0Rooms and beds\u00a0», first create the «\u00a0Room types\u00a0» with their rate per night.',
      'Then the «\u00a0Rooms\u00a0» and their «\u00a0Beds\u00a0».',
      'The billing mode is chosen in the settings: «\u00a0Flat rate\u00a0» or «\u00a0Per room type\u00a0».',
      'A rate change does not touch nights already billed, and an occupied bed cannot be archived.',
    ].join('\n'),
    audioVersion: 'aaaed60a52a1',
  },
  'pharma-medicament': {
    title: 'Adding, archiving or restoring a medication',
    text: [
      'On the «\u00a0Pharmacy\u00a0» screen, choose «\u00a0New medication\u00a0».',
      'Give its base unit, price, packaging and alert thresholds.',
      'Its stock starts at zero.',
      '«\u00a0Archive\u00a0» takes it out of the lists; «\u00a0Restore\u00a0» brings it back.',
    ].join('\n'),
    audioVersion: 'd969a3cf89b4',
  },
  'pharma-lot': {
    title: 'Receiving a batch',
    text: [
      "On the medication's row, choose «\u00a0Receive a batch\u00a0».",
      'Give the batch number, the dates, the quantity in packs or in units, and the cost.',
      'The batches that expire first leave first.',
    ].join('\n'),
    audioVersion: '9bddb6275461',
  },
  'pharma-sortie': {
    title: 'Stock going out through invoices',
    text: [
      'Stock goes out when an invoice holding the medication is issued.',
      'If there is not enough stock, issuing is refused.',
      'If the invoice is cancelled, the quantities go back into stock.',
    ].join('\n'),
    audioVersion: '239996592d9f',
  },
  'pharma-scanner': {
    title: 'Scanning barcodes on packs',
    text: [
      "You can scan a pack's barcode with the camera or with a scanner, or type it.",
      'In the list, scanning finds the medication.',
      'On receipt, «\u00a0Receive by scan\u00a0» also reads the batch and date from DataMatrix codes.',
      'In an invoice, scanning adds the medication.',
    ].join('\n'),
    audioVersion: '3bbd341ca43b',
  },
  'pharma-stock': {
    title: 'Monitoring stock levels',
    text: [
      'Each medication has a status: «\u00a0Normal\u00a0», «\u00a0Low stock\u00a0» or «\u00a0Overstock\u00a0».',
      'An alert e-mail goes out when a threshold is crossed.',
      'Stock is the total of the remaining batches.',
    ].join('\n'),
    audioVersion: '92c303a69906',
  },
  'pharma-detail': {
    title: 'Selling by the pack or by the unit',
    text: [
      'Stock is counted in the smallest unit, for example the tablet.',
      'The packaging says how many units a pack holds.',
      'You receive and sell by the pack or by the unit.',
      'A packed medication can be split into units once only.',
    ].join('\n'),
    audioVersion: '8151ec3b4221',
  },
  'facture-creer': {
    title: 'Creating an invoice',
    text: [
      'In «\u00a0Billing\u00a0», choose «\u00a0New invoice\u00a0», then «\u00a0Add a line\u00a0» for each service.',
      'A line can be a medication from the pharmacy.',
      'Prices include VAT.',
      'Some invoices are created automatically as drafts, for example after a lab test.',
      'Only some roles may issue an invoice.',
    ].join('\n'),
    audioVersion: '1cba5ec2a6e5',
  },
  'facture-cycle': {
    title: 'The life of an invoice',
    text: [
      'An invoice starts as a «\u00a0Draft\u00a0».',
      '«\u00a0Issue the invoice\u00a0» makes it «\u00a0Issued\u00a0»; there must then be enough stock for its medications.',
      'With payments, it becomes «\u00a0Partially paid\u00a0», then «\u00a0Paid\u00a0».',
      'A paid invoice is locked. Only the administrator can cancel it.',
    ].join('\n'),
    audioVersion: '6532c33d9db1',
  },
  paiement: {
    title: 'Recording a payment and printing the receipt',
    text: [
      'From the invoice, choose «\u00a0Record payment\u00a0».',
      'Choose the method: «\u00a0Cash\u00a0», «\u00a0Card\u00a0» or «\u00a0Mobile money\u00a0».',
      'A receipt prints for each payment.',
      'Nobody can pay more than the balance due.',
      'The «\u00a0Payments\u00a0» screen shows the «\u00a0Total collected\u00a0» and its breakdown.',
    ].join('\n'),
    audioVersion: 'fffe71aea2ea',
  },
  remboursement: {
    title: 'Refunding a payment',
    text: [
      'Only the administrator can refund a payment, with «\u00a0Refund\u00a0».',
      "The invoice's status is then worked out again.",
      'The refund is logged.',
    ].join('\n'),
    audioVersion: '05d4b8c77268',
  },
  rapport: {
    title: 'The activity report and exports',
    text: [
      'The «\u00a0Activity report\u00a0» covers a period, the current month by default.',
      '«\u00a0Generate the PDF report\u00a0» creates the document.',
      'Lists can also be exported with «\u00a0Export CSV\u00a0».',
      'Every report and every export is logged.',
    ].join('\n'),
    audioVersion: '1eb800c2af19',
  },
  journal: {
    title: 'The audit log',
    text: [
      "The «\u00a0Audit log\u00a0» keeps track of everyone's actions: sign-ins, creations, changes, printing and exports.",
      'You can search it and filter it by user, action or object type.',
      'Nobody can change or erase this log.',
    ].join('\n'),
    audioVersion: 'e4d88946fb34',
  },
  reglages: {
    title: 'Clinic settings',
    text: [
      'In the «\u00a0Clinic settings\u00a0», add your four logos: light background, dark background, printing and icon.',
      'Fill in the «\u00a0Contact details\u00a0» and the dialling code.',
      'Choose the «\u00a0Clinic language\u00a0» and the «\u00a0Billing currency\u00a0».',
      'Your «\u00a0Theme\u00a0» and «\u00a0Sidebar color\u00a0» are personal choices.',
    ].join('\n'),
    audioVersion: '22e46e598319',
  },
};
