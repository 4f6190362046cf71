import type { HelpTexts } from './help-text';

/**
 * The spoken help in English, one capsule per id of the help catalogue. Each
 * text is written to be heard and doubles as the transcript; `audioVersion`
 * names its recording (see scripts/help-recordings.ts, which stamps it).
 */
export const HELP_TEXTS: HelpTexts = {
  demarrer: {
    title: 'Getting started: finding your way around Korvel',
    text: [
      'The menu on the left shows only the screens open to your roles. On a phone, it opens with the « Open menu » button, and the most useful screens are also in the bottom bar.',
      'At the top of the screen, the search finds a patient, a doctor or an appointment. The « Notifications » bell shows how many messages are unread.',
      'There you also find the language and your own menu, with « My photo » and « Log out ».',
      'The « Open help » button offers the explanations for the screen you are on.',
      'In the player, the speed button goes from 1 to 1.25, then to 1.5 times, and the text stays readable under the controls.',
    ].join('\n'),
    audioVersion: '67190a5646e1',
  },
  'premiers-pas-admin': {
    title: 'First steps for the administrator',
    text: [
      'To set up a new clinic, follow this order.',
      'First the « Clinic settings »: logos, contact details, language and currency.',
      'Next the « Departments », then the « Doctors » and the « Staff ».',
      'Then the « Rooms and beds », with their nightly rates.',
      "Finally the laboratory's « Lab test catalog » and the medications of the « Pharmacy ».",
    ].join('\n'),
    audioVersion: 'd41b6040514b',
  },
  connexion: {
    title: 'Signing in and managing your password',
    text: [
      'To come in, type your user name and your password, then choose « Sign in ».',
      'If you forgot it, the « Forgot your password? » link sends you a message to choose a new one.',
      'In your own menu, « Change my password » replaces it whenever you wish. An administrator can also « Reset password » for a colleague.',
      'To leave, choose « Log out ».',
      'Every sign-in and every sign-out is recorded in the « Audit log ».',
    ].join('\n'),
    audioVersion: '3a4400f4cf50',
  },
  'tableau-de-bord': {
    title: 'Reading the dashboard',
    text: [
      'The « Dashboard » changes with your role.',
      "At the top, the day's counters. Below them, today's appointments.",
      'The charts sum up recent activity; each one can also be shown as a table.',
      'A doctor sees only their own appointments.',
    ].join('\n'),
    audioVersion: '7e5197dee9fb',
  },
  notifications: {
    title: 'Notifications',
    text: [
      'The bell at the top of the screen shows the number of unread notifications.',
      'Opening a notification marks it read and takes you to what it is about.',
      'For example, a technician hears about a new lab order, and a doctor about results to validate.',
      'The « Notifications » screen lists them all, with « Mark all as read » and « Archive ».',
      'A notification never holds any medical detail.',
    ].join('\n'),
    audioVersion: '25cfd1b5f7bd',
  },
  'patient-ajouter': {
    title: 'Adding a patient',
    text: [
      'On the « Patients » screen, choose « New patient ».',
      "Fill in the patient's identity and contact details, then save.",
      'You can add a photo only when the consent box is ticked.',
      'The patient ID is given automatically, and an empty medical record is opened at the same time.',
    ].join('\n'),
    audioVersion: 'bbb85178d482',
  },
  'patient-retrouver': {
    title: 'Finding, editing or deactivating a patient',
    text: [
      'On the « Patients » screen, type a name, a number or a phone in the search.',
      'Open the record, then « Edit » to correct its details.',
      '« Deactivate » takes the patient out of the lists without erasing anything; « Reactivate » brings them back.',
      'Two patients cannot share the same national ID number.',
    ].join('\n'),
    audioVersion: '75d05fd759b6',
  },
  'patient-vue-medecin': {
    title: 'What a doctor sees',
    text: [
      'As a doctor, you see only your own patients, on every screen.',
      "For these patients, your colleagues' validated work is shown read-only.",
      'For any other patient, go through « Emergency access ».',
    ].join('\n'),
    audioVersion: 'aecef6ee2e49',
  },
  'acces-urgence': {
    title: 'Emergency access',
    text: [
      'To open the record of a patient who is not yours, choose « Emergency access » on the « Patients » screen.',
      'Type their exact patient ID and the « Reason for access », then « Open access ».',
      'Access lasts twenty-four hours.',
      'It is logged and reported to the administrator.',
    ].join('\n'),
    audioVersion: 'bb6c9654b80f',
  },
  'releve-compte': {
    title: "Getting a patient's account statement",
    text: [
      "Open the patient's record on the « Patients » screen.",
      'Choose « Account statement (PDF) »: it lists their invoices and payments.',
      'This document is not offered to doctors.',
    ].join('\n'),
    audioVersion: '2ca1ed6b7f5c',
  },
  'activation-patient': {
    title: 'Helping a patient activate their account',
    text: [
      'Patients activate their online account themselves, from the « Activate my patient account » page.',
      'They type their patient ID, their phone and their date of birth, then the code received by e-mail.',
      'They then choose their user name and password.',
      'For this to work, check the phone, date of birth and e-mail address in their record.',
    ].join('\n'),
    audioVersion: '4c609d868956',
  },
  medecins: {
    title: 'Adding, editing or deactivating a doctor',
    text: [
      'On the « Doctors » screen, choose « New doctor »: this also creates their sign-in account.',
      'Their phone is used for alert text messages.',
      'For a staff member who already exists, choose « Doctor profile for a staff member ».',
      '« Edit » corrects their details, and « Deactivate » takes their access away.',
    ].join('\n'),
    audioVersion: 'ba4fd66ed3e3',
  },
  personnel: {
    title: 'Adding a staff member',
    text: [
      'On the « Staff » screen, choose « New staff member ».',
      'Give them one or more roles: roles decide which screens they see and what they may do.',
      'You can change their roles later, reset their password or deactivate them.',
      'Doctors are created on the « Doctors » screen.',
    ].join('\n'),
    audioVersion: '282bb00061bd',
  },
  departements: {
    title: 'Departments and doctor rotation',
    text: [
      'A department is a service of the clinic. Create one with « New department ».',
      'Link its doctors to it.',
      'An appointment booked with a department is taken by the first available doctor.',
      'A department cannot be archived while appointments in it await a doctor.',
    ].join('\n'),
    audioVersion: '486abfc3a227',
  },
  'rdv-prendre': {
    title: 'Booking an appointment and printing the slip',
    text: [
      'On the « Appointments » screen, choose « New appointment », with a doctor or with a department.',
      '« Print the appointment slip » gives a slip, which you can print again later.',
      'The slip carries the barcode of the patient ID, never the reason for the visit.',
      'The patient receives a confirmation by e-mail, then a reminder.',
    ].join('\n'),
    audioVersion: '24e35b9f049d',
  },
  'rdv-departement': {
    title: 'Department appointments: taking and assigning',
    text: [
      'An appointment booked with a department waits for a doctor to take it.',
      'A doctor of the department chooses « Take ».',
      'The front desk can also choose « Assign to a doctor », or hand it back to the department.',
      'A filter of the list shows the appointments awaiting a doctor.',
    ].join('\n'),
    audioVersion: '93748a16839f',
  },
  'rdv-suivre': {
    title: 'Following an appointment',
    text: [
      'An appointment goes through statuses: « Pending », « Confirmed », then « Completed », « Cancelled » or « No-show ».',
      'The buttons offered depend on the status.',
      'The list keeps upcoming and past appointments apart.',
      'A final status never changes.',
      'A patient or a doctor cannot have two appointments at the same time.',
    ].join('\n'),
    audioVersion: '5c1e8632c8e9',
  },
  'rdv-arrivee': {
    title: 'On the day: scanning the slip and checking the patient in',
    text: [
      'On the day, choose « Scan the slip », or type the patient ID.',
      'Then « Check in »: this is only possible on the day itself.',
      "The patient gets a number in the day's queue of their department, which starts again at 1 every morning.",
      '« Print the check-in ticket » gives them that number. A patient without an appointment can be checked in too.',
    ].join('\n'),
    audioVersion: '1f329e05a753',
  },
  visiteurs: {
    title: 'The visitor log',
    text: [
      'In the « Visitor log », choose « New entry » and say whom the visitor has come to see.',
      'A location is given only for an inpatient.',
      'When they leave, choose « Check out ».',
      'Visits still open are closed at the end of the day.',
    ].join('\n'),
    audioVersion: 'a7193e17a0db',
  },
  consultation: {
    title: 'Carrying out a consultation',
    text: [
      'On the « Consultations » screen, choose « New consultation ».',
      'The consultation starts as a « Draft », then becomes « Completed ».',
      '« Finalize the consultation » locks it for good.',
      'The front desk has no access to consultations.',
    ].join('\n'),
    audioVersion: '7bdcae77455d',
  },
  'dossier-medical': {
    title: 'Updating the medical record',
    text: [
      'The medical record is for doctors only. It is created together with the patient.',
      'In « Medical records », choose « Open the record ».',
      'Update the « Allergies », the « Medical history » and the « Observations ».',
      'Every view of the record is logged.',
    ].join('\n'),
    audioVersion: '448f6b86f180',
  },
  ordonnance: {
    title: 'Writing and printing a prescription',
    text: [
      'A prescription is tied to a consultation.',
      'In « Prescriptions », choose « New prescription », then « Add a medication » for each line.',
      'Validate it when it is complete.',
      'Only its author can print it.',
    ].join('\n'),
    audioVersion: '6023f398990a',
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
      'On the « Laboratory » screen, choose « New lab order ».',
      'Choose the patient and the tests, and add a clinical note if needed.',
      'The laboratory technicians are notified.',
      'You get a notification when the results await your validation.',
    ].join('\n'),
    audioVersion: '27b77cf3876b',
  },
  'labo-traiter': {
    title: 'Processing an order and entering results',
    text: [
      'Open the order on the « Laboratory » screen.',
      'Choose « Sample collected », then « Start analysis ».',
      'Enter the results, add attachments if needed, and choose « Save results ».',
      'Finally, choose « Complete ». Abnormal values are flagged automatically.',
    ].join('\n'),
    audioVersion: '7877f6b11e20',
  },
  'labo-valider': {
    title: 'Validating results; abnormal values',
    text: [
      'When an order is complete, read its results again.',
      'Abnormal values are highlighted and raise an alert.',
      'Choose « Validate results ».',
      'Validation makes the results visible to the patient, creates a draft invoice and allows the PDF report.',
    ].join('\n'),
    audioVersion: '51060c5ba502',
  },
  'labo-corriger': {
    title: 'Correcting a validated result',
    text: [
      'A validated result can still be corrected with « Correct ».',
      'Always give the reason for the correction.',
      'The former values stay visible.',
      'The correction is logged.',
    ].join('\n'),
    audioVersion: '3f3bb7ef61f9',
  },
  'labo-catalogue': {
    title: 'Managing the lab test catalog',
    text: [
      'In the « Lab test catalog », choose « New lab test ».',
      'Give its code, name, price, unit and reference values.',
      '« Archive » takes a test out of new orders.',
      'These changes do not touch orders already made.',
    ].join('\n'),
    audioVersion: 'a5e83f3c0229',
  },
  'hospit-lits': {
    title: 'Reading bed occupancy',
    text: [
      'The « Hospitalization » screen shows the « Bed occupancy ».',
      'Four counters sum up the state of the beds.',
      'Beds are grouped by service and by room.',
      'After a discharge, the bed goes to cleaning before it is free again.',
      'The front desk sees the occupancy, without any medical detail.',
    ].join('\n'),
    audioVersion: '54c0d64fdf08',
  },
  'hospit-admettre': {
    title: 'Admitting a patient',
    text: [
      'On the « Hospitalization » screen, choose « New admission ».',
      'Choose a free bed and « Admit now », or plan the admission for later.',
      'Name the attending doctor.',
      'A patient has only one stay at a time, and a bed holds only one patient.',
    ].join('\n'),
    audioVersion: 'f4a5ba29a690',
  },
  'hospit-sejour': {
    title: 'The stay record: vital signs and nursing notes',
    text: [
      "The stay record gathers the patient's whole stay.",
      '« Record vital signs » saves blood pressure, temperature and the other measurements.',
      'From two measurements on, charts show how they change.',
      '« New nursing note » adds a note, which is never edited.',
      'You can also move the patient to another bed.',
    ].join('\n'),
    audioVersion: 'bb371409c52f',
  },
  'hospit-sortie': {
    title: 'Discharging a patient and billing the nights',
    text: [
      'On the stay record, choose « Discharge » and write the « Discharge summary ».',
      'The bed then goes to cleaning.',
      'Each night spent, counted at midnight, is added to a draft invoice.',
      'The stay summary prints as a PDF.',
    ].join('\n'),
    audioVersion: '4a9458b08ca9',
  },
  'chambres-tarifs': {
    title: 'Rooms, beds and nightly rates',
    text: [
      'In « Rooms and beds », first create the « Room types » with their rate per night.',
      'Then the « Rooms » and their « Beds ».',
      'The billing mode is chosen in the settings: « Flat rate » or « Per room type ».',
      'A rate change does not touch nights already billed, and an occupied bed cannot be archived.',
    ].join('\n'),
    audioVersion: '19087f5def61',
  },
  'pharma-medicament': {
    title: 'Adding, archiving or restoring a medication',
    text: [
      'On the « Pharmacy » screen, choose « New medication ».',
      'Give its base unit, price, packaging and alert thresholds.',
      'Its stock starts at zero.',
      '« Archive » takes it out of the lists; « Restore » brings it back.',
    ].join('\n'),
    audioVersion: 'f5911cb07e78',
  },
  'pharma-lot': {
    title: 'Receiving a batch',
    text: [
      "On the medication's row, choose « Receive a batch ».",
      'Give the batch number, the dates, the quantity in packs or in units, and the cost.',
      'The batches that expire first leave first.',
    ].join('\n'),
    audioVersion: 'a2589c047daa',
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
      'On receipt, « Receive by scan » also reads the batch and date from DataMatrix codes.',
      'In an invoice, scanning adds the medication.',
    ].join('\n'),
    audioVersion: '3a2a589ff188',
  },
  'pharma-stock': {
    title: 'Monitoring stock levels',
    text: [
      'Each medication has a status: « Normal », « Low stock » or « Overstock ».',
      'An alert e-mail goes out when a threshold is crossed.',
      'Stock is the total of the remaining batches.',
    ].join('\n'),
    audioVersion: 'b18d0c8dfa4f',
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
      'In « Billing », choose « New invoice », then « Add a line » for each service.',
      'A line can be a medication from the pharmacy.',
      'Prices include VAT.',
      'Some invoices are created automatically as drafts, for example after a lab test.',
      'Only some roles may issue an invoice.',
    ].join('\n'),
    audioVersion: '82d3fade1796',
  },
  'facture-cycle': {
    title: 'The life of an invoice',
    text: [
      'An invoice starts as a « Draft ».',
      '« Issue the invoice » makes it « Issued »; there must then be enough stock for its medications.',
      'With payments, it becomes « Partially paid », then « Paid ».',
      'A paid invoice is locked. Only the administrator can cancel it.',
    ].join('\n'),
    audioVersion: '82bb4e38003f',
  },
  paiement: {
    title: 'Recording a payment and printing the receipt',
    text: [
      'From the invoice, choose « Record payment ».',
      'Choose the method: « Cash », « Card » or « Mobile money ».',
      'A receipt prints for each payment.',
      'Nobody can pay more than the balance due.',
      'The « Payments » screen shows the « Total collected » and its breakdown.',
    ].join('\n'),
    audioVersion: 'ecf743352d93',
  },
  remboursement: {
    title: 'Refunding a payment',
    text: [
      'Only the administrator can refund a payment, with « Refund ».',
      "The invoice's status is then worked out again.",
      'The refund is logged.',
    ].join('\n'),
    audioVersion: 'a95e5ca31ace',
  },
  rapport: {
    title: 'The activity report and exports',
    text: [
      'The « Activity report » covers a period, the current month by default.',
      '« Generate the PDF report » creates the document.',
      'Lists can also be exported with « Export CSV ».',
      'Every report and every export is logged.',
    ].join('\n'),
    audioVersion: 'd8f6e1d70907',
  },
  journal: {
    title: 'The audit log',
    text: [
      "The « Audit log » keeps track of everyone's actions: sign-ins, creations, changes, printing and exports.",
      'You can search it and filter it by user, action or object type.',
      'Nobody can change or erase this log.',
    ].join('\n'),
    audioVersion: 'd8f0f74b405a',
  },
  reglages: {
    title: 'Clinic settings',
    text: [
      'In the « Clinic settings », add your four logos: light background, dark background, printing and icon.',
      'Fill in the « Contact details » and the dialling code.',
      'Choose the « Clinic language » and the « Billing currency ».',
      'Your « Theme » and « Sidebar color » are personal choices.',
    ].join('\n'),
    audioVersion: 'b58a866ed96d',
  },
};
