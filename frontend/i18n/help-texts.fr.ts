import type { HelpTexts } from './help-text';

/**
 * The spoken help in French, one capsule per id of the help catalogue. Each
 * text is written to be heard and doubles as the transcript; `audioVersion`
 * names its recording (see scripts/help-recordings.ts, which stamps it).
 */
export const HELP_TEXTS: HelpTexts = {
  demarrer: {
    title: 'Bien démarrer : se repérer dans Korvel',
    text: [
      "Le menu de gauche ne montre que les écrans ouverts à vos rôles. Sur un téléphone, il s'ouvre avec le bouton « Ouvrir le menu », et les écrans les plus utiles sont aussi dans la barre du bas.",
      "En haut de l'écran, la recherche retrouve un patient, un médecin ou un rendez-vous. La cloche des « Notifications » montre le nombre de messages non lus.",
      'Vous y trouvez aussi la langue et votre menu personnel, avec « Ma photo » et « Déconnexion ».',
      "Le bouton « Ouvrir l'aide » propose les explications de l'écran où vous êtes.",
      'Dans le lecteur, le bouton de vitesse passe de 1 à 1,25 puis à 1,5 fois, et le texte reste lisible sous les commandes.',
    ].join('\n'),
    audioVersion: 'b5427175adc1',
  },
  'premiers-pas-admin': {
    title: "Premiers pas de l'administrateur",
    text: [
      'Pour préparer une nouvelle clinique, suivez cet ordre.',
      "D'abord les « Paramètres de la clinique » : logos, coordonnées, langue et devise.",
      'Ensuite les « Départements », puis les « Médecins » et le « Personnel ».',
      'Puis les « Chambres et lits », avec leurs tarifs de nuitée.',
      "Enfin le « Catalogue d'examens » du laboratoire et les médicaments de la « Pharmacie ».",
    ].join('\n'),
    audioVersion: 'cc50c7d7a0bc',
  },
  connexion: {
    title: 'Se connecter et gérer son mot de passe',
    text: [
      'Pour entrer, saisissez votre identifiant et votre mot de passe, puis choisissez « Se connecter ».',
      "Si vous l'avez oublié, le lien « Mot de passe oublié ? » vous envoie un message pour en choisir un nouveau.",
      "Dans votre menu personnel, « Changer mon mot de passe » le remplace quand vous le souhaitez. Un administrateur peut aussi « Réinitialiser le mot de passe » d'un collègue.",
      'Pour partir, choisissez « Déconnexion ».',
      "Chaque connexion et chaque déconnexion est enregistrée dans le « Journal d'audit ».",
    ].join('\n'),
    audioVersion: '088fc7b3c8c5',
  },
  'tableau-de-bord': {
    title: 'Lire le tableau de bord',
    text: [
      'Le « Tableau de bord » change selon votre rôle.',
      "En haut, les compteurs du jour. Dessous, les rendez-vous d'aujourd'hui.",
      "Les graphiques résument l'activité récente ; chacun peut s'afficher aussi sous forme de tableau.",
      'Un médecin ne voit que ses propres rendez-vous.',
    ].join('\n'),
    audioVersion: '721e9cd0b268',
  },
  notifications: {
    title: 'Les notifications',
    text: [
      "La cloche en haut de l'écran affiche le nombre de notifications non lues.",
      "Ouvrir une notification la marque comme lue et vous mène à ce qu'elle concerne.",
      "Par exemple, un technicien est prévenu d'une nouvelle demande d'examens, et le médecin de résultats à valider.",
      "L'écran « Notifications » les liste toutes, avec « Tout marquer comme lu » et « Archiver ».",
      'Une notification ne contient jamais de détail médical.',
    ].join('\n'),
    audioVersion: '72b3f8f69473',
  },
  'patient-ajouter': {
    title: 'Ajouter un patient',
    text: [
      "Dans l'écran « Patients », choisissez « Nouveau patient ».",
      "Remplissez l'identité et les coordonnées du patient, puis enregistrez.",
      'Vous pouvez ajouter une photo seulement si la case de consentement est cochée.',
      'Le numéro du patient est attribué automatiquement, et son dossier médical est ouvert vide en même temps.',
    ].join('\n'),
    audioVersion: 'cf3491c6d793',
  },
  'patient-retrouver': {
    title: 'Retrouver, modifier ou désactiver un patient',
    text: [
      "Dans l'écran « Patients », tapez un nom, un numéro ou un téléphone dans la recherche.",
      'Ouvrez la fiche, puis « Modifier » pour corriger ses informations.',
      '« Désactiver » retire le patient des listes sans rien effacer ; « Réactiver » le remet.',
      "Deux patients ne peuvent pas avoir le même numéro d'identité nationale.",
    ].join('\n'),
    audioVersion: 'ce1a8f37b975',
  },
  'patient-vue-medecin': {
    title: 'Ce que voit le médecin',
    text: [
      'En tant que médecin, vous ne voyez que vos propres patients, dans tous les écrans.',
      "Pour ces patients, le travail validé de vos confrères s'affiche en lecture seule.",
      "Pour un autre patient, passez par l'« Accès d'urgence ».",
    ].join('\n'),
    audioVersion: '18acd3328bab',
  },
  'acces-urgence': {
    title: "L'accès d'urgence",
    text: [
      "Pour ouvrir le dossier d'un patient qui n'est pas le vôtre, choisissez « Accès d'urgence » dans l'écran « Patients ».",
      "Saisissez son numéro exact et le « Motif de l'accès », puis « Ouvrir l'accès ».",
      "L'accès dure vingt-quatre heures.",
      "Il est enregistré dans le journal et signalé à l'administrateur.",
    ].join('\n'),
    audioVersion: 'ebe415289edf',
  },
  'releve-compte': {
    title: "Obtenir le relevé de compte d'un patient",
    text: [
      "Ouvrez la fiche du patient dans l'écran « Patients ».",
      'Choisissez « Relevé de compte (PDF) » : il reprend ses factures et ses paiements.',
      "Ce document n'est pas proposé aux médecins.",
    ].join('\n'),
    audioVersion: '56813132092f',
  },
  'activation-patient': {
    title: 'Aider un patient à activer son espace',
    text: [
      'Le patient active lui-même son espace en ligne, depuis la page « Activer mon compte patient ».',
      'Il saisit son numéro de patient, son téléphone et sa date de naissance, puis le code reçu par courriel.',
      "Il choisit ensuite son nom d'utilisateur et son mot de passe.",
      "Pour que cela marche, vérifiez dans sa fiche le téléphone, la date de naissance et l'adresse électronique.",
    ].join('\n'),
    audioVersion: '153ef9941d40',
  },
  medecins: {
    title: 'Ajouter, modifier ou désactiver un médecin',
    text: [
      "Dans l'écran « Médecins », choisissez « Nouveau médecin » : cela crée aussi son compte de connexion.",
      'Son téléphone sert aux alertes par SMS.',
      'Pour un membre du personnel qui existe déjà, choisissez « Profil médecin pour un membre ».',
      "« Modifier » corrige ses informations, et « Désactiver » lui retire l'accès.",
    ].join('\n'),
    audioVersion: '98f8bf8f0a40',
  },
  personnel: {
    title: 'Ajouter un membre du personnel',
    text: [
      "Dans l'écran « Personnel », choisissez « Nouveau membre du personnel ».",
      "Donnez-lui un ou plusieurs rôles : ils décident des écrans qu'il voit et de ce qu'il peut faire.",
      'Vous pouvez changer ses rôles plus tard, réinitialiser son mot de passe ou le désactiver.',
      "Les médecins se créent dans l'écran « Médecins ».",
    ].join('\n'),
    audioVersion: '9047c2bad7c2',
  },
  departements: {
    title: 'Les départements et la rotation des médecins',
    text: [
      'Un département est un service de la clinique. Créez-le avec « Nouveau département ».',
      'Rattachez-y ses médecins.',
      'Un rendez-vous pris avec un département est pris en charge par le premier médecin disponible.',
      'On ne peut pas archiver un département tant que des rendez-vous y attendent un médecin.',
    ].join('\n'),
    audioVersion: '2b7d1aa91490',
  },
  'rdv-prendre': {
    title: 'Prendre un rendez-vous et imprimer le ticket',
    text: [
      "Dans l'écran « Rendez-vous », choisissez « Nouveau rendez-vous », avec un médecin ou avec un département.",
      '« Imprimer le ticket de rendez-vous » donne un ticket, que vous pouvez réimprimer plus tard.',
      'Le ticket porte le code-barres du numéro du patient, jamais le motif du rendez-vous.',
      'Le patient reçoit une confirmation par courriel, puis un rappel.',
    ].join('\n'),
    audioVersion: '65025444d448',
  },
  'rdv-departement': {
    title: 'Rendez-vous de département : prendre en charge, attribuer',
    text: [
      "Un rendez-vous pris avec un département attend qu'un médecin s'en occupe.",
      'Un médecin du département choisit « Prendre en charge ».',
      "L'accueil peut aussi choisir « Attribuer à un médecin », ou le rendre au département.",
      'Un filtre de la liste montre les rendez-vous qui attendent un médecin.',
    ].join('\n'),
    audioVersion: 'cff260513a99',
  },
  'rdv-suivre': {
    title: 'Suivre un rendez-vous',
    text: [
      'Un rendez-vous passe par des statuts : « En attente », « Confirmé », puis « Terminé », « Annulé » ou « Absence ».',
      'Les boutons proposés dépendent du statut.',
      'La liste sépare les rendez-vous à venir et passés.',
      'Un statut final ne change plus.',
      'Un patient ou un médecin ne peut pas avoir deux rendez-vous au même moment.',
    ].join('\n'),
    audioVersion: '937ddc30d7c0',
  },
  'rdv-arrivee': {
    title: "Le jour du rendez-vous : scanner le ticket et enregistrer l'arrivée",
    text: [
      'Le jour venu, choisissez « Scanner le ticket », ou tapez le numéro du patient.',
      "Puis « Enregistrer l'arrivée » : ce n'est possible que le jour même.",
      'Le patient reçoit un numéro dans la file du jour de son département, qui repart à 1 chaque matin.',
      "« Imprimer le ticket d'arrivée » lui donne ce numéro. Un patient sans rendez-vous peut aussi être enregistré.",
    ].join('\n'),
    audioVersion: 'f52e102cc24d',
  },
  visiteurs: {
    title: 'Le registre des visiteurs',
    text: [
      'Dans le « Registre des visiteurs », choisissez « Nouvelle entrée » et indiquez qui le visiteur vient voir.',
      "L'emplacement n'est donné que pour un patient hospitalisé.",
      'Au départ, choisissez « Enregistrer la sortie ».',
      'Les visites encore ouvertes sont fermées en fin de journée.',
    ].join('\n'),
    audioVersion: '1a3c7d219c87',
  },
  consultation: {
    title: 'Réaliser une consultation',
    text: [
      "Dans l'écran « Consultations », choisissez « Nouvelle consultation ».",
      'La consultation commence en « Brouillon », puis passe à « Terminée ».',
      '« Valider la consultation » la verrouille pour de bon.',
      "L'accueil n'a pas accès aux consultations.",
    ].join('\n'),
    audioVersion: 'c9b205cb0ac6',
  },
  'dossier-medical': {
    title: 'Mettre à jour le dossier médical',
    text: [
      'Le dossier médical est réservé aux médecins. Il est créé en même temps que le patient.',
      'Dans « Dossiers médicaux », choisissez « Ouvrir le dossier ».',
      'Mettez à jour les « Allergies », les « Antécédents médicaux » et les « Observations ».',
      'Chaque consultation du dossier est enregistrée dans le journal.',
    ].join('\n'),
    audioVersion: '9561e8e0da62',
  },
  ordonnance: {
    title: 'Rédiger et imprimer une ordonnance',
    text: [
      'Une ordonnance est liée à une consultation.',
      'Dans « Prescriptions », choisissez « Nouvelle prescription », puis « Ajouter un médicament » pour chaque ligne.',
      'Validez-la quand elle est complète.',
      "Seul son auteur peut l'imprimer.",
    ].join('\n'),
    audioVersion: '8c49d633a6fd',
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
      "Dans l'écran « Laboratoire », choisissez « Nouvelle demande d'examens ».",
      'Choisissez le patient et les examens, et ajoutez une note clinique si besoin.',
      'Les techniciens du laboratoire sont prévenus.',
      'Vous recevez une notification quand les résultats attendent votre validation.',
    ].join('\n'),
    audioVersion: '1c8750881f72',
  },
  'labo-traiter': {
    title: 'Traiter une demande et saisir les résultats',
    text: [
      "Ouvrez la demande dans l'écran « Laboratoire ».",
      "Choisissez « Prélèvement effectué », puis « Démarrer l'analyse ».",
      'Saisissez les résultats, ajoutez des pièces jointes si besoin, et choisissez « Enregistrer les résultats ».',
      'Enfin, choisissez « Terminer ». Les valeurs hors norme sont signalées automatiquement.',
    ].join('\n'),
    audioVersion: '9764499374b4',
  },
  'labo-valider': {
    title: 'Valider les résultats ; valeurs hors norme',
    text: [
      'Quand une demande est terminée, relisez ses résultats.',
      'Les valeurs hors norme sont mises en évidence et déclenchent une alerte.',
      'Choisissez « Valider les résultats ».',
      'La validation rend les résultats visibles pour le patient, crée une facture en brouillon et permet le compte rendu PDF.',
    ].join('\n'),
    audioVersion: 'd84743c83c91',
  },
  'labo-corriger': {
    title: 'Corriger un résultat déjà validé',
    text: [
      'Un résultat validé peut encore être corrigé avec « Corriger ».',
      'Indiquez toujours le motif de la correction.',
      'Les anciennes valeurs restent visibles.',
      'La correction est enregistrée dans le journal.',
    ].join('\n'),
    audioVersion: '125cb43d4a46',
  },
  'labo-catalogue': {
    title: "Gérer le catalogue d'examens",
    text: [
      "Dans le « Catalogue d'examens », choisissez « Nouvel examen ».",
      'Indiquez son code, son nom, son prix, son unité et ses valeurs de référence.',
      '« Archiver » retire un examen des nouvelles demandes.',
      'Ces changements ne touchent pas les demandes déjà faites.',
    ].join('\n'),
    audioVersion: 'bcd7c327019f',
  },
  'hospit-lits': {
    title: "Lire l'occupation des lits",
    text: [
      "L'écran « Hospitalisation » montre l'« Occupation des lits ».",
      "Quatre compteurs résument l'état des lits.",
      'Les lits sont rangés par service et par chambre.',
      "Après une sortie, le lit passe au nettoyage avant d'être de nouveau libre.",
      "L'accueil voit l'occupation, sans détail médical.",
    ].join('\n'),
    audioVersion: 'be90a531920f',
  },
  'hospit-admettre': {
    title: 'Admettre un patient',
    text: [
      "Dans l'écran « Hospitalisation », choisissez « Nouvelle hospitalisation ».",
      "Choisissez un lit libre et « Admettre maintenant », ou prévoyez l'admission pour plus tard.",
      'Indiquez le médecin responsable.',
      "Un patient n'a qu'un séjour à la fois, et un lit n'accueille qu'un patient.",
    ].join('\n'),
    audioVersion: '7486315d93a5',
  },
  'hospit-sejour': {
    title: 'La fiche de séjour : constantes et notes de soins',
    text: [
      'La fiche de séjour rassemble tout le séjour du patient.',
      '« Saisir des constantes » enregistre la tension, la température et les autres mesures.',
      'Dès deux mesures, des courbes montrent leur évolution.',
      '« Nouvelle note de soins » ajoute une note, qui ne se modifie jamais.',
      'Vous pouvez aussi changer le patient de lit.',
    ].join('\n'),
    audioVersion: 'c84d20ba0d15',
  },
  'hospit-sortie': {
    title: 'Prononcer la sortie et facturer les nuitées',
    text: [
      'Sur la fiche de séjour, choisissez « Prononcer la sortie » et rédigez la « Synthèse de sortie ».',
      'Le lit passe alors au nettoyage.',
      "Chaque nuit passée, comptée à minuit, s'ajoute à une facture en brouillon.",
      "La synthèse du séjour s'imprime en PDF.",
    ].join('\n'),
    audioVersion: '7571d905d11e',
  },
  'chambres-tarifs': {
    title: 'Chambres, lits et tarifs de nuitée',
    text: [
      "Dans « Chambres et lits », créez d'abord les « Types de chambre » avec leur tarif par nuit.",
      'Puis les « Chambres » et leurs « Lits ».',
      'Le mode de facturation se choisit dans les paramètres : « Tarif unique » ou « Par type de chambre ».',
      "Un changement de tarif ne touche pas les nuits déjà facturées, et un lit occupé ne s'archive pas.",
    ].join('\n'),
    audioVersion: '722153394d14',
  },
  'pharma-medicament': {
    title: 'Ajouter, archiver ou restaurer un médicament',
    text: [
      "Dans l'écran « Pharmacie », choisissez « Nouveau médicament ».",
      "Indiquez son unité de base, son prix, son conditionnement et ses seuils d'alerte.",
      'Son stock part de zéro.',
      '« Archiver » le retire des listes ; « Restaurer » le remet.',
    ].join('\n'),
    audioVersion: 'c19fa3919d2c',
  },
  'pharma-lot': {
    title: 'Réceptionner un lot',
    text: [
      'Sur la ligne du médicament, choisissez « Réceptionner un lot ».',
      'Indiquez le numéro de lot, les dates, la quantité en boîtes ou en unités, et le coût.',
      'Les lots qui périment en premier sortent en premier.',
    ].join('\n'),
    audioVersion: '4221049fde13',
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
      'À la réception, « Réceptionner par scan » lit aussi le lot et la date des codes DataMatrix.',
      'Dans une facture, le scan ajoute le médicament.',
    ].join('\n'),
    audioVersion: '14f0abf11e6c',
  },
  'pharma-stock': {
    title: 'Suivre le niveau de stock',
    text: [
      'Chaque médicament a un statut : « Normal », « Stock bas » ou « Surstock ».',
      "Un courriel d'alerte part quand un seuil est franchi.",
      'Le stock est le total des lots restants.',
    ].join('\n'),
    audioVersion: '68827f999d4d',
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
      'Dans « Facturation », choisissez « Nouvelle facture », puis « Ajouter une ligne » pour chaque prestation.',
      'Une ligne peut être un médicament de la pharmacie.',
      'Les prix comprennent la TVA.',
      'Certaines factures sont créées automatiquement en brouillon, par exemple après un examen.',
      'Seuls certains rôles peuvent émettre une facture.',
    ].join('\n'),
    audioVersion: '14d25abbc2ce',
  },
  'facture-cycle': {
    title: "Le cycle de vie d'une facture",
    text: [
      'Une facture commence en « Brouillon ».',
      '« Émettre la facture » la rend « Émise » ; il faut alors assez de stock pour ses médicaments.',
      'Avec les paiements, elle passe en « Paiement partiel », puis « Payée ».',
      "Une facture payée est verrouillée. Seul l'administrateur peut l'annuler.",
    ].join('\n'),
    audioVersion: '2853f8cea134',
  },
  paiement: {
    title: 'Enregistrer un paiement et imprimer le reçu',
    text: [
      'Depuis la facture, choisissez « Enregistrer le paiement ».',
      'Choisissez le moyen : « Espèces », « Carte » ou « Mobile money ».',
      "Un reçu s'imprime pour chaque paiement.",
      'On ne peut pas payer plus que le reste dû.',
      "L'écran « Paiements » montre le « Total encaissé » et son détail.",
    ].join('\n'),
    audioVersion: '660a15aa86b4',
  },
  remboursement: {
    title: 'Rembourser un paiement',
    text: [
      "Seul l'administrateur peut rembourser un paiement, avec « Rembourser ».",
      'Le statut de la facture est alors recalculé.',
      'Le remboursement est enregistré dans le journal.',
    ].join('\n'),
    audioVersion: '7fb90dbfd706',
  },
  rapport: {
    title: "Le rapport d'activité et l'export",
    text: [
      "Le « Rapport d'activité » porte sur une période, le mois en cours par défaut.",
      '« Générer le rapport PDF » crée le document.',
      "Les listes s'exportent aussi avec « Exporter CSV ».",
      'Chaque rapport et chaque export est enregistré dans le journal.',
    ].join('\n'),
    audioVersion: '0823c8c8d0c5',
  },
  journal: {
    title: "Le journal d'activité",
    text: [
      "Le « Journal d'audit » garde la trace des actions de chacun : connexions, créations, modifications, impressions et exports.",
      "Vous pouvez y chercher et filtrer par utilisateur, action ou type d'objet.",
      'Personne ne peut modifier ni effacer ce journal.',
    ].join('\n'),
    audioVersion: '5ba06ece7d21',
  },
  reglages: {
    title: 'Les réglages de la clinique',
    text: [
      'Dans les « Paramètres de la clinique », ajoutez vos quatre logos : fond clair, fond sombre, impression et icône.',
      "Renseignez les « Coordonnées » et l'indicatif téléphonique.",
      'Choisissez la « Langue de la clinique » et la « Devise de facturation ».',
      'Votre « Thème » et la « Couleur de la barre latérale » sont des choix personnels.',
    ].join('\n'),
    audioVersion: 'a883ff4997fa',
  },
};
