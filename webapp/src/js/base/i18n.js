// Every text the page shows, in the four interface languages. Pure module:
// no DOM access, so the tests can check that no language misses a text.

export const LANGS = ["it", "en", "de", "fr"];

export const LANG_NAMES = { it: "Italiano", en: "English", de: "Deutsch", fr: "Français" };

// Each entry: [it, en, de, fr]. A value may be an object {one, other} for
// texts that depend on a count ({n}).
const T = {
  appTitle: ["quibra", "quibra", "quibra", "quibra"],
  open: ["Apri PDF…", "Open PDF…", "PDF öffnen…", "Ouvrir un PDF…"],
  merge: ["Unisci…", "Merge…", "Zusammenführen…", "Fusionner…"],
  archive: ["Archivio", "Archive", "Archiv", "Archives"],
  settings: ["Impostazioni", "Settings", "Einstellungen", "Réglages"],
  documents: ["Documenti", "Documents", "Dokumente", "Documents"],
  noDocuments: ["Nessun documento aperto", "No open documents", "Keine geöffneten Dokumente", "Aucun document ouvert"],
  closeDoc: ["Chiudi {name}", "Close {name}", "{name} schließen", "Fermer {name}"],
  emptyTitle: [
    "Apri un PDF per iniziare",
    "Open a PDF to get started",
    "Öffnen Sie ein PDF, um zu beginnen",
    "Ouvrez un PDF pour commencer",
  ],
  emptyHint: [
    "Scegli uno o più file con «Apri PDF…» oppure trascinali qui. Un’immagine JPEG o PNG diventa una pagina.",
    "Choose one or more files with “Open PDF…” or drop them here. A JPEG or PNG image becomes a page.",
    "Wählen Sie eine oder mehrere Dateien mit „PDF öffnen…“ oder ziehen Sie sie hierher. Ein JPEG- oder PNG-Bild wird eine Seite.",
    "Choisissez un ou plusieurs fichiers avec « Ouvrir un PDF… » ou déposez-les ici. Une image JPEG ou PNG devient une page.",
  ],
  emptyDoc: ["Il documento non ha pagine.", "The document has no pages.", "Das Dokument hat keine Seiten.", "Le document n’a aucune page."],
  dropHere: [
    "Rilascia i PDF o le immagini per aprirli",
    "Drop the PDFs or images to open them",
    "PDFs oder Bilder zum Öffnen hier ablegen",
    "Déposez les PDF ou les images pour les ouvrir",
  ],
  docName: ["Nome del documento", "Document name", "Dokumentname", "Nom du document"],
  pages: [
    { one: "{n} pagina", other: "{n} pagine" },
    { one: "{n} page", other: "{n} pages" },
    { one: "{n} Seite", other: "{n} Seiten" },
    { one: "{n} page", other: "{n} pages" },
  ],
  selectedCount: [
    { one: "{n} selezionata", other: "{n} selezionate" },
    { one: "{n} selected", other: "{n} selected" },
    { one: "{n} ausgewählt", other: "{n} ausgewählt" },
    { one: "{n} sélectionnée", other: "{n} sélectionnées" },
  ],
  pagesOf: ["Pagine di {name}", "Pages of {name}", "Seiten von {name}", "Pages de {name}"],
  pageLabel: ["Pagina {n}", "Page {n}", "Seite {n}", "Page {n}"],
  pageFrom: ["pagina {p} di {name}", "page {p} of {name}", "Seite {p} von {name}", "page {p} de {name}"],
  rotated: ["ruotata di {deg}°", "rotated {deg}°", "um {deg}° gedreht", "pivotée de {deg}°"],
  selectAll: ["Seleziona tutte", "Select all", "Alle auswählen", "Tout sélectionner"],
  selectNone: ["Deseleziona", "Select none", "Auswahl aufheben", "Tout désélectionner"],
  rotateLeft: ["Ruota a sinistra", "Rotate left", "Nach links drehen", "Pivoter à gauche"],
  rotateRight: ["Ruota a destra", "Rotate right", "Nach rechts drehen", "Pivoter à droite"],
  deletePages: ["Elimina", "Delete", "Löschen", "Supprimer"],
  extract: ["Estrai selezionate", "Extract selected", "Auswahl extrahieren", "Extraire la sélection"],
  undo: ["Annulla modifica", "Undo", "Rückgängig", "Annuler"],
  redo: ["Ripeti modifica", "Redo", "Wiederholen", "Rétablir"],
  viewPage: ["Pagina {n} di {count} · {from}", "Page {n} of {count} · {from}", "Seite {n} von {count} · {from}", "Page {n} sur {count} · {from}"],
  previousPage: ["Pagina precedente", "Previous page", "Vorherige Seite", "Page précédente"],
  nextPage: ["Pagina successiva", "Next page", "Nächste Seite", "Page suivante"],
  zoomIn: ["Ingrandisci", "Zoom in", "Vergrößern", "Zoom avant"],
  zoomOut: ["Riduci", "Zoom out", "Verkleinern", "Zoom arrière"],
  zoomFit: ["Adatta", "Fit", "Einpassen", "Ajuster"],
  // Find text
  find: ["Trova…", "Find…", "Suchen…", "Rechercher…"],
  findShortcut: ["Ctrl+F", "Ctrl+F", "Strg+F", "Ctrl+F"],
  // The toolbar's menu of the less used commands
  tools: ["Strumenti", "Tools", "Werkzeuge", "Outils"],
  findLabel: ["Testo da trovare", "Text to find", "Zu suchender Text", "Texte à rechercher"],
  findPrev: ["Pagina trovata precedente", "Previous page found", "Vorige gefundene Seite", "Page trouvée précédente"],
  findNext: ["Pagina trovata successiva", "Next page found", "Nächste gefundene Seite", "Page trouvée suivante"],
  findSelect: ["Seleziona queste pagine", "Select these pages", "Diese Seiten auswählen", "Sélectionner ces pages"],
  findStop: ["Ferma", "Stop", "Anhalten", "Arrêter"],
  findClose: ["Chiudi la ricerca", "Close the search", "Suche schließen", "Fermer la recherche"],
  findSearching: [
    "Ricerca… pagina {done} di {total}",
    "Searching… page {done} of {total}",
    "Suche… Seite {done} von {total}",
    "Recherche… page {done} sur {total}",
  ],
  findResult: [
    { one: "«{q}» è in {n} pagina (occorrenze: {m})", other: "«{q}» è in {n} pagine (occorrenze: {m})" },
    { one: "“{q}” is on {n} page (matches: {m})", other: "“{q}” is on {n} pages (matches: {m})" },
    { one: "„{q}“ steht auf {n} Seite (Treffer: {m})", other: "„{q}“ steht auf {n} Seiten (Treffer: {m})" },
    { one: "« {q} » figure sur {n} page (occurrences : {m})", other: "« {q} » figure sur {n} pages (occurrences : {m})" },
  ],
  findNone: ["«{q}» non è nel documento", "“{q}” is not in the document", "„{q}“ steht nicht im Dokument", "« {q} » ne figure pas dans le document"],
  findStopped: [
    "Ricerca fermata dopo {done} pagine di {total}.",
    "Search stopped after {done} of {total} pages.",
    "Suche nach {done} von {total} Seiten angehalten.",
    "Recherche arrêtée après {done} pages sur {total}.",
  ],
  findHitAt: ["Pagina {p} ({at} di {of})", "Page {p} ({at} of {of})", "Seite {p} ({at} von {of})", "Page {p} ({at} sur {of})"],
  findOnPage: ["testo trovato: {n}", "text found: {n}", "Text gefunden: {n}", "texte trouvé : {n}"],
  findFailed: ["Ricerca non riuscita: {error}", "The search failed: {error}", "Die Suche ist fehlgeschlagen: {error}", "La recherche a échoué : {error}"],
  // Crop
  crop: ["Ritaglia…", "Crop…", "Zuschneiden…", "Rogner…"],
  cropTitle: [
    { one: "Ritaglia {n} pagina", other: "Ritaglia {n} pagine" },
    { one: "Crop {n} page", other: "Crop {n} pages" },
    { one: "{n} Seite zuschneiden", other: "{n} Seiten zuschneiden" },
    { one: "Rogner {n} page", other: "Rogner {n} pages" },
  ],
  cropHint: [
    "Margini tolti da ogni lato della pagina come appare, in millimetri. Tutti a 0 tolgono il ritaglio.",
    "Margins cut off each side of the page as it is shown, in millimetres. All at 0 take the crop away.",
    "Ränder, die an jeder Seite der Seite wie angezeigt abgeschnitten werden, in Millimetern. Alle auf 0 heben den Zuschnitt auf.",
    "Marges retirées de chaque côté de la page telle qu’elle s’affiche, en millimètres. Toutes à 0 retirent le rognage.",
  ],
  cropTop: ["In alto (mm)", "Top (mm)", "Oben (mm)", "En haut (mm)"],
  cropRight: ["A destra (mm)", "Right (mm)", "Rechts (mm)", "À droite (mm)"],
  cropBottom: ["In basso (mm)", "Bottom (mm)", "Unten (mm)", "En bas (mm)"],
  cropLeft: ["A sinistra (mm)", "Left (mm)", "Links (mm)", "À gauche (mm)"],
  cropApply: ["Ritaglia", "Crop", "Zuschneiden", "Rogner"],
  cropTrim: ["Togli i margini bianchi", "Trim white margins", "Weiße Ränder entfernen", "Retirer les marges blanches"],
  cropTooLarge: [
    "Questi margini lasciano troppo poco della pagina {n}.",
    "These margins leave too little of page {n}.",
    "Diese Ränder lassen zu wenig von Seite {n} übrig.",
    "Ces marges laissent trop peu de la page {n}.",
  ],
  cropInvalid: [
    "Inserisci margini di 0 millimetri o più.",
    "Enter margins of 0 millimetres or more.",
    "Geben Sie Ränder von 0 Millimetern oder mehr ein.",
    "Saisissez des marges de 0 millimètre ou plus.",
  ],
  croppedPages: [
    { one: "Ritagliata {n} pagina", other: "Ritagliate {n} pagine" },
    { one: "Cropped {n} page", other: "Cropped {n} pages" },
    { one: "{n} Seite zugeschnitten", other: "{n} Seiten zugeschnitten" },
    { one: "{n} page rognée", other: "{n} pages rognées" },
  ],
  trimmedPages: [
    { one: "Tolti i margini bianchi di {n} pagina", other: "Tolti i margini bianchi di {n} pagine" },
    { one: "Trimmed the white margins of {n} page", other: "Trimmed the white margins of {n} pages" },
    { one: "Weiße Ränder von {n} Seite entfernt", other: "Weiße Ränder von {n} Seiten entfernt" },
    { one: "Marges blanches retirées de {n} page", other: "Marges blanches retirées de {n} pages" },
  ],
  trimNothing: ["Nessun margine bianco da togliere.", "No white margins to trim.", "Keine weißen Ränder zu entfernen.", "Aucune marge blanche à retirer."],
  trimming: [
    "Ricerca dei margini bianchi… pagina {k} di {n}",
    "Finding the white margins… page {k} of {n}",
    "Weiße Ränder werden gesucht… Seite {k} von {n}",
    "Recherche des marges blanches… page {k} sur {n}",
  ],
  trimFailed: [
    "Impossibile trovare i margini bianchi: {error}",
    "Could not find the white margins: {error}",
    "Die weißen Ränder konnten nicht ermittelt werden: {error}",
    "Impossible de trouver les marges blanches : {error}",
  ],
  croppedPage: ["ritagliata", "cropped", "zugeschnitten", "rognée"],
  cropDraw: ["Ritaglia trascinando", "Crop by dragging", "Durch Ziehen zuschneiden", "Rogner en faisant glisser"],
  cropDrawHint: [
    "Trascina un riquadro sulla pagina: quello che contiene resta. «Ritaglia» lo applica, Esc annulla.",
    "Drag a box over the page: what it holds is kept. “Crop” applies it, Escape cancels.",
    "Ziehen Sie einen Rahmen über die Seite: Was er enthält, bleibt. „Zuschneiden“ wendet ihn an, Esc bricht ab.",
    "Faites glisser un cadre sur la page : ce qu’il contient est conservé. « Rogner » l’applique, Échap annule.",
  ],
  cropMargins: ["Margini…", "Margins…", "Ränder…", "Marges…"],
  // Export as images
  exportImages: ["Esporta come immagini…", "Export as images…", "Als Bilder exportieren…", "Exporter en images…"],
  exportTitle: [
    { one: "Esporta {n} pagina come PNG", other: "Esporta {n} pagine come PNG" },
    { one: "Export {n} page as PNG", other: "Export {n} pages as PNG" },
    { one: "{n} Seite als PNG exportieren", other: "{n} Seiten als PNG exportieren" },
    { one: "Exporter {n} page en PNG", other: "Exporter {n} pages en PNG" },
  ],
  exportResolution: ["Risoluzione", "Resolution", "Auflösung", "Résolution"],
  dpi72: ["72 dpi (schermo)", "72 dpi (screen)", "72 dpi (Bildschirm)", "72 dpi (écran)"],
  dpi150: ["150 dpi", "150 dpi", "150 dpi", "150 dpi"],
  dpi300: ["300 dpi (stampa)", "300 dpi (print)", "300 dpi (Druck)", "300 dpi (impression)"],
  exportHint: [
    { one: "{n} immagine PNG.", other: "{n} immagini PNG in un file ZIP." },
    { one: "{n} PNG image.", other: "{n} PNG images in one ZIP file." },
    { one: "{n} PNG-Bild.", other: "{n} PNG-Bilder in einer ZIP-Datei." },
    { one: "{n} image PNG.", other: "{n} images PNG dans un fichier ZIP." },
  ],
  exportingPage: ["Immagine {k} di {n}", "Image {k} of {n}", "Bild {k} von {n}", "Image {k} sur {n}"],
  exportSaved: [
    { one: "Salvata {n} immagine in {path}", other: "Salvate {n} immagini in {path}" },
    { one: "Saved {n} image to {path}", other: "Saved {n} images to {path}" },
    { one: "{n} Bild gespeichert unter {path}", other: "{n} Bilder gespeichert unter {path}" },
    { one: "{n} image enregistrée dans {path}", other: "{n} images enregistrées dans {path}" },
  ],
  exportArchived: [
    { one: "Messa in archivio {n} immagine come {name}", other: "Messe in archivio {n} immagini come {name}" },
    { one: "Kept {n} image in the archive as {name}", other: "Kept {n} images in the archive as {name}" },
    { one: "{n} Bild archiviert als {name}", other: "{n} Bilder archiviert als {name}" },
    { one: "{n} image archivée sous {name}", other: "{n} images archivées sous {name}" },
  ],
  exportDownloaded: [
    { one: "Scaricata {n} immagine come {name}", other: "Scaricate {n} immagini come {name}" },
    { one: "Downloaded {n} image as {name}", other: "Downloaded {n} images as {name}" },
    { one: "{n} Bild heruntergeladen als {name}", other: "{n} Bilder heruntergeladen als {name}" },
    { one: "{n} image téléchargée sous {name}", other: "{n} images téléchargées sous {name}" },
  ],
  exportReduced: [
    { one: "{n} pagina era troppo grande per questa risoluzione ed è più piccola.", other: "{n} pagine erano troppo grandi per questa risoluzione e sono più piccole." },
    { one: "{n} page was too large for this resolution and was drawn smaller.", other: "{n} pages were too large for this resolution and were drawn smaller." },
    { one: "{n} Seite war für diese Auflösung zu groß und wurde kleiner gezeichnet.", other: "{n} Seiten waren für diese Auflösung zu groß und wurden kleiner gezeichnet." },
    { one: "{n} page était trop grande pour cette résolution et a été dessinée plus petite.", other: "{n} pages étaient trop grandes pour cette résolution et ont été dessinées plus petites." },
  ],
  exportTooLarge: [
    "Le immagini supererebbero 2 GB: scegli meno pagine o una risoluzione più bassa.",
    "The images would take more than 2 GB: choose fewer pages or a lower resolution.",
    "Die Bilder würden mehr als 2 GB belegen: Wählen Sie weniger Seiten oder eine niedrigere Auflösung.",
    "Les images dépasseraient 2 Go : choisissez moins de pages ou une résolution plus basse.",
  ],
  exportTooMany: [
    "Si possono esportare al massimo {max} pagine alla volta.",
    "At most {max} pages can be exported at once.",
    "Es können höchstens {max} Seiten auf einmal exportiert werden.",
    "Au plus {max} pages peuvent être exportées à la fois.",
  ],
  exportFailed: ["Esportazione non riuscita: {error}", "The export failed: {error}", "Der Export ist fehlgeschlagen: {error}", "L’exportation a échoué : {error}"],
  keysView: [
    "V o doppio clic: vedi la pagina in grande · +/−: zoom · Ctrl+PagSu/PagGiù: pagina precedente/successiva",
    "V or double click: view the page large · +/−: zoom · Ctrl+Page Up/Down: page before/after",
    "V oder Doppelklick: Seite groß anzeigen · +/−: Zoom · Strg+Bild↑/Bild↓: vorige/nächste Seite",
    "V ou double-clic : voir la page en grand · +/− : zoom · Ctrl+Pg préc./Pg suiv. : page précédente/suivante",
  ],
  split: ["Dividi…", "Split…", "Aufteilen…", "Scinder…"],
  splitTitle: ["Dividi il documento", "Split the document", "Dokument aufteilen", "Scinder le document"],
  splitEvery: ["Ogni", "Every", "Alle", "Toutes les"],
  splitPages: ["pagine", "pages", "Seiten", "pages"],
  splitSelected: [
    "Prima di ogni pagina selezionata",
    "Before each selected page",
    "Vor jeder ausgewählten Seite",
    "Avant chaque page sélectionnée",
  ],
  splitPreview: [
    { one: "Ne risulta {n} file.", other: "Ne risultano {n} file." },
    { one: "Makes {n} file.", other: "Makes {n} files." },
    { one: "Ergibt {n} Datei.", other: "Ergibt {n} Dateien." },
    { one: "Donne {n} fichier.", other: "Donne {n} fichiers." },
  ],
  splitSave: ["Salva tutti…", "Save all…", "Alle speichern…", "Tout enregistrer…"],
  splitArchive: ["Metti tutti in archivio", "Keep all in archive", "Alle archivieren", "Tout archiver"],
  splitPart: ["Parte {k} di {n}: {name}", "Part {k} of {n}: {name}", "Teil {k} von {n}: {name}", "Partie {k} sur {n} : {name}"],
  splitSaved: [
    { one: "Salvato {n} file.", other: "Salvati {n} file." },
    { one: "Saved {n} file.", other: "Saved {n} files." },
    { one: "{n} Datei gespeichert.", other: "{n} Dateien gespeichert." },
    { one: "{n} fichier enregistré.", other: "{n} fichiers enregistrés." },
  ],
  splitArchived: [
    { one: "Messo in archivio {n} file.", other: "Messi in archivio {n} file." },
    { one: "Kept {n} file in the archive.", other: "Kept {n} files in the archive." },
    { one: "{n} Datei archiviert.", other: "{n} Dateien archiviert." },
    { one: "{n} fichier archivé.", other: "{n} fichiers archivés." },
  ],
  splitDownloaded: [
    { one: "Scaricato {n} file.", other: "Scaricati {n} file." },
    { one: "Downloaded {n} file.", other: "Downloaded {n} files." },
    { one: "{n} Datei heruntergeladen.", other: "{n} Dateien heruntergeladen." },
    { one: "{n} fichier téléchargé.", other: "{n} fichiers téléchargés." },
  ],
  duplicate: ["Duplica", "Duplicate", "Duplizieren", "Dupliquer"],
  insertBlank: ["Inserisci pagina vuota", "Insert blank page", "Leere Seite einfügen", "Insérer une page vierge"],
  blankPage: ["pagina vuota", "blank page", "leere Seite", "page vierge"],
  save: ["Salva…", "Save…", "Speichern…", "Enregistrer…"],
  download: ["Scarica", "Download", "Herunterladen", "Télécharger"],
  keep: ["Metti in archivio", "Keep in archive", "Archivieren", "Archiver"],
  dismiss: ["Chiudi messaggio", "Dismiss", "Meldung schließen", "Fermer le message"],
  cancel: ["Annulla", "Cancel", "Abbrechen", "Annuler"],
  close: ["Chiudi", "Close", "Schließen", "Fermer"],
  continue: ["Continua", "Continue", "Fortfahren", "Continuer"],
  moveUp: ["Sposta su", "Move up", "Nach oben", "Monter"],
  moveDown: ["Sposta giù", "Move down", "Nach unten", "Descendre"],
  movedTo: [
    "Pagina spostata in posizione {n}",
    "Page moved to position {n}",
    "Seite an Position {n} verschoben",
    "Page déplacée en position {n}",
  ],
  // What the live status line says after each edit.
  rotatedPages: [
    { one: "{n} pagina ruotata", other: "{n} pagine ruotate" },
    { one: "{n} page rotated", other: "{n} pages rotated" },
    { one: "{n} Seite gedreht", other: "{n} Seiten gedreht" },
    { one: "{n} page pivotée", other: "{n} pages pivotées" },
  ],
  deletedPages: [
    { one: "{n} pagina eliminata", other: "{n} pagine eliminate" },
    { one: "{n} page deleted", other: "{n} pages deleted" },
    { one: "{n} Seite gelöscht", other: "{n} Seiten gelöscht" },
    { one: "{n} page supprimée", other: "{n} pages supprimées" },
  ],
  duplicatedPages: [
    { one: "{n} pagina duplicata", other: "{n} pagine duplicate" },
    { one: "{n} page duplicated", other: "{n} pages duplicated" },
    { one: "{n} Seite dupliziert", other: "{n} Seiten dupliziert" },
    { one: "{n} page dupliquée", other: "{n} pages dupliquées" },
  ],
  blankInserted: [
    "Pagina bianca inserita in posizione {n}",
    "Blank page inserted at position {n}",
    "Leere Seite an Position {n} eingefügt",
    "Page blanche insérée en position {n}",
  ],
  undone: ["Modifica annullata", "Edit undone", "Änderung rückgängig gemacht", "Modification annulée"],
  redone: ["Modifica ripetuta", "Edit redone", "Änderung wiederholt", "Modification rétablie"],
  noPreview: ["Anteprima non disponibile", "No preview", "Keine Vorschau", "Aperçu indisponible"],

  // Opening
  opening: ["Apertura di {name}…", "Opening {name}…", "{name} wird geöffnet…", "Ouverture de {name}…"],
  opened: ["Aperto {name}", "Opened {name}", "{name} geöffnet", "{name} ouvert"],
  openedMany: ["Aperti {n} documenti", "Opened {n} documents", "{n} Dokumente geöffnet", "{n} documents ouverts"],
  notPdf: [
    "{name} non è né un documento PDF né un’immagine JPEG o PNG.",
    "{name} is neither a PDF document nor a JPEG or PNG image.",
    "{name} ist weder ein PDF-Dokument noch ein JPEG- oder PNG-Bild.",
    "{name} n’est ni un document PDF ni une image JPEG ou PNG.",
  ],
  tooLarge: [
    "{name} non può essere aperto: la memoria non basta. Chiudi altri documenti e riprova.",
    "{name} could not be opened: there is not enough memory. Close other documents and try again.",
    "{name} konnte nicht geöffnet werden: Der Speicher reicht nicht. Schließen Sie andere Dokumente und versuchen Sie es erneut.",
    "{name} n’a pas pu être ouvert : la mémoire ne suffit pas. Fermez d’autres documents et réessayez.",
  ],
  engineStoppedBy: [
    "Il motore PDF si è fermato leggendo {name}: quel file è stato chiuso.",
    "The PDF engine stopped while reading {name}: that file was closed.",
    "Die PDF-Engine wurde beim Lesen von {name} beendet: Diese Datei wurde geschlossen.",
    "Le moteur PDF s’est arrêté en lisant {name} : ce fichier a été fermé.",
  ],
  engineRestarted: [
    "Il motore PDF si è fermato ed è ripartito.",
    "The PDF engine stopped and started again.",
    "Die PDF-Engine wurde beendet und neu gestartet.",
    "Le moteur PDF s’est arrêté et a redémarré.",
  ],
  engineClosedDocs: [
    "Documenti chiusi con esso: {names}.",
    "Documents closed with it: {names}.",
    "Mit ihr geschlossene Dokumente: {names}.",
    "Documents fermés avec lui : {names}.",
  ],
  engineReopened: [
    "Gli altri documenti sono di nuovo aperti, con le loro modifiche.",
    "The other documents are open again, with their changes.",
    "Die anderen Dokumente sind wieder geöffnet, mit ihren Änderungen.",
    "Les autres documents sont de nouveau ouverts, avec leurs modifications.",
  ],
  engineRefused: [
    "{name} non viene aperto: ha già fermato due volte il motore PDF.",
    "{name} is not opened: it stopped the PDF engine twice already.",
    "{name} wird nicht geöffnet: Die Datei hat die PDF-Engine schon zweimal beendet.",
    "{name} n’est pas ouvert : il a déjà arrêté deux fois le moteur PDF.",
  ],
  engineJobUndone: [
    "Il salvataggio in corso non è stato scritto: eseguilo di nuovo.",
    "The save under way was not written: run it again.",
    "Das laufende Speichern wurde nicht geschrieben: Führen Sie es erneut aus.",
    "L’enregistrement en cours n’a pas été écrit : relancez-le.",
  ],
  jobEngineLost: [
    "Il motore PDF si è fermato prima che il documento fosse scritto: non è stato salvato nulla. Riprova.",
    "The PDF engine stopped before the document was written: nothing was saved. Try again.",
    "Die PDF-Engine wurde beendet, bevor das Dokument geschrieben war: Nichts wurde gespeichert. Versuchen Sie es erneut.",
    "Le moteur PDF s’est arrêté avant que le document soit écrit : rien n’a été enregistré. Réessayez.",
  ],
  passwordTitle: ["Documento protetto", "Protected document", "Geschütztes Dokument", "Document protégé"],
  passwordText: [
    "{name} è protetto da una password. Inseriscila per aprirlo.",
    "{name} is protected by a password. Enter it to open the document.",
    "{name} ist durch ein Passwort geschützt. Geben Sie es ein, um das Dokument zu öffnen.",
    "{name} est protégé par un mot de passe. Saisissez-le pour ouvrir le document.",
  ],
  passwordLabel: ["Password", "Password", "Passwort", "Mot de passe"],
  passwordOpen: ["Apri", "Open", "Öffnen", "Ouvrir"],
  passwordWrong: [
    "Password errata. Riprova.",
    "Wrong password. Try again.",
    "Falsches Passwort. Versuchen Sie es erneut.",
    "Mot de passe incorrect. Réessayez.",
  ],
  passwordCancelled: [
    "{name} non è stato aperto: serve la password.",
    "{name} was not opened: it needs its password.",
    "{name} wurde nicht geöffnet: Es wird das Passwort benötigt.",
    "{name} n’a pas été ouvert : son mot de passe est nécessaire.",
  ],
  damaged: [
    "{name} è danneggiato o non è un PDF valido.",
    "{name} is damaged or not a valid PDF.",
    "{name} ist beschädigt oder kein gültiges PDF.",
    "{name} est endommagé ou n’est pas un PDF valide.",
  ],
  openFailed: [
    "Impossibile aprire {name}: {error}",
    "Could not open {name}: {error}",
    "{name} konnte nicht geöffnet werden: {error}",
    "Impossible d’ouvrir {name} : {error}",
  ],
  engineFailed: [
    "Il motore PDF non si è avviato: {error}",
    "The PDF engine could not start: {error}",
    "Die PDF-Engine konnte nicht starten: {error}",
    "Le moteur PDF n’a pas pu démarrer : {error}",
  ],

  // Producing, saving, archiving
  busy: [
    "Attendi la fine del lavoro in corso.",
    "Wait until the current job has finished.",
    "Warten Sie, bis die laufende Aufgabe beendet ist.",
    "Attendez la fin du travail en cours.",
  ],
  cancelling: ["Annullamento…", "Cancelling…", "Wird abgebrochen…", "Annulation…"],
  jobCancelled: ["Lavoro annullato.", "Cancelled.", "Abgebrochen.", "Travail annulé."],
  producing: ["Preparazione del documento…", "Preparing the document…", "Dokument wird erstellt…", "Préparation du document…"],
  produceFailed: [
    "Impossibile creare il documento: {error}",
    "Could not produce the document: {error}",
    "Das Dokument konnte nicht erstellt werden: {error}",
    "Impossible de créer le document : {error}",
  ],
  sending: ["Invio del documento…", "Sending the document…", "Dokument wird übertragen…", "Envoi du document…"],
  choosePlace: ["Scegli dove salvare…", "Choose where to save…", "Speicherort wählen…", "Choisissez où enregistrer…"],
  saved: ["Salvato in {path}", "Saved to {path}", "Gespeichert unter {path}", "Enregistré dans {path}"],
  saveCancelled: [
    "Salvataggio annullato: il documento non è stato scritto.",
    "Save cancelled: the document was not written.",
    "Speichern abgebrochen: Das Dokument wurde nicht geschrieben.",
    "Enregistrement annulé : le document n’a pas été écrit.",
  ],
  saveFailed: [
    "Salvataggio non riuscito: {error}",
    "Could not save: {error}",
    "Speichern fehlgeschlagen: {error}",
    "Échec de l’enregistrement : {error}",
  ],
  downloaded: ["Download avviato: {name}", "Download started: {name}", "Download gestartet: {name}", "Téléchargement lancé : {name}"],
  archiving: ["Archiviazione…", "Keeping in the archive…", "Wird archiviert…", "Archivage…"],
  archived: [
    "Messo in archivio come {name}",
    "Kept in the archive as {name}",
    "Im Archiv abgelegt als {name}",
    "Archivé sous le nom {name}",
  ],
  archiveFailed: [
    "Archiviazione non riuscita: {error}",
    "Could not keep in the archive: {error}",
    "Archivieren fehlgeschlagen: {error}",
    "Échec de l’archivage : {error}",
  ],
  merged: [
    "Uniti {n} documenti in {name}",
    "Merged {n} documents into {name}",
    "{n} Dokumente zu {name} zusammengeführt",
    "{n} documents fusionnés dans {name}",
  ],
  mergedName: ["unione.pdf", "merged.pdf", "zusammengeführt.pdf", "fusion.pdf"],

  // Images opened as pages
  imageTruncated: [
    "{name} è un’immagine incompleta (il file è troncato).",
    "{name} is an incomplete image (the file is cut short).",
    "{name} ist ein unvollständiges Bild (die Datei ist abgeschnitten).",
    "{name} est une image incomplète (le fichier est tronqué).",
  ],
  imageTooLarge: [
    "{name} è un’immagine troppo grande per diventare una pagina.",
    "{name} is too large an image to become a page.",
    "{name} ist ein zu großes Bild, um eine Seite zu werden.",
    "{name} est une image trop grande pour devenir une page.",
  ],
  imageUnsupported: [
    "{name} è un tipo di JPEG che i lettori PDF non mostrano (12 bit, senza perdita o a codifica aritmetica).",
    "{name} is a kind of JPEG that PDF readers do not show (12-bit, lossless or arithmetic-coded).",
    "{name} ist eine JPEG-Art, die PDF-Reader nicht anzeigen (12 Bit, verlustfrei oder arithmetisch kodiert).",
    "{name} est un type de JPEG que les lecteurs PDF n’affichent pas (12 bits, sans perte ou à codage arithmétique).",
  ],
  imageDamaged: [
    "{name} è un’immagine danneggiata e non può essere letta.",
    "{name} is a damaged image and cannot be read.",
    "{name} ist ein beschädigtes Bild und kann nicht gelesen werden.",
    "{name} est une image endommagée et ne peut pas être lue.",
  ],

  // Two-sided scans
  interleave: ["Fronte e retro…", "Interleave…", "Verschachteln…", "Entrelacer…"],
  interleaveTitle: [
    "Unisci fronte e retro",
    "Interleave two-sided scans",
    "Vorder- und Rückseiten verschachteln",
    "Entrelacer recto et verso",
  ],
  interleaveHint: [
    "Un documento contiene i fronti, l’altro i retro. Il risultato è un nuovo documento.",
    "One document holds the fronts, the other the backs. The result is a new document.",
    "Ein Dokument enthält die Vorderseiten, das andere die Rückseiten. Das Ergebnis ist ein neues Dokument.",
    "Un document contient les recto, l’autre les verso. Le résultat est un nouveau document.",
  ],
  interleaveFronts: ["Fronti", "Fronts", "Vorderseiten", "Recto"],
  interleaveBacks: ["Retro", "Backs", "Rückseiten", "Verso"],
  interleaveReversed: [
    "I retro sono in ordine inverso (ultima pagina per prima)",
    "The backs are in reverse order (last page first)",
    "Die Rückseiten sind in umgekehrter Reihenfolge (letzte Seite zuerst)",
    "Les verso sont dans l’ordre inverse (dernière page en premier)",
  ],
  interleaveSame: [
    "Scegli due documenti diversi.",
    "Choose two different documents.",
    "Wählen Sie zwei verschiedene Dokumente.",
    "Choisissez deux documents différents.",
  ],
  interleaveDo: ["Unisci", "Interleave", "Verschachteln", "Entrelacer"],
  interleavedName: ["{name}-fronte-retro.pdf", "{name}-two-sided.pdf", "{name}-beidseitig.pdf", "{name}-recto-verso.pdf"],
  interleaved: [
    "Nuovo documento {name} con fronti e retro alternati",
    "New document {name} with the fronts and backs interleaved",
    "Neues Dokument {name} mit verschachtelten Vorder- und Rückseiten",
    "Nouveau document {name} avec recto et verso entrelacés",
  ],
  reverse: ["Inverti ordine", "Reverse order", "Reihenfolge umkehren", "Inverser l’ordre"],
  reversedPages: [
    { one: "{n} pagina in ordine inverso", other: "{n} pagine in ordine inverso" },
    { one: "{n} page in reverse order", other: "{n} pages in reverse order" },
    { one: "{n} Seite in umgekehrter Reihenfolge", other: "{n} Seiten in umgekehrter Reihenfolge" },
    { one: "{n} page dans l’ordre inverse", other: "{n} pages dans l’ordre inverse" },
  ],

  // Document properties
  properties: ["Proprietà…", "Properties…", "Eigenschaften…", "Propriétés…"],
  propertiesTitle: ["Proprietà del documento", "Document properties", "Dokumenteigenschaften", "Propriétés du document"],
  propTitle: ["Titolo", "Title", "Titel", "Titre"],
  propAuthor: ["Autore", "Author", "Autor", "Auteur"],
  propSubject: ["Oggetto", "Subject", "Thema", "Sujet"],
  propKeywords: ["Parole chiave", "Keywords", "Stichwörter", "Mots-clés"],
  propertiesHint: [
    "Vengono scritte nel documento quando lo salvi.",
    "They are written into the document when it is saved.",
    "Sie werden beim Speichern in das Dokument geschrieben.",
    "Elles sont écrites dans le document à l’enregistrement.",
  ],
  propertiesApply: ["Applica", "Apply", "Übernehmen", "Appliquer"],
  propertiesSet: [
    "Proprietà del documento cambiate",
    "Document properties changed",
    "Dokumenteigenschaften geändert",
    "Propriétés du document modifiées",
  ],
  propertiesUnchanged: [
    "Proprietà del documento invariate",
    "Document properties unchanged",
    "Dokumenteigenschaften unverändert",
    "Propriétés du document inchangées",
  ],
  propertiesFailed: [
    "Impossibile leggere le proprietà di {name}.",
    "The properties of {name} could not be read.",
    "Die Eigenschaften von {name} konnten nicht gelesen werden.",
    "Impossible de lire les propriétés de {name}.",
  ],

  // Split by bookmarks
  splitBookmarks: [
    "A ogni segnalibro principale",
    "At each top-level bookmark",
    "An jedem Lesezeichen der obersten Ebene",
    "À chaque signet principal",
  ],
  splitBookmarksNone: [
    "Il documento non ha segnalibri principali che portano alle sue pagine.",
    "The document has no top-level bookmarks that lead to its pages.",
    "Das Dokument hat keine Lesezeichen der obersten Ebene, die zu seinen Seiten führen.",
    "Le document n’a aucun signet principal menant à ses pages.",
  ],
  extracted: [
    "Nuovo documento {name} con le pagine selezionate",
    "New document {name} with the selected pages",
    "Neues Dokument {name} mit den ausgewählten Seiten",
    "Nouveau document {name} avec les pages sélectionnées",
  ],
  nothingSelected: [
    "Seleziona prima almeno una pagina.",
    "Select at least one page first.",
    "Wählen Sie zuerst mindestens eine Seite aus.",
    "Sélectionnez d’abord au moins une page.",
  ],

  // Merge dialog
  mergeTitle: ["Unisci documenti", "Merge documents", "Dokumente zusammenführen", "Fusionner des documents"],
  mergeHint: [
    "Scegli i documenti e il loro ordine. Il risultato è un nuovo documento.",
    "Choose the documents and their order. The result is a new document.",
    "Wählen Sie die Dokumente und ihre Reihenfolge. Das Ergebnis ist ein neues Dokument.",
    "Choisissez les documents et leur ordre. Le résultat est un nouveau document.",
  ],
  mergeDo: ["Unisci", "Merge", "Zusammenführen", "Fusionner"],
  needTwo: [
    "Apri almeno due documenti per unirli.",
    "Open at least two documents to merge them.",
    "Öffnen Sie mindestens zwei Dokumente, um sie zusammenzuführen.",
    "Ouvrez au moins deux documents pour les fusionner.",
  ],

  // Archive panel
  archiveEmpty: ["L’archivio è vuoto.", "The archive is empty.", "Das Archiv ist leer.", "Les archives sont vides."],
  archiveOpen: ["Apri", "Open", "Öffnen", "Ouvrir"],
  archiveDelete: ["Elimina", "Delete", "Löschen", "Supprimer"],
  archiveOpenNamed: ["Apri {name}", "Open {name}", "{name} öffnen", "Ouvrir {name}"],
  archiveDeleteNamed: ["Elimina {name}", "Delete {name}", "{name} löschen", "Supprimer {name}"],
  archiveReveal: ["Mostra la cartella", "Show folder", "Ordner anzeigen", "Afficher le dossier"],
  archiveRefresh: ["Aggiorna", "Refresh", "Aktualisieren", "Actualiser"],
  archiveLoading: ["Lettura dell’archivio…", "Reading the archive…", "Archiv wird gelesen…", "Lecture des archives…"],
  archiveReading: ["Lettura di {name}…", "Reading {name}…", "{name} wird gelesen…", "Lecture de {name}…"],
  archiveReadFailed: [
    "Impossibile leggere {name} dall’archivio.",
    "Could not read {name} from the archive.",
    "{name} konnte nicht aus dem Archiv gelesen werden.",
    "Impossible de lire {name} depuis les archives.",
  ],
  archiveDeleted: [
    "{name} eliminato dall’archivio.",
    "{name} removed from the archive.",
    "{name} wurde aus dem Archiv entfernt.",
    "{name} a été retiré des archives.",
  ],
  archiveDeleteFailed: [
    "Impossibile eliminare {name}: {error}",
    "Could not delete {name}: {error}",
    "{name} konnte nicht gelöscht werden: {error}",
    "Impossible de supprimer {name} : {error}",
  ],
  confirmDelete: [
    "Eliminare {name} dall’archivio?",
    "Delete {name} from the archive?",
    "{name} aus dem Archiv löschen?",
    "Supprimer {name} des archives ?",
  ],
  colName: ["Nome", "Name", "Name", "Nom"],
  colSize: ["Dimensione", "Size", "Größe", "Taille"],
  colDate: ["Modificato", "Modified", "Geändert", "Modifié"],

  // Settings
  language: ["Lingua", "Language", "Sprache", "Langue"],
  languageNote: [
    "Cambiando lingua quibra si ricarica.",
    "Changing the language reloads quibra.",
    "Beim Wechsel der Sprache wird quibra neu geladen.",
    "Changer de langue recharge quibra.",
  ],
  theme: ["Aspetto", "Appearance", "Erscheinungsbild", "Apparence"],
  themeSystem: ["Come il sistema", "Same as system", "Wie das System", "Comme le système"],
  themeLight: ["Chiaro", "Light", "Hell", "Clair"],
  themeDark: ["Scuro", "Dark", "Dunkel", "Sombre"],
  about: ["Informazioni", "About", "Info", "À propos"],
  legal: ["Condizioni d’uso", "Legal terms", "Nutzungsbedingungen", "Conditions d’utilisation"],
  updates: ["Aggiornamenti", "Updates", "Updates", "Mises à jour"],
  writeUs: ["Scrivici", "Write to us", "Schreiben Sie uns", "Écrivez-nous"],
  keyboard: ["Tastiera", "Keyboard", "Tastatur", "Clavier"],
  keysMove: ["Frecce: passa da una pagina all’altra", "Arrow keys: move between pages", "Pfeiltasten: zwischen Seiten wechseln", "Flèches : passer d’une page à l’autre"],
  keysSelect: [
    "Spazio: seleziona · Ctrl+A: tutte · Esc: nessuna",
    "Space: select · Ctrl+A: all · Esc: none",
    "Leertaste: auswählen · Strg+A: alle · Esc: keine",
    "Espace : sélectionner · Ctrl+A : tout · Échap : rien",
  ],
  keysRotate: [
    "R / Maiusc+R: ruota a destra / a sinistra",
    "R / Shift+R: rotate right / left",
    "R / Umschalt+R: nach rechts / links drehen",
    "R / Maj+R : pivoter à droite / à gauche",
  ],
  keysReorder: [
    "Ctrl+frecce: sposta la pagina · Canc: elimina · Ctrl+Z / Ctrl+Maiusc+Z: annulla / ripeti",
    "Ctrl+arrow keys: move the page · Delete: remove · Ctrl+Z / Ctrl+Shift+Z: undo / redo",
    "Strg+Pfeiltasten: Seite verschieben · Entf: entfernen · Strg+Z / Strg+Umschalt+Z: rückgängig / wiederholen",
    "Ctrl+flèches : déplacer la page · Suppr : supprimer · Ctrl+Z / Ctrl+Maj+Z : annuler / rétablir",
  ],
  confirmReloadTitle: ["Cambiare lingua?", "Change the language?", "Sprache wechseln?", "Changer de langue ?"],
  confirmReloadText: [
    "quibra si ricarica e i documenti aperti si chiudono. Salva o archivia prima quello che ti serve.",
    "quibra reloads and the open documents are closed. Save or archive what you need first.",
    "quibra wird neu geladen und die geöffneten Dokumente werden geschlossen. Speichern oder archivieren Sie vorher, was Sie brauchen.",
    "quibra se recharge et les documents ouverts sont fermés. Enregistrez ou archivez d’abord ce dont vous avez besoin.",
  ],
  prefsFailed: [
    "Impossibile salvare le impostazioni: {error}",
    "Could not store the settings: {error}",
    "Die Einstellungen konnten nicht gespeichert werden: {error}",
    "Impossible d’enregistrer les réglages : {error}",
  ],
  unknownError: ["errore sconosciuto", "unknown error", "unbekannter Fehler", "erreur inconnue"],
};

export const TEXTS = T;

// The page's language: the stored choice when it is one of the four, else
// the first browser language whose two-letter prefix is supported, else "en".
export function pickLang(stored, preferred = []) {
  if (typeof stored === "string" && LANGS.includes(stored)) return stored;
  for (const tag of preferred) {
    if (typeof tag !== "string") continue;
    const two = tag.slice(0, 2).toLowerCase();
    if (LANGS.includes(two)) return two;
  }
  return "en";
}

export function makeT(lang) {
  const at = LANGS.includes(lang) ? LANGS.indexOf(lang) : LANGS.indexOf("en");
  const plural = new Intl.PluralRules(LANGS[at]);
  return function t(key, vars = {}) {
    const row = T[key];
    if (!row) return key;
    let text = row[at];
    if (typeof text === "object") text = text[plural.select(vars.n ?? 0)] ?? text.other;
    return text.replace(/\{(\w+)\}/g, (m, name) => (name in vars ? String(vars[name]) : m));
  };
}
