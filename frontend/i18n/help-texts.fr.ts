import type { HelpTexts } from './help-text';

/**
 * The spoken help in French, one capsule per id of the help catalogue. Each
 * text is written to be heard and doubles as the transcript; `audioVersion`
 * names its recording (see scripts/help-recordings.ts, which stamps it).
 * Quoted labels keep their guillemets on their line with no-break spaces.
 */
export const HELP_TEXTS: HelpTexts = {
  demarrer: {
    title: 'Bien démarrer : se repérer dans Korvel',
    text: [
      "Le menu de gauche ne montre que les écrans ouverts à vos rôles. Sur un téléphone, il s'ouvre avec le bouton «\u00a0Ouvrir le menu\u00a0», et les écrans les plus utiles sont aussi dans la barre du bas.",
      "En haut de l'écran, la recherche retrouve un patient, un médecin ou un rendez-vous. La cloche des «\u00a0Notifications\u00a0» montre le nombre de messages non lus.",
      'Vous y trouvez aussi la langue et votre menu personnel, avec «\u00a0Ma photo\u00a0» et «\u00a0Déconnexion\u00a0».',
      "Le bouton «\u00a0Ouvrir l'aide\u00a0» propose les explications de l'écran où vous êtes.",
      'Dans le lecteur, le bouton de vitesse passe de 1 à 1,25 puis à 1,5 fois, et le texte reste lisible sous les commandes.',
    ].join('\n'),
    audioVersion: '43e86bf12059',
  },
  'premiers-pas-admin': {
    title: "Premiers pas de l'administrateur",
    text: [
      'Pour préparer une nouvelle clinique, suivez cet ordre.',
      "D'abord les «\u00a0Paramètres de la clinique\u00a0»\u00a0: logos, coordonnées, langue et devise.",
      'Ensuite les «\u00a0Départements\u00a0», puis les «\u00a0Médecins\u00a0» et le «\u00a0Personnel\u00a0».',
      'Puis les «\u00a0Chambres et lits\u00a0», avec leurs tarifs de nuitée.',
      "Enfin le «\u00a0Catalogue d'examens\u00a0» du laboratoire et les médicaments de la «\u00a0Pharmacie\u00a0».",
    ].join('\n'),
    audioVersion: '968abec598e1',
  },
  connexion: {
    title: 'Se connecter et gérer son mot de passe',
    text: [
      'Pour entrer, saisissez votre identifiant et votre mot de passe, puis choisissez «\u00a0Se connecter\u00a0».',
      "Si vous l'avez oublié, le lien «\u00a0Mot de passe oublié ?\u00a0» vous envoie un message pour en choisir un nouveau.",
      "Dans votre menu personnel, «\u00a0Changer mon mot de passe\u00a0» le remplace quand vous le souhaitez. Un administrateur peut aussi «\u00a0Réinitialiser le mot de passe\u00a0» d'un collègue.",
      'Pour partir, choisissez «\u00a0Déconnexion\u00a0».',
      "Chaque connexion et chaque déconnexion est enregistrée dans le «\u00a0Journal d'audit\u00a0».",
    ].join('\n'),
    audioVersion: '77a6aaff2f6a',
  },
  'tableau-de-bord': {
    title: 'Lire le tableau de bord',
    text: [
      'Le «\u00a0Tableau de bord\u00a0» change selon votre rôle.',
      "En haut, les compteurs du jour. Dessous, les rendez-vous d'aujourd'hui.",
      "Les graphiques résument l'activité récente\u00a0; chacun peut s'afficher aussi sous forme de tableau.",
      'Un médecin ne voit que ses propres rendez-vous.',
    ].join('\n'),
    audioVersion: '17cef259b4cb',
  },
  notifications: {
    title: 'Les notifications',
    text: [
      "La cloche en haut de l'écran affiche le nombre de notifications non lues.",
      "Ouvrir une notification la marque comme lue et vous mène à ce qu'elle concerne.",
      "Par exemple, un technicien est prévenu d'une nouvelle demande d'examens, et le médecin de résultats à valider.",
      "L'écran «\u00a0Notifications\u00a0» les liste toutes, avec «\u00a0Tout marquer comme lu\u00a0» et «\u00a0Archiver\u00a0».",
      'Une notification ne contient jamais de détail médical.',
    ].join('\n'),
    audioVersion: 'bb1840a89c04',
  },
  'patient-ajouter': {
    title: 'Ajouter un patient',
    text: [
      "Dans l'écran «\u00a0Patients\u00a0», choisissez «\u00a0Nouveau patient\u00a0».",
      "Remplissez l'identité et les coordonnées du patient, puis enregistrez.",
      'Vous pouvez ajouter une photo seulement si la case de consentement est cochée.',
      'Le numéro du patient est attribué automatiquement, et son dossier médical est ouvert vide en même temps.',
    ].join('\n'),
    audioVersion: 'f6390d004863',
  },
  'patient-retrouver': {
    title: 'Retrouver, modifier ou désactiver un patient',
    text: [
      "Dans l'écran «\u00a0Patients\u00a0», tapez un nom, un numéro ou un téléphone dans la recherche.",
      'Ouvrez la fiche, puis «\u00a0Modifier\u00a0» pour corriger ses informations.',
      '«\u00a0Désactiver\u00a0» retire le patient des listes sans rien effacer\u00a0; «\u00a0Réactiver\u00a0» le remet.',
      "Deux patients ne peuvent pas avoir le même numéro d'identité nationale.",
    ].join('\n'),
    audioVersion: '799736104b82',
  },
  'patient-vue-medecin': {
    title: 'Ce que voit le médecin',
    text: [
      'En tant que médecin, vous ne voyez que vos propres patients, dans tous les écrans.',
      "Pour ces patients, le travail validé de vos confrères s'affiche en lecture seule.",
      "Pour un autre patient, passez par l'«\u00a0Accès d'urgence\u00a0».",
    ].join('\n'),
    audioVersion: '859d1d48d8ec',
  },
  'acces-urgence': {
    title: "L'accès d'urgence",
    text: [
      "Pour ouvrir le dossier d'un patient qui n'est pas le vôtre, choisissez «\u00a0Accès d'urgence\u00a0» dans l'écran «\u00a0Patients\u00a0».",
      "Saisissez son numéro exact et le «\u00a0Motif de l'accès\u00a0», puis «\u00a0Ouvrir l'accès\u00a0».",
      "L'accès dure vingt-quatre heures.",
      "Il est enregistré dans le journal et signalé à l'administrateur.",
    ].join('\n'),
    audioVersion: '8701184e8df2',
  },
  'releve-compte': {
    title: "Obtenir le relevé de compte d'un patient",
    text: [
      "Ouvrez la fiche du patient dans l'écran «\u00a0Patients\u00a0».",
      'Choisissez «\u00a0Relevé de compte (PDF)\u00a0»\u00a0: il reprend ses factures et ses paiements.',
      "Ce document n'est pas proposé aux médecins.",
    ].join('\n'),
    audioVersion: '99698a062128',
  },
  'activation-patient': {
    title: 'Aider un patient à activer son espace',
    text: [
      'Le patient active lui-même son espace en ligne, depuis la page «\u00a0Activer mon compte patient\u00a0».',
      'Il saisit son numéro de patient, son téléphone et sa date de naissance, puis le code reçu par courriel.',
      "Il choisit ensuite son nom d'utilisateur et son mot de passe.",
      "Pour que cela marche, vérifiez dans sa fiche le téléphone, la date de naissance et l'adresse électronique.",
    ].join('\n'),
    audioVersion: 'b040b7d13f74',
  },
  medecins: {
    title: 'Ajouter, modifier ou désactiver un médecin',
    text: [
      "Dans l'écran «\u00a0Médecins\u00a0», choisissez «\u00a0Nouveau médecin\u00a0»\u00a0: cela crée aussi son compte de connexion.",
      'Son téléphone sert aux alertes par SMS.',
      'Pour un membre du personnel qui existe déjà, choisissez «\u00a0Profil médecin pour un membre\u00a0».',
      "«\u00a0Modifier\u00a0» corrige ses informations, et «\u00a0Désactiver\u00a0» lui retire l'accès.",
    ].join('\n'),
    audioVersion: 'f2435dcbf317',
  },
  personnel: {
    title: 'Ajouter un membre du personnel',
    text: [
      "Dans l'écran «\u00a0Personnel\u00a0», choisissez «\u00a0Nouveau membre du personnel\u00a0».",
      "Donnez-lui un ou plusieurs rôles\u00a0: ils décident des écrans qu'il voit et de ce qu'il peut faire.",
      'Vous pouvez changer ses rôles plus tard, réinitialiser son mot de passe ou le désactiver.',
      "Les médecins se créent dans l'écran «\u00a0Médecins\u00a0».",
    ].join('\n'),
    audioVersion: 'd0187599b056',
  },
  departements: {
    title: 'Les départements et la rotation des médecins',
    text: [
      'Un département est un service de la clinique. Créez-le avec «\u00a0Nouveau département\u00a0».',
      'Rattachez-y ses médecins.',
      'Un rendez-vous pris avec un département est pris en charge par le premier médecin disponible.',
      'On ne peut pas archiver un département tant que des rendez-vous y attendent un médecin.',
    ].join('\n'),
    audioVersion: '284ac8fea900',
  },
  'rdv-prendre': {
    title: 'Prendre un rendez-vous et imprimer le ticket',
    text: [
      "Dans l'écran «\u00a0Rendez-vous\u00a0», choisissez «\u00a0Nouveau rendez-vous\u00a0», avec un médecin ou avec un département.",
      '«\u00a0Imprimer le ticket de rendez-vous\u00a0» donne un ticket, que vous pouvez réimprimer plus tard.',
      'Le ticket porte le code-barres du numéro du patient, jamais le motif du rendez-vous.',
      'Le patient reçoit une confirmation par courriel, puis un rappel.',
    ].join('\n'),
    audioVersion: 'fa5e0444e643',
  },
  'rdv-departement': {
    title: 'Rendez-vous de département : prendre en charge, attribuer',
    text: [
      "Un rendez-vous pris avec un département attend qu'un médecin s'en occupe.",
      'Un médecin du département choisit «\u00a0Prendre en charge\u00a0».',
      "L'accueil peut aussi choisir «\u00a0Attribuer à un médecin\u00a0», ou le rendre au département.",
      'Un filtre de la liste montre les rendez-vous qui attendent un médecin.',
    ].join('\n'),
    audioVersion: '78d13535cef4',
  },
  'rdv-suivre': {
    title: 'Suivre un rendez-vous',
    text: [
      'Un rendez-vous passe par des statuts\u00a0: «\u00a0En attente\u00a0», «\u00a0Confirmé\u00a0», puis «\u00a0Terminé\u00a0», «\u00a0Annulé\u00a0» ou «\u00a0Absence\u00a0».',
      'Les boutons proposés dépendent du statut.',
      'La liste sépare les rendez-vous à venir et passés.',
      'Un statut final ne change plus.',
      'Un patient ou un médecin ne peut pas avoir deux rendez-vous au même moment.',
    ].join('\n'),
    audioVersion: '8fac0d5e2f93',
  },
  'rdv-arrivee': {
    title: "Le jour du rendez-vous : scanner le ticket et enregistrer l'arrivée",
    text: [
      'Le jour venu, choisissez «\u00a0Scanner le ticket\u00a0», ou tapez le numéro du patient.',
      "Puis «\u00a0Enregistrer l'arrivée\u00a0»\u00a0: ce n'est possible que le jour même.",
      'Le patient reçoit un numéro dans la file du jour de son département, qui repart à 1 chaque matin.',
      "«\u00a0Imprimer le ticket d'arrivée\u00a0» lui donne ce numéro. Un patient sans rendez-vous peut aussi être enregistré.",
    ].join('\n'),
    audioVersion: '0273c199393a',
  },
  visiteurs: {
    title: 'Le registre des visiteurs',
    text: [
      'Dans le «\u00a0Registre des visiteurs\u00a0», choisissez «\u00a0Nouvelle entrée\u00a0» et indiquez qui le visiteur vient voir.',
      "L'emplacement n'est donné que pour un patient hospitalisé.",
      'Au départ, choisissez «\u00a0Enregistrer la sortie\u00a0».',
      'Les visites encore ouvertes sont fermées en fin de journée.',
    ].join('\n'),
    audioVersion: 'a301332d1486',
  },
  consultation: {
    title: 'Réaliser une consultation',
    text: [
      "Dans l'écran «\u00a0Consultations\u00a0», choisissez «\u00a0Nouvelle consultation\u00a0».",
      'La consultation commence en «\u00a0Brouillon\u00a0», puis passe à «\u00a0Terminée\u00a0».',
      '«\u00a0Valider la consultation\u00a0» la verrouille pour de bon.',
      "L'accueil n'a pas accès aux consultations.",
    ].join('\n'),
    audioVersion: '856112ef7aa2',
  },
  'dossier-medical': {
    title: 'Mettre à jour le dossier médical',
    text: [
      'Le dossier médical est réservé aux médecins. Il est créé en même temps que le patient.',
      'Dans «\u00a0Dossiers médicaux\u00a0», choisissez «\u00a0Ouvrir le dossier\u00a0».',
      'Mettez à jour les «\u00a0Allergies\u00a0», les «\u00a0Antécédents médicaux\u00a0» et les «\u00a0Observations\u00a0».',
      'Chaque consultation du dossier est enregistrée dans le journal.',
    ].join('\n'),
    audioVersion: 'b0b73c5392a0',
  },
  ordonnance: {
    title: 'Rédiger et imprimer une ordonnance',
    text: [
      'Une ordonnance est liée à une consultation.',
      'Dans «\u00a0Prescriptions\u00a0», choisissez «\u00a0Nouvelle prescription\u00a0», puis «\u00a0Ajouter un médicament\u00a0» pour chaque ligne.',
      'Validez-la quand elle est complète.',
      "Seul son auteur peut l'imprimer.",
    ].join('\n'),
    audioVersion: '5e9f80cb6cce',
  },
  'historique-partage': {
    title: "Consulter l'historique écrit par un confrère",
    text: [
      'Pour vos patients, vous voyez les consultations, prescriptions et résultats validés de vos confrères.',
      'Ils sont en lecture seule.',
      'Les brouillons des autres restent cachés.',
      'Chaque ouverture est enregistrée dans le journal.',
    ].join('\n'),
    audioVersion: '9b5793a2b93b',
  },
  'labo-demander': {
    title: 'Demander des examens',
    text: [
      "Dans l'écran «\u00a0Laboratoire\u00a0», choisissez «\u00a0Nouvelle demande d'examens\u00a0».",
      'Choisissez le patient et les examens, et ajoutez une note clinique si besoin.',
      'Les techniciens du laboratoire sont prévenus.',
      'Vous recevez une notification quand les résultats attendent votre validation.',
    ].join('\n'),
    audioVersion: 'aaaaad9bbbbe',
  },
  'labo-traiter': {
    title: 'Traiter une demande et saisir les résultats',
    text: [
      "Ouvrez la demande dans l'écran «\u00a0Laboratoire\u00a0».",
      "Choisissez «\u00a0Prélèvement effectué\u00a0», puis «\u00a0Démarrer l'analyse\u00a0».",
      'Saisissez les résultats, ajoutez des pièces jointes si besoin, et choisissez «\u00a0Enregistrer les résultats\u00a0».',
      'Enfin, choisissez «\u00a0Terminer\u00a0». Les valeurs hors norme sont signalées automatiquement.',
    ].join('\n'),
    audioVersion: '6f143b009ec5',
  },
  'labo-valider': {
    title: 'Valider les résultats ; valeurs hors norme',
    text: [
      'Quand une demande est terminée, relisez ses résultats.',
      'Les valeurs hors norme sont mises en évidence et déclenchent une alerte.',
      'Choisissez «\u00a0Valider les résultats\u00a0».',
      'La validation rend les résultats visibles pour le patient, crée une facture en brouillon et permet le compte rendu PDF.',
    ].join('\n'),
    audioVersion: '9a7831a74866',
  },
  'labo-corriger': {
    title: 'Corriger un résultat déjà validé',
    text: [
      'Un résultat validé peut encore être corrigé avec «\u00a0Corriger\u00a0».',
      'Indiquez toujours le motif de la correction.',
      'Les anciennes valeurs restent visibles.',
      'La correction est enregistrée dans le journal.',
    ].join('\n'),
    audioVersion: '7df5ad0b82b1',
  },
  'labo-catalogue': {
    title: "Gérer le catalogue d'examens",
    text: [
      "Dans le «\u00a0Catalogue d'examens\u00a0», choisissez «\u00a0Nouvel examen\u00a0».",
      'Indiquez son code, son nom, son prix, son unité et ses valeurs de référence.',
      '«\u00a0Archiver\u00a0» retire un examen des nouvelles demandes.',
      'Ces changements ne touchent pas les demandes déjà faites.',
    ].join('\n'),
    audioVersion: 'bf179347e88f',
  },
  'hospit-lits': {
    title: "Lire l'occupation des lits",
    text: [
      "L'écran «\u00a0Hospitalisation\u00a0» montre l'«\u00a0Occupation des lits\u00a0».",
      "Quatre compteurs résument l'état des lits.",
      'Les lits sont rangés par service et par chambre.',
      "Après une sortie, le lit passe au nettoyage avant d'être de nouveau libre.",
      "L'accueil voit l'occupation, sans détail médical.",
    ].join('\n'),
    audioVersion: '26b3ec51987f',
  },
  'hospit-admettre': {
    title: 'Admettre un patient',
    text: [
      "Dans l'écran «\u00a0Hospitalisation\u00a0», choisissez «\u00a0Nouvelle hospitalisation\u00a0».",
      "Choisissez un lit libre et «\u00a0Admettre maintenant\u00a0», ou prévoyez l'admission pour plus tard.",
      'Indiquez le médecin responsable.',
      "Un patient n'a qu'un séjour à la fois, et un lit n'accueille qu'un patient.",
    ].join('\n'),
    audioVersion: '3a3d8bb788d6',
  },
  'hospit-sejour': {
    title: 'La fiche de séjour : constantes et notes de soins',
    text: [
      'La fiche de séjour rassemble tout le séjour du patient.',
      '«\u00a0Saisir des constantes\u00a0» enregistre la tension, la température et les autres mesures.',
      'Dès deux mesures, des courbes montrent leur évolution.',
      '«\u00a0Nouvelle note de soins\u00a0» ajoute une note, qui ne se modifie jamais.',
      'Vous pouvez aussi changer le patient de lit.',
    ].join('\n'),
    audioVersion: 'a1142a756168',
  },
  'hospit-sortie': {
    title: 'Prononcer la sortie et facturer les nuitées',
    text: [
      'Sur la fiche de séjour, choisissez «\u00a0Prononcer la sortie\u00a0» et rédigez la «\u00a0Synthèse de sortie\u00a0».',
      'Le lit passe alors au nettoyage.',
      "Chaque nuit passée, comptée à minuit, s'ajoute à une facture en brouillon.",
      "La synthèse du séjour s'imprime en PDF.",
    ].join('\n'),
    audioVersion: 'cf41df272109',
  },
  'chambres-tarifs': {
    title: 'Chambres, lits et tarifs de nuitée',
    text: [
      "Dans «\u00a0Chambres et lits\u00a0», créez d'abord les «\u00a0Types de chambre\u00a0» avec leur tarif par nuit.",
      'Puis les «\u00a0Chambres\u00a0» et leurs «\u00a0Lits\u00a0».',
      'Le mode de facturation se choisit dans les paramètres\u00a0: «\u00a0Tarif unique\u00a0» ou «\u00a0Par type de chambre\u00a0».',
      "Un changement de tarif ne touche pas les nuits déjà facturées, et un lit occupé ne s'archive pas.",
    ].join('\n'),
    audioVersion: '5b325a44c6ad',
  },
  'pharma-medicament': {
    title: 'Ajouter, archiver ou restaurer un médicament',
    text: [
      "Dans l'écran «\u00a0Pharmacie\u00a0», choisissez «\u00a0Nouveau médicament\u00a0».",
      "Indiquez son unité de base, son prix, son conditionnement et ses seuils d'alerte.",
      'Son stock part de zéro.',
      '«\u00a0Archiver\u00a0» le retire des listes\u00a0; «\u00a0Restaurer\u00a0» le remet.',
    ].join('\n'),
    audioVersion: '1992de0e0c7e',
  },
  'pharma-lot': {
    title: 'Réceptionner un lot',
    text: [
      'Sur la ligne du médicament, choisissez «\u00a0Réceptionner un lot\u00a0».',
      'Indiquez le numéro de lot, les dates, la quantité en boîtes ou en unités, et le coût.',
      'Les lots qui périment en premier sortent en premier.',
    ].join('\n'),
    audioVersion: '341e94f6d67b',
  },
  'pharma-sortie': {
    title: 'La sortie de stock par la facture',
    text: [
      'Le stock sort quand une facture qui contient le médicament est émise.',
      "Si le stock ne suffit pas, l'émission est refusée.",
      'Si la facture est annulée, les quantités reviennent en stock.',
    ].join('\n'),
    audioVersion: 'bce2d9c52afb',
  },
  'pharma-scanner': {
    title: 'Scanner les codes-barres des boîtes',
    text: [
      "Vous pouvez scanner le code-barres d'une boîte avec la caméra ou avec un lecteur, ou le taper.",
      'Dans la liste, le scan retrouve le médicament.',
      'À la réception, «\u00a0Réceptionner par scan\u00a0» lit aussi le lot et la date des codes DataMatrix.',
      'Dans une facture, le scan ajoute le médicament.',
    ].join('\n'),
    audioVersion: 'c201d26f48f2',
  },
  'pharma-stock': {
    title: 'Suivre le niveau de stock',
    text: [
      'Chaque médicament a un statut\u00a0: «\u00a0Normal\u00a0», «\u00a0Stock bas\u00a0» ou «\u00a0Surstock\u00a0».',
      "Un courriel d'alerte part quand un seuil est franchi.",
      'Le stock est le total des lots restants.',
    ].join('\n'),
    audioVersion: '27846bee2ab0',
  },
  'pharma-detail': {
    title: 'Vendre à la boîte ou au détail',
    text: [
      'Le stock se compte dans la plus petite unité, par exemple le comprimé.',
      "Le conditionnement dit combien d'unités contient une boîte.",
      "Vous recevez et vendez à la boîte ou à l'unité.",
      'Un médicament en boîtes peut être détaillé en unités une seule fois.',
    ].join('\n'),
    audioVersion: 'a58cf568bfd7',
  },
  'facture-creer': {
    title: 'Créer une facture',
    text: [
      'Dans «\u00a0Facturation\u00a0», choisissez «\u00a0Nouvelle facture\u00a0», puis «\u00a0Ajouter une ligne\u00a0» pour chaque prestation.',
      'Une ligne peut être un médicament de la pharmacie.',
      'Les prix comprennent la TVA.',
      'Certaines factures sont créées automatiquement en brouillon, par exemple après un examen.',
      'Seuls certains rôles peuvent émettre une facture.',
    ].join('\n'),
    audioVersion: '3401db400c89',
  },
  'facture-cycle': {
    title: "Le cycle de vie d'une facture",
    text: [
      'Une facture commence en «\u00a0Brouillon\u00a0».',
      '«\u00a0Émettre la facture\u00a0» la rend «\u00a0Émise\u00a0»\u00a0; il faut alors assez de stock pour ses médicaments.',
      'Avec les paiements, elle passe en «\u00a0Paiement partiel\u00a0», puis «\u00a0Payée\u00a0».',
      "Une facture payée est verrouillée. Seul l'administrateur peut l'annuler.",
    ].join('\n'),
    audioVersion: 'b04b58938c0c',
  },
  paiement: {
    title: 'Enregistrer un paiement et imprimer le reçu',
    text: [
      'Depuis la facture, choisissez «\u00a0Enregistrer le paiement\u00a0».',
      'Choisissez le moyen\u00a0: «\u00a0Espèces\u00a0», «\u00a0Carte\u00a0» ou «\u00a0Mobile money\u00a0».',
      "Un reçu s'imprime pour chaque paiement.",
      'On ne peut pas payer plus que le reste dû.',
      "L'écran «\u00a0Paiements\u00a0» montre le «\u00a0Total encaissé\u00a0» et son détail.",
    ].join('\n'),
    audioVersion: '8d705dd76cd7',
  },
  remboursement: {
    title: 'Rembourser un paiement',
    text: [
      "Seul l'administrateur peut rembourser un paiement, avec «\u00a0Rembourser\u00a0».",
      'Le statut de la facture est alors recalculé.',
      'Le remboursement est enregistré dans le journal.',
    ].join('\n'),
    audioVersion: 'd41a3c8659a2',
  },
  rapport: {
    title: "Le rapport d'activité et l'export",
    text: [
      "Le «\u00a0Rapport d'activité\u00a0» porte sur une période, le mois en cours par défaut.",
      '«\u00a0Générer le rapport PDF\u00a0» crée le document.',
      "Les listes s'exportent aussi avec «\u00a0Exporter CSV\u00a0».",
      'Chaque rapport et chaque export est enregistré dans le journal.',
    ].join('\n'),
    audioVersion: '89e78b71612d',
  },
  journal: {
    title: "Le journal d'activité",
    text: [
      "Le «\u00a0Journal d'audit\u00a0» garde la trace des actions de chacun\u00a0: connexions, créations, modifications, impressions et exports.",
      "Vous pouvez y chercher et filtrer par utilisateur, action ou type d'objet.",
      'Personne ne peut modifier ni effacer ce journal.',
    ].join('\n'),
    audioVersion: '83396e1d7175',
  },
  reglages: {
    title: 'Les réglages de la clinique',
    text: [
      'Dans les «\u00a0Paramètres de la clinique\u00a0», ajoutez vos quatre logos\u00a0: fond clair, fond sombre, impression et icône.',
      "Renseignez les «\u00a0Coordonnées\u00a0» et l'indicatif téléphonique.",
      'Choisissez la «\u00a0Langue de la clinique\u00a0» et la «\u00a0Devise de facturation\u00a0».',
      'Votre «\u00a0Thème\u00a0» et la «\u00a0Couleur de la barre latérale\u00a0» sont des choix personnels.',
    ].join('\n'),
    audioVersion: 'b801c349f2df',
  },
};
