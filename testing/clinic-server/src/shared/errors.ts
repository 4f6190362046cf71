import type { FastifyError, FastifyReply, FastifyRequest } from 'fastify';
import type { Lang } from '../model/language.ts';

/**
 * The client shows a body's `message` as it is, so every text a person may
 * read exists in both interface languages. `{name}` marks a placeholder
 * that the failure fills in (see `translate`).
 */
const MESSAGES = {
  required: { fr: 'Ce champ est obligatoire.', en: 'This field is required.' },
  invalid: { fr: 'Valeur invalide.', en: 'Invalid value.' },
  invalid_email: { fr: 'Saisissez une adresse e-mail valide.', en: 'Enter a valid email address.' },
  email_taken: {
    fr: "Un compte utilise déjà l'adresse {email}.",
    en: 'An account already uses the address {email}.',
  },
  invalid_credentials: {
    fr: 'Adresse e-mail ou mot de passe incorrect.',
    en: 'Incorrect email address or password.',
  },
  not_authenticated: {
    fr: "Informations d'authentification non fournies.",
    en: 'Authentication credentials were not provided.',
  },
  token_not_valid: { fr: 'Le jeton est invalide ou expiré.', en: 'Token is invalid or expired.' },
  token_malformed: { fr: 'Le jeton est mal formé.', en: 'The token is malformed.' },
  wrong_password: {
    fr: 'Le mot de passe actuel est incorrect.',
    en: 'The current password is incorrect.',
  },
  password_too_short: {
    fr: 'Ce mot de passe est trop court. Il doit contenir au moins 8 caractères.',
    en: 'This password is too short. It must contain at least 8 characters.',
  },
  password_entirely_numeric: {
    fr: 'Ce mot de passe est entièrement numérique.',
    en: 'This password is entirely numeric.',
  },
  password_too_common: { fr: 'Ce mot de passe est trop courant.', en: 'This password is too common.' },
  invalid_reset_link: {
    fr: 'Ce lien de réinitialisation est invalide ou a expiré. Faites une nouvelle demande.',
    en: 'This reset link is invalid or has expired. Please make a new request.',
  },
  password_reset_sent: {
    fr: "Si un compte correspond à cette adresse, un lien vient d'y être envoyé.",
    en: 'If an account matches this address, a link has just been sent to it.',
  },
  password_reset_done: {
    fr: 'Votre mot de passe a été modifié.',
    en: 'Your password has been changed.',
  },
  invalid_language: {
    fr: 'Langue non prise en charge : choisissez « fr » ou « en ».',
    en: 'Unsupported language: choose "fr" or "en".',
  },
  invalid_image: { fr: 'Envoyez une image PNG ou JPEG.', en: 'Upload a PNG or JPEG image.' },
  file_too_large: { fr: "L'image ne doit pas dépasser 2 Mo.", en: 'The image must not exceed 2 MB.' },
  username_taken: { fr: "Ce nom d'utilisateur est déjà pris.", en: 'This username is already taken.' },
  invalid_username: {
    fr: "Nom d'utilisateur invalide : lettres, chiffres et @ . + - _ uniquement, 150 caractères au plus.",
    en: 'Invalid username: letters, digits and @ . + - _ only, at most 150 characters.',
  },
  roles_required: { fr: 'Choisissez au moins un rôle.', en: 'Choose at least one role.' },
  role_not_editable: {
    fr: 'Les rôles médecin et patient ne se donnent pas ici.',
    en: 'The doctor and patient roles are not given here.',
  },
  last_admin: {
    fr: 'La clinique doit garder au moins un administrateur actif.',
    en: 'The clinic must keep at least one active administrator.',
  },
  cannot_deactivate_self: {
    fr: 'Vous ne pouvez pas désactiver votre propre compte.',
    en: 'You cannot deactivate your own account.',
  },
  cannot_reset_self: {
    fr: 'Changez votre propre mot de passe depuis « Changer mon mot de passe ».',
    en: 'Change your own password from “Change my password”.',
  },
  unknown_account: {
    fr: 'Aucun membre du personnel de la clinique ne porte cet identifiant.',
    en: 'No staff member of the clinic has this identifier.',
  },
  account_inactive: { fr: 'Ce compte est désactivé.', en: 'This account is deactivated.' },
  already_doctor: { fr: 'Cette personne a déjà un profil médecin.', en: 'This person already has a doctor profile.' },
  unknown_department: {
    fr: 'Aucun département de la clinique ne porte cet identifiant.',
    en: 'No department of the clinic has this identifier.',
  },
  department_code_taken: {
    fr: 'Un département de la clinique porte déjà le code « {code} ».',
    en: 'A department of the clinic already has the code “{code}”.',
  },
  department_archived: {
    fr: 'Ce département est archivé et en lecture seule. Restaurez-le avant de le modifier.',
    en: 'This department is archived and read-only. Restore it before editing.',
  },
  department_archived_choice: {
    fr: 'Ce département est archivé : choisissez-en un autre.',
    en: 'This department is archived: choose another one.',
  },
  terms_required: {
    fr: "Vous devez accepter les conditions d'utilisation pour créer votre clinique.",
    en: 'You must accept the terms of use to create your clinic.',
  },
  invalid_phone: {
    fr: 'Saisissez le numéro au format international (+ puis les chiffres).',
    en: 'Enter the number in international form (+ then the digits).',
  },
  invalid_country: { fr: 'Pays inconnu.', en: 'Unknown country.' },
  vat_rate_invalid: { fr: 'Indiquez un taux de TVA entre 0 et 100 %.', en: 'Enter a VAT rate between 0 and 100%.' },
  invalid_logo: {
    fr: 'Envoyez une image PNG, JPEG, WebP, GIF ou ICO.',
    en: 'Upload a PNG, JPEG, WebP, GIF or ICO image.',
  },
  period_reversed: {
    fr: 'La date de début ne peut pas suivre la date de fin.',
    en: 'The start date cannot be after the end date.',
  },
  invalid_date: { fr: 'Saisissez une date valide (AAAA-MM-JJ).', en: 'Enter a valid date (YYYY-MM-DD).' },
  date_in_future: { fr: 'La date ne peut pas être dans le futur.', en: 'The date cannot be in the future.' },
  invalid_choice: { fr: "Cette valeur n'est pas un choix valide.", en: 'This value is not a valid choice.' },
  duplicate_national_id: {
    fr: "Un patient avec ce numéro de pièce d'identité existe déjà.",
    en: 'A patient with this national ID number already exists.',
  },
  consent_required: {
    fr: "Le consentement du patient est requis pour enregistrer sa photo.",
    en: "The patient's consent is required to save their photo.",
  },
  unknown_patient_number: {
    fr: 'Aucun patient de la clinique ne porte ce numéro.',
    en: 'No patient of the clinic has this number.',
  },
  reason_too_short: {
    fr: 'Le motif doit compter au moins 10 caractères.',
    en: 'The reason must be at least 10 characters long.',
  },
  invalid_number: { fr: 'Saisissez un nombre valide.', en: 'Enter a valid number.' },
  whole_number: { fr: 'Saisissez un nombre entier.', en: 'Enter a whole number.' },
  invalid_amount: {
    fr: 'Saisissez un montant valide (deux décimales au plus).',
    en: 'Enter a valid amount (at most two decimals).',
  },
  medication_name_too_long: { fr: 'Nom trop long (200 caractères maximum)', en: 'Name too long (200 characters maximum)' },
  invalid_barcode: { fr: 'Code-barres invalide : 8 à 14 chiffres', en: 'Invalid barcode: 8 to 14 digits' },
  barcode_taken: {
    fr: 'Ce code-barres est déjà celui de « {name} ».',
    en: 'This barcode already belongs to “{name}”.',
  },
  unit_too_long: { fr: 'Unité trop longue (50 caractères maximum)', en: 'Unit too long (50 characters maximum)' },
  price_negative: { fr: 'Le prix ne peut pas être négatif', en: 'The price cannot be negative' },
  units_per_pack_min: { fr: 'Au moins 1 unité par conditionnement', en: 'At least 1 unit per pack' },
  pack_unit_required: { fr: 'Indiquez le nom du conditionnement (ex. boîte)', en: 'Enter the pack name (e.g. box)' },
  min_threshold_negative: {
    fr: 'Le seuil minimal ne peut pas être négatif',
    en: 'The minimum threshold cannot be negative',
  },
  max_threshold_negative: {
    fr: 'Le seuil maximal ne peut pas être négatif',
    en: 'The maximum threshold cannot be negative',
  },
  max_below_min: {
    fr: 'Le seuil maximal doit être supérieur ou égal au seuil minimal',
    en: 'The maximum threshold must be greater than or equal to the minimum threshold',
  },
  packaging_locked: {
    fr: 'Stock déjà compté par {unit} : utilisez « Détailler le stock » pour le compter en conditionnements.',
    en: 'Stock already counted per {unit}: use “Split stock into units” to count it in packs.',
  },
  medication_archived: {
    fr: 'Ce médicament est archivé. Restaurez-le avant de le modifier.',
    en: 'This medication is archived. Restore it before changing it.',
  },
  unknown_medication: {
    fr: 'Aucun médicament de la clinique ne porte cet identifiant.',
    en: 'No medication of the clinic has this identifier.',
  },
  split_units_min: { fr: 'Au moins 2 unités', en: 'At least 2 units' },
  already_packaged: {
    fr: 'Ce médicament a déjà un conditionnement : son stock est déjà compté en unités.',
    en: 'This medication already has packs: its stock is already counted in units.',
  },
  already_split: {
    fr: "Le stock de ce médicament a déjà été détaillé : cela ne se fait qu'une fois.",
    en: "This medication's stock has already been split: this can only be done once.",
  },
  quantity_min: { fr: 'La quantité doit être au moins 1', en: 'The quantity must be at least 1' },
  not_whole_units: {
    fr: 'Cette quantité ne fait pas un nombre entier de {unit}.',
    en: 'This quantity is not a whole number of {unit}.',
  },
  not_packaged: {
    fr: "Ce médicament n'a pas de conditionnement : comptez la quantité en {unit}.",
    en: 'This medication has no packs: count the quantity in {unit}.',
  },
  expiry_before_receipt: {
    fr: 'La date de péremption ne peut pas précéder la date de réception.',
    en: 'The expiry date cannot be before the received date.',
  },
  cost_negative: { fr: 'Le coût ne peut pas être négatif', en: 'The cost cannot be negative' },
  unreadable_code: {
    fr: 'Code illisible : ni un code produit de 8 à 14 chiffres, ni un code GS1 avec un code produit.',
    en: 'Unreadable code: neither a product code of 8 to 14 digits nor a GS1 code holding a product code.',
  },
  max_length: { fr: '{max} caractères au maximum.', en: 'At most {max} characters.' },
  invalid_time: { fr: 'Saisissez une heure valide (HH:MM).', en: 'Enter a valid time (HH:MM).' },
  date_in_past: { fr: 'La date ne peut pas être dans le passé.', en: 'The date cannot be in the past.' },
  // Wards and hospital stays.
  room_number_taken: {
    fr: 'Ce service a déjà une chambre numéro « {number} ».',
    en: 'This department already has a room numbered “{number}”.',
  },
  bed_label_taken: { fr: 'Cette chambre a déjà un lit « {label} ».', en: 'This room already has a bed “{label}”.' },
  rate_negative: { fr: 'Le tarif ne peut pas être négatif.', en: 'The rate cannot be negative.' },
  department_not_active: { fr: "Ce service n'est pas actif.", en: 'This department is not active.' },
  unknown_room_type: {
    fr: 'Aucun type de chambre en service ne porte cet identifiant.',
    en: 'No room type in use has this identifier.',
  },
  unknown_room: { fr: 'Aucune chambre en service ne porte cet identifiant.', en: 'No room in use has this identifier.' },
  unknown_bed: { fr: 'Aucun lit en service ne porte cet identifiant.', en: 'No bed in use has this identifier.' },
  structure_archived: {
    fr: 'Cet élément est archivé. Restaurez-le avant de le modifier.',
    en: 'This entry is archived. Restore it before changing it.',
  },
  bed_occupied: {
    fr: 'Ce lit est occupé : il ne peut pas être archivé.',
    en: 'This bed is occupied: it cannot be archived.',
  },
  room_occupied: {
    fr: 'Un lit de cette chambre est occupé : elle ne peut pas être archivée.',
    en: 'A bed in this room is occupied: it cannot be archived.',
  },
  bed_transition: {
    fr: "Ce lit est « {status} » : cette action ne s'applique pas.",
    en: 'This bed is “{status}”: this action does not apply.',
  },
  bed_not_free: {
    fr: "Le lit {bed} n'est plus libre. Choisissez-en un autre.",
    en: 'Bed {bed} is no longer free. Choose another one.',
  },
  same_bed: { fr: 'Le patient occupe déjà ce lit.', en: 'The patient is already in this bed.' },
  patient_has_stay: {
    fr: 'Ce patient a déjà un séjour planifié ou en cours.',
    en: 'This patient already has a planned or current hospital stay.',
  },
  patient_inactive: { fr: "Ce patient est désactivé.", en: 'This patient is deactivated.' },
  stay_not_planned: {
    fr: "Ce séjour n'est plus planifié : l'action ne s'applique pas.",
    en: 'This stay is no longer planned: the action does not apply.',
  },
  stay_not_admitted: {
    fr: "Ce séjour n'est pas en cours : l'action ne s'applique pas.",
    en: 'This stay is not in progress: the action does not apply.',
  },
  vitals_required: { fr: 'Saisissez au moins une constante.', en: 'Enter at least one vital sign.' },
  one_decimal: { fr: 'Une décimale au plus.', en: 'At most one decimal.' },
  vital_out_of_range: {
    fr: 'Valeur hors des bornes plausibles ({min} à {max} {unit}).',
    en: 'Value outside plausible limits ({min} to {max} {unit}).',
  },
  doctor_or_department_required: {
    fr: 'Choisissez un médecin ou un département.',
    en: 'Choose a doctor or a department.',
  },
  patient_busy: {
    fr: 'Ce patient a déjà un rendez-vous à cette heure.',
    en: 'This patient already has an appointment at this time.',
  },
  doctor_busy: {
    fr: 'Ce médecin a déjà un rendez-vous à cette heure.',
    en: 'This doctor already has an appointment at this time.',
  },
  appointment_closed: {
    fr: 'Ce rendez-vous est terminé, annulé ou manqué : il ne peut plus changer.',
    en: 'This appointment is completed, cancelled or missed: it can no longer change.',
  },
  invalid_status_change: {
    fr: 'Ce rendez-vous ne peut pas passer au statut demandé.',
    en: 'This appointment cannot move to the requested status.',
  },
  already_taken: {
    fr: 'Un autre médecin a déjà pris en charge ce rendez-vous.',
    en: 'Another doctor has already taken this appointment.',
  },
  no_department: {
    fr: "Ce rendez-vous n'a pas de département auquel le remettre.",
    en: 'This appointment has no department to go back to.',
  },
  check_in_not_today: {
    fr: "Un patient n'est enregistré comme arrivé que le jour de son rendez-vous.",
    en: 'A patient can only be checked in on the day of the appointment.',
  },
  already_checked_in: { fr: 'Ce patient est déjà enregistré comme arrivé.', en: 'This patient is already checked in.' },
  not_checked_in: {
    fr: "Le ticket de passage n'existe qu'une fois le patient arrivé.",
    en: 'The queue ticket exists only once the patient has checked in.',
  },
  one_visited_only: {
    fr: 'Indiquez une seule personne visitée : un patient hospitalisé, un membre du personnel ou un texte libre.',
    en: 'Give one person visited only: an admitted patient, a staff member or a free text.',
  },
  unknown_visit_target: {
    fr: 'La personne visitée est introuvable dans la clinique.',
    en: 'The person visited cannot be found in the clinic.',
  },
  visit_not_today: {
    fr: "Une visite ne peut être corrigée que le jour où elle a commencé.",
    en: 'A visit can only be corrected on the day it began.',
  },
  already_checked_out: {
    fr: 'La sortie de ce visiteur est déjà enregistrée.',
    en: 'This visitor has already checked out.',
  },
  invalid_datetime: {
    fr: 'Saisissez une date et une heure valides (ISO 8601 avec fuseau).',
    en: 'Enter a valid date and time (ISO 8601 with a time zone).',
  },
  not_own_name: {
    fr: "Vous ne pouvez écrire qu'en votre propre nom.",
    en: 'You can only write in your own name.',
  },
  not_patients_appointment: {
    fr: "Ce rendez-vous n'est pas celui de ce patient.",
    en: "This appointment is not this patient's.",
  },
  consultation_locked: {
    fr: 'Cette consultation est validée et ne peut plus être modifiée.',
    en: 'This consultation is finalized and can no longer be edited.',
  },
  consultation_transition: {
    fr: 'Une consultation passe de brouillon à terminée, puis de terminée à validée.',
    en: 'A consultation goes from draft to completed, then from completed to finalized.',
  },
  text_required_to_complete: {
    fr: 'Motif, diagnostic et plan de traitement sont requis pour une consultation terminée.',
    en: 'A completed consultation needs its chief complaint, diagnosis and treatment plan.',
  },
  consultation_has_prescriptions: {
    fr: 'Cette consultation a des prescriptions : son patient ne peut plus changer.',
    en: 'This consultation has prescriptions: its patient can no longer change.',
  },
  not_patients_consultation: {
    fr: "Cette consultation n'est pas celle de ce patient.",
    en: "This consultation is not this patient's.",
  },
  prescription_patient_fixed: {
    fr: "Le patient d'une prescription enregistrée ne peut pas changer.",
    en: 'The patient of a saved prescription cannot change.',
  },
  prescription_consultation_fixed: {
    fr: "La consultation d'une prescription enregistrée ne peut pas changer.",
    en: 'The consultation of a saved prescription cannot change.',
  },
  prescription_validated_locked: {
    fr: 'Cette prescription est validée et ne peut plus être modifiée.',
    en: 'This prescription is finalized and can no longer be edited.',
  },
  prescription_cancelled_locked: {
    fr: 'Cette prescription est annulée et ne peut plus être modifiée.',
    en: 'This prescription is cancelled and can no longer be edited.',
  },
  prescription_transition: {
    fr: "Une prescription en brouillon n'est que validée ou annulée.",
    en: 'A draft prescription can only be finalized or cancelled.',
  },
  items_required: { fr: 'Ajoutez au moins un médicament.', en: 'Add at least one medication.' },
  item_invalid: { fr: 'Ligne {line} : ligne illisible.', en: 'Line {line}: unreadable line.' },
  item_medication_name_required: {
    fr: 'Ligne {line} : nom du médicament requis.',
    en: 'Line {line}: medication name is required.',
  },
  item_dosage_required: { fr: 'Ligne {line} : dosage requis.', en: 'Line {line}: dosage is required.' },
  item_frequency_required: { fr: 'Ligne {line} : fréquence requise.', en: 'Line {line}: frequency is required.' },
  item_duration_required: { fr: 'Ligne {line} : durée requise.', en: 'Line {line}: duration is required.' },
  item_quantity_required: { fr: 'Ligne {line} : quantité requise.', en: 'Line {line}: quantity is required.' },
  item_quantity_min: {
    fr: 'Ligne {line} : la quantité doit être au moins 1.',
    en: 'Line {line}: the quantity must be at least 1.',
  },
  item_text_too_long: {
    fr: 'Ligne {line} : {max} caractères au maximum par champ.',
    en: 'Line {line}: at most {max} characters a field.',
  },
  unknown_patient: { fr: 'Aucun patient de la clinique ne porte cet identifiant.', en: 'No patient of the clinic has this identifier.' },
  unknown_doctor: { fr: 'Aucun médecin de la clinique ne porte cet identifiant.', en: 'No doctor of the clinic has this identifier.' },
  unknown_invoice: { fr: 'Aucune facture de la clinique ne porte cet identifiant.', en: 'No invoice of the clinic has this identifier.' },
  lines_required: { fr: 'Ajoutez au moins une ligne à la facture.', en: 'Add at least one line to the invoice.' },
  line_invalid: { fr: 'Ligne {line} : ligne mal formée.', en: 'Line {line}: malformed line.' },
  line_description_required: { fr: 'Ligne {line} : description requise.', en: 'Line {line}: description is required.' },
  line_quantity_invalid: {
    fr: 'Ligne {line} : la quantité doit être un nombre entier, au moins 1.',
    en: 'Line {line}: the quantity must be a whole number, at least 1.',
  },
  line_price_invalid: {
    fr: 'Ligne {line} : prix unitaire invalide (positif ou nul, deux décimales au plus).',
    en: 'Line {line}: invalid unit price (zero or more, at most two decimals).',
  },
  line_unknown_medication: {
    fr: 'Ligne {line} : aucun médicament de la clinique ne porte cet identifiant.',
    en: 'Line {line}: no medication of the clinic has this identifier.',
  },
  line_medication_archived: {
    fr: 'Ligne {line} : « {name} » est archivé et ne peut pas être vendu.',
    en: 'Line {line}: “{name}” is archived and cannot be sold.',
  },
  line_not_packaged: {
    fr: "Ligne {line} : « {name} » n'a pas de conditionnement, vendez-le par {unit}.",
    en: 'Line {line}: “{name}” has no packs, sell it per {unit}.',
  },
  line_no_unit_sale: {
    fr: 'Ligne {line} : « {name} » se vend par {pack} uniquement.',
    en: 'Line {line}: “{name}” is sold per {pack} only.',
  },
  invoice_not_draft: { fr: 'Seule une facture en brouillon peut être émise.', en: 'Only a draft invoice can be issued.' },
  invoice_no_lines: { fr: "Une facture sans ligne ne peut pas être émise.", en: 'An invoice without lines cannot be issued.' },
  insufficient_stock: { fr: 'Stock insuffisant : {items}.', en: 'Not enough stock: {items}.' },
  stock_shortage: { fr: '{name} — manque : {missing} {unit}', en: '{name} — missing: {missing} {unit}' },
  invoice_locked: {
    fr: 'Cette facture est payée ou annulée : elle ne peut plus changer.',
    en: 'This invoice is paid or cancelled: it can no longer change.',
  },
  total_below_paid: {
    fr: 'Le nouveau total ({total}) est inférieur au montant déjà payé ({paid}).',
    en: 'The new total ({total}) is below the amount already paid ({paid}).',
  },
  payment_invoice_draft: {
    fr: "Une facture en brouillon ne reçoit pas de paiement : émettez-la d'abord.",
    en: 'A draft invoice cannot receive payments: issue it first.',
  },
  payment_invoice_locked: {
    fr: 'Cette facture est payée ou annulée : elle ne reçoit plus de paiement.',
    en: 'This invoice is paid or cancelled: it can no longer receive payments.',
  },
  amount_not_positive: { fr: 'Le montant doit être positif.', en: 'The amount must be positive.' },
  amount_above_balance: {
    fr: 'Le montant dépasse le reste dû ({balance}).',
    en: 'The amount is more than the balance due ({balance}).',
  },
  refund_not_validated: {
    fr: 'Seul un paiement validé peut être remboursé.',
    en: 'Only a completed payment can be refunded.',
  },
  lab_code_taken: { fr: 'Ce code est déjà celui de l\'examen « {name} ».', en: 'This code already belongs to the lab test “{name}”.' },
  invalid_bound: {
    fr: 'Saisissez un nombre valide (deux décimales au plus).',
    en: 'Enter a valid number (at most two decimals).',
  },
  reference_max_below_min: {
    fr: 'La valeur maximale doit être supérieure ou égale à la valeur minimale',
    en: 'The upper limit must be greater than or equal to the lower limit',
  },
  lab_test_archived: {
    fr: 'Cet examen est archivé. Restaurez-le avant de le modifier.',
    en: 'This lab test is archived. Restore it before changing it.',
  },
  lab_tests_required: { fr: 'Choisissez au moins un examen', en: 'Select at least one lab test' },
  lab_test_not_orderable: {
    fr: 'L\'examen « {name} » est archivé et ne peut plus être demandé.',
    en: 'The lab test “{name}” is archived and can no longer be ordered.',
  },
  lab_order_step: {
    fr: 'Cette étape n\'est pas possible sur une demande au statut « {status} ».',
    en: 'This step is not possible on an order whose status is “{status}”.',
  },
  lab_results_missing: {
    fr: 'Saisissez un résultat pour chaque examen avant de terminer la demande ({tests}).',
    en: 'Enter a result for every test before completing the order ({tests}).',
  },
  lab_results_required: { fr: 'Envoyez au moins un résultat.', en: 'Send at least one result.' },
  lab_result_invalid: {
    fr: 'Résultat {line} : examen inconnu dans cette demande.',
    en: 'Result {line}: no such test in this order.',
  },
  lab_no_result: {
    fr: 'Cet examen n\'a pas de résultat à corriger.',
    en: 'This test has no result to correct.',
  },
  lab_pdf_only: { fr: 'Joignez un fichier PDF.', en: 'Attach a PDF file.' },
  lab_attachment_too_large: {
    fr: 'Le fichier ne doit pas dépasser 10 Mo.',
    en: 'The file must not exceed 10 MB.',
  },
  time_in_past: { fr: "Cette heure est déjà passée.", en: 'This time has already passed.' },
  inactive_doctor: {
    fr: "Ce médecin ne reçoit plus de rendez-vous : choisissez-en un autre.",
    en: 'This doctor no longer takes appointments: choose another one.',
  },
  appointment_not_cancellable: {
    fr: "Seul un rendez-vous en attente ou confirmé peut être annulé.",
    en: 'Only a pending or confirmed appointment can be cancelled.',
  },
  cancel_too_late: {
    fr: "Un rendez-vous ne peut être annulé que plus de {hours} heures avant son début : appelez la clinique.",
    en: 'An appointment can only be cancelled more than {hours} hours before it starts: please call the clinic.',
  },
  activation_no_match: {
    fr: "Aucun patient ne correspond à ces informations. Vérifiez votre numéro patient, votre téléphone et votre date de naissance.",
    en: 'No patient matches these details. Check your patient ID, phone and date of birth.',
  },
  activation_no_email: {
    fr: "Aucune adresse e-mail n'est enregistrée dans votre dossier : demandez à l'accueil de la clinique de l'ajouter.",
    en: "No email address is on your record: ask the clinic's front desk to add one.",
  },
  activation_email_taken: {
    fr: "L'adresse e-mail de votre dossier est déjà celle d'un autre compte : contactez la clinique.",
    en: 'The email address on your record already belongs to another account: please contact the clinic.',
  },
  activation_done: {
    fr: 'Ce dossier a déjà un compte patient : connectez-vous, ou utilisez « Mot de passe oublié ».',
    en: 'This record already has a patient account: sign in, or use "Forgot password".',
  },
  activation_code_invalid: { fr: 'Code invalide ou expiré.', en: 'Invalid or expired code.' },
  activation_code_sent: {
    fr: "Un code de vérification vient d'être envoyé à l'adresse e-mail de votre dossier.",
    en: 'A verification code has just been sent to the email address on your record.',
  },
  activation_success: { fr: 'Votre compte patient a été activé.', en: 'Your patient account has been activated.' },
  activation_mail_subject: { fr: 'Votre code de vérification', en: 'Your verification code' },
  activation_mail_body: {
    fr: 'Votre code de vérification est {code}. Il est valable {minutes} minutes.',
    en: 'Your verification code is {code}. It is valid for {minutes} minutes.',
  },
  permission_denied: {
    fr: "Vous n'avez pas la permission d'effectuer cette action.",
    en: 'You do not have permission to perform this action.',
  },
  not_found: { fr: 'Introuvable.', en: 'Not found.' },
  invalid_page: { fr: 'Page invalide.', en: 'Invalid page.' },
  parse_error: { fr: 'Le corps de la requête est mal formé.', en: 'The request body is malformed.' },
  unsupported_media_type: {
    fr: 'Type de contenu non pris en charge.',
    en: 'Unsupported content type.',
  },
  too_large: { fr: 'Les données envoyées sont trop volumineuses.', en: 'The data sent is too large.' },
  server_error: { fr: 'Erreur interne du serveur.', en: 'Internal server error.' },
} as const satisfies Record<string, Record<Lang, string>>;

export type MessageCode = keyof typeof MESSAGES;

export function languageOf(request: FastifyRequest): Lang {
  const header = request.headers['accept-language'];
  const first = Array.isArray(header) ? header[0] : header;
  return first?.trim().toLowerCase().startsWith('fr') ? 'fr' : 'en';
}

/**
 * Values for a text's placeholders, by name. A value that is itself worded
 * in the reader's language (an amount, a list of texts) is a function of it.
 */
export type MessageParams = Readonly<Record<string, string | number | ((lang: Lang) => string)>>;

/** The text in `lang`, each `{name}` replaced by its value; a placeholder without one stays as written. */
export function translate(code: MessageCode, lang: Lang, params: MessageParams = {}): string {
  return MESSAGES[code][lang].replace(/\{(\w+)\}/g, (placeholder, name: string) => {
    if (!Object.hasOwn(params, name)) return placeholder;
    const value = params[name]!;
    return typeof value === 'function' ? value(lang) : String(value);
  });
}

/**
 * An answer other than success. `shape` "message" is the form the client
 * shows to the user unchanged ({code, message, field}); "detail" keeps the
 * text out of `message` so the client describes the failure by its status
 * (an expired session, an unknown address), as it does for the real server.
 */
export class ApiFailure extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    readonly text: MessageCode,
    readonly field: string | null = null,
    readonly shape: 'message' | 'detail' = 'message',
    readonly params: MessageParams = {},
  ) {
    super(code);
  }

  body(lang: Lang): Record<string, unknown> {
    const text = translate(this.text, lang, this.params);
    return this.shape === 'message'
      ? { code: this.code, message: text, field: this.field }
      : { code: this.code, detail: text };
  }
}

/** 400 naming the body member at fault. */
export function invalidField(field: string, code: MessageCode = 'invalid', params: MessageParams = {}): ApiFailure {
  return new ApiFailure(400, code, code, field, 'message', params);
}

/** 400 for a request that no field's value can mend: the record's state refuses it. */
export function refused(code: MessageCode, params: MessageParams = {}): ApiFailure {
  return new ApiFailure(400, code, code, null, 'message', params);
}

export function requiredField(field: string): ApiFailure {
  return invalidField(field, 'required');
}

export function notFound(code: MessageCode = 'not_found'): ApiFailure {
  return new ApiFailure(404, code, code, null, 'detail');
}

/** 403: the account may not do this; the client words it by its status. */
export function forbidden(): ApiFailure {
  return new ApiFailure(403, 'permission_denied', 'permission_denied', null, 'detail');
}

/** 401 on a protected route or a refused refresh token. */
export function unauthorized(code: 'not_authenticated' | 'token_not_valid'): ApiFailure {
  return new ApiFailure(401, code, code, null, 'detail');
}

export function sendFailure(reply: FastifyReply, request: FastifyRequest, failure: ApiFailure): FastifyReply {
  return reply.code(failure.status).send(failure.body(languageOf(request)));
}

/** Turns framework errors (bad JSON, oversized body...) into the same bodies. */
export function failureFromFrameworkError(error: FastifyError): ApiFailure | null {
  const status = error.statusCode ?? 500;
  if (status === 415) return new ApiFailure(415, 'unsupported_media_type', 'unsupported_media_type');
  if (status === 413) return new ApiFailure(413, 'too_large', 'too_large');
  if (status === 400) return new ApiFailure(400, 'parse_error', 'parse_error');
  if (status >= 400 && status < 500) return new ApiFailure(status, 'invalid', 'invalid');
  return null;
}
