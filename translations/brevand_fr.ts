<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>BatchListModel</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Avant</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Après</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Variation</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualité</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>written as %1</source>
        <translation>écrite sous %1</translation>
    </message>
    <message>
        <source>Written to %1</source>
        <translation>Écrite dans %1</translation>
    </message>
    <message>
        <source> (&quot;Replace outputs that exist&quot; replaces it)</source>
        <translation> (« Remplacer les sorties existantes » la remplace)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>en attente</translation>
    </message>
    <message>
        <source>converting</source>
        <translation>en conversion</translation>
    </message>
    <message>
        <source>converted</source>
        <translation>convertie</translation>
    </message>
    <message>
        <source>converted: %1</source>
        <translation>convertie : %1</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>image de la source conservée</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>ignorée : %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>échec : %1</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>arrêté</translation>
    </message>
    <message>
        <source>not enlarged: %1 × %2 is smaller than asked</source>
        <translation>non agrandie : %1 × %2 est plus petit que demandé</translation>
    </message>
</context>
<context>
    <name>CoreText</name>
    <message>
        <source>the source holds several pictures</source>
        <translation>la source contient plusieurs images</translation>
    </message>
    <message>
        <source>only the first was converted</source>
        <translation>seule la première a été convertie</translation>
    </message>
    <message>
        <source>the output exists</source>
        <translation>la sortie existe déjà</translation>
    </message>
    <message>
        <source>the output is a source</source>
        <translation>la sortie est une source</translation>
    </message>
    <message>
        <source>another source makes the same output</source>
        <translation>une autre source donne la même sortie</translation>
    </message>
    <message>
        <source>another file took the output&apos;s name</source>
        <translation>un autre fichier a pris le nom de la sortie</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>image de la source conservée</translation>
    </message>
    <message>
        <source>the result was larger</source>
        <translation>le résultat était plus grand</translation>
    </message>
    <message>
        <source>the result is larger, and the source&apos;s own picture could not be kept</source>
        <translation>le résultat est plus grand, et l&apos;image de la source n&apos;a pas pu être conservée</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>interrompu</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>arrêté</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>le fichier est vide</translation>
    </message>
    <message>
        <source>the file is not an image the converter reads</source>
        <translation>le fichier n&apos;est pas une image que le convertisseur sait lire</translation>
    </message>
    <message>
        <source>the image is damaged</source>
        <translation>l&apos;image est endommagée</translation>
    </message>
    <message>
        <source>the image is larger than the converter allows</source>
        <translation>l&apos;image est plus grande que ce que le convertisseur accepte</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message>
        <source>the runtime folder is full</source>
        <translation>le dossier d&apos;exécution est plein</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission refusée</translation>
    </message>
    <message>
        <source>the converter&apos;s policy does not take this kind of file</source>
        <translation>la politique du convertisseur n&apos;accepte pas ce type de fichier</translation>
    </message>
    <message>
        <source>the converter could not read the image</source>
        <translation>le convertisseur n&apos;a pas pu lire l&apos;image</translation>
    </message>
    <message>
        <source>the converter could not convert it</source>
        <translation>le convertisseur n&apos;a pas pu la convertir</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>le convertisseur n&apos;a pas pu être lancé</translation>
    </message>
    <message>
        <source>the converter crashed</source>
        <translation>le convertisseur a planté</translation>
    </message>
    <message>
        <source>the converter is missing (install the imagemagick package)</source>
        <translation>le convertisseur est absent (installez le paquet imagemagick)</translation>
    </message>
    <message>
        <source>the converter&apos;s pixels could not be read</source>
        <translation>les pixels du convertisseur n&apos;ont pas pu être lus</translation>
    </message>
    <message>
        <source>not enough memory for the picture</source>
        <translation>pas assez de mémoire pour l&apos;image</translation>
    </message>
    <message>
        <source>the source no longer exists</source>
        <translation>la source n&apos;existe plus</translation>
    </message>
    <message>
        <source>the source cannot be read</source>
        <translation>la source ne peut pas être lue</translation>
    </message>
    <message>
        <source>the source is damaged</source>
        <translation>la source est endommagée</translation>
    </message>
    <message>
        <source>the source&apos;s details larger than 1 MB were left out</source>
        <translation>les métadonnées de la source de plus de 1 Mo ont été omises</translation>
    </message>
    <message>
        <source>the source&apos;s details are damaged and were left out</source>
        <translation>les métadonnées de la source sont endommagées et ont été omises</translation>
    </message>
    <message>
        <source>the source&apos;s file date could not be kept</source>
        <translation>la date du fichier source n&apos;a pas pu être conservée</translation>
    </message>
    <message>
        <source>the look could not be measured</source>
        <translation>l&apos;aspect n&apos;a pas pu être mesuré</translation>
    </message>
    <message>
        <source>the output could not be written</source>
        <translation>la sortie n&apos;a pas pu être écrite</translation>
    </message>
    <message>
        <source>the output folder cannot be written</source>
        <translation>le dossier de sortie n&apos;est pas accessible en écriture</translation>
    </message>
    <message>
        <source>the output folder cannot be made</source>
        <translation>le dossier de sortie ne peut pas être créé</translation>
    </message>
    <message>
        <source>the runtime folder cannot be written</source>
        <translation>le dossier d&apos;exécution n&apos;est pas accessible en écriture</translation>
    </message>
    <message>
        <source>the folder cannot be read</source>
        <translation>le dossier ne peut pas être lu</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>l&apos;encodeur a échoué</translation>
    </message>
    <message>
        <source>no format allowed could write the picture</source>
        <translation>aucun format autorisé n&apos;a pu écrire l&apos;image</translation>
    </message>
    <message>
        <source>the smallest format that looks right is chosen by look only</source>
        <translation>le format le plus petit qui rend bien se choisit uniquement par l&apos;aspect</translation>
    </message>
    <message>
        <source>the smallest format that looks right needs the look&apos;s level</source>
        <translation>le format le plus petit qui rend bien demande un niveau d&apos;aspect</translation>
    </message>
    <message>
        <source>the picture is too large for WebP (16383 pixels a side at most)</source>
        <translation>l&apos;image est trop grande pour WebP (16383 pixels par côté au plus)</translation>
    </message>
    <message>
        <source>the picture is too large for WebP&apos;s lossy format</source>
        <translation>l&apos;image est trop grande pour le WebP avec pertes</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>fichier introuvable</translation>
    </message>
    <message>
        <source>it is animated</source>
        <translation>elle est animée</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>elle est tronquée</translation>
    </message>
    <message>
        <source>it is damaged</source>
        <translation>elle est endommagée</translation>
    </message>
    <message>
        <source>written as </source>
        <translation>écrite sous </translation>
    </message>
    <message>
        <source>Failed to get data for </source>
        <translation>Impossible de lire les données de </translation>
    </message>
    <message>
        <source>Failed to set data for </source>
        <translation>Impossible d&apos;enregistrer les données de </translation>
    </message>
    <message>
        <source>Invalid data type for </source>
        <translation>Type de données non valide pour </translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>The folder cannot be opened: </source>
        <translation>Le dossier ne peut pas être ouvert : </translation>
    </message>
    <message>
        <source>The page cannot be opened: </source>
        <translation>La page ne peut pas être ouverte : </translation>
    </message>
    <message>
        <source>no program to open it is installed (xdg-open, of the xdg-utils package).</source>
        <translation>aucun programme pour l&apos;ouvrir n&apos;est installé (xdg-open, du paquet xdg-utils).</translation>
    </message>
</context>
<context>
    <name>LocalTexts</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>, larger than the source</source>
        <translation>, plus grand que la source</translation>
    </message>
    <message>
        <source>, over the %1 limit</source>
        <translation>, au-delà de la limite de %1</translation>
    </message>
    <message>
        <source>%1 → %2 (%3)</source>
        <translation>%1 → %2 (%3)</translation>
    </message>
    <message>
        <source>lossless</source>
        <translation>sans perte</translation>
    </message>
    <message>
        <source>%1 colours</source>
        <translation>%1 couleurs</translation>
    </message>
    <message>
        <source>quality %1</source>
        <translation>qualité %1</translation>
    </message>
    <message>
        <source>, chosen by the size limit</source>
        <translation>, choisie par la limite de taille</translation>
    </message>
    <message>
        <source>, chosen by look</source>
        <translation>, choisie selon l&apos;aspect</translation>
    </message>
    <message>
        <source>Reading the image</source>
        <translation>Lecture de l&apos;image</translation>
    </message>
    <message>
        <source>Choosing the quality by look: trial %1</source>
        <translation>Choix de la qualité selon l&apos;aspect : essai %1</translation>
    </message>
    <message>
        <source>Writing the file</source>
        <translation>Écriture du fichier</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Brevand logo</source>
        <translation>Logo de Brevand</translation>
    </message>
    <message>
        <source>Brevand</source>
        <translation>Brevand</translation>
    </message>
    <message>
        <source>Reduce the file size of any JPEG image.</source>
        <translation>Réduit la taille de toute image JPEG.</translation>
    </message>
    <message>
        <source>Follow us on Facebook</source>
        <translation>Suivez-nous sur Facebook</translation>
    </message>
    <message>
        <source>Opens the maker&apos;s Facebook page</source>
        <translation>Ouvre la page Facebook de l&apos;éditeur</translation>
    </message>
    <message>
        <source>Select the source image file (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</source>
        <translation>Choisissez l&apos;image source (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF) :</translation>
    </message>
    <message>
        <source>Browse for the source image file</source>
        <translation>Parcourir pour choisir l&apos;image source</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Select the output image file (JPEG):</source>
        <translation>Choisissez le fichier de sortie (JPEG) :</translation>
    </message>
    <message>
        <source>Browse for the output image file</source>
        <translation>Parcourir pour choisir le fichier de sortie</translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation>Optimiser</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filtres</translation>
    </message>
    <message>
        <source>Compare the result with the source</source>
        <translation>Comparer le résultat à la source</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Comparer...</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu principal</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Paramètres</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Optimize &amp;many images...</source>
        <translation>Optimiser &amp;plusieurs images...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>&amp;Configurer</translation>
    </message>
    <message>
        <source>Check for &amp;Updates</source>
        <translation>Rechercher des &amp;mises à jour</translation>
    </message>
    <message>
        <source>Home&amp;page</source>
        <translation>Site &amp;web</translation>
    </message>
    <message>
        <source>the source&apos;s own picture</source>
        <translation>l&apos;image de la source elle-même</translation>
    </message>
    <message>
        <source>, distance %1</source>
        <translation>, distance %1</translation>
    </message>
    <message>
        <source>Select image file...</source>
        <translation>Choisir un fichier image...</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>Fichier image</translation>
    </message>
    <message>
        <source>Save file as...</source>
        <translation>Enregistrer le fichier sous...</translation>
    </message>
    <message>
        <source>%1 Image File</source>
        <translation>Fichier image %1</translation>
    </message>
    <message>
        <source>Optimized_Image</source>
        <translation>Image_optimisée</translation>
    </message>
    <message>
        <source>The optimized image may take one of these names, where a file exists:</source>
        <translation>L&apos;image optimisée peut prendre l&apos;un de ces noms, déjà pris par un fichier :</translation>
    </message>
    <message>
        <source>Replace it if so?</source>
        <translation>Le remplacer le cas échéant ?</translation>
    </message>
    <message>
        <source>The source image file does not exist.</source>
        <translation>Le fichier image source n&apos;existe pas.</translation>
    </message>
    <message>
        <source>You need to select the output image file.</source>
        <translation>Vous devez choisir le fichier de sortie.</translation>
    </message>
    <message>
        <source>The output file is the source image file itself.
Replace the source image with the optimized one?</source>
        <translation>Le fichier de sortie est le fichier image source lui-même.
Remplacer l&apos;image source par l&apos;image optimisée ?</translation>
    </message>
    <message>
        <source>, the first of several pictures</source>
        <translation>, la première de plusieurs images</translation>
    </message>
    <message>
        <source>, written to %1</source>
        <translation>, écrite dans %1</translation>
    </message>
    <message>
        <source>Image file optimized successfully.</source>
        <translation>Le fichier image a bien été optimisé.</translation>
    </message>
    <message>
        <source>Failed to optimize the selected image file.</source>
        <translation>Le fichier image choisi n&apos;a pas pu être optimisé.</translation>
    </message>
    <message>
        <source>The image converter (ImageMagick&apos;s convert) is missing: install the imagemagick package.</source>
        <translation>Le convertisseur d&apos;images (convert d&apos;ImageMagick) est absent : installez le paquet imagemagick.</translation>
    </message>
    <message>
        <source>, not enlarged: smaller than asked</source>
        <translation>, non agrandie : plus petite que demandé</translation>
    </message>
</context>
<context>
    <name>TFrmBatch</name>
    <message>
        <source>; %1 %2 left out</source>
        <translation>; %1 %2 laissés de côté</translation>
    </message>
    <message>
        <source>Many images</source>
        <translation>Plusieurs images</translation>
    </message>
    <message>
        <source>Add &amp;files...</source>
        <translation>Ajouter des &amp;fichiers...</translation>
    </message>
    <message>
        <source>Add f&amp;older...</source>
        <translation>Ajouter un d&amp;ossier...</translation>
    </message>
    <message>
        <source>Include &amp;sub-folders</source>
        <translation>Inclure les &amp;sous-dossiers</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>Reti&amp;rer</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>&amp;Vider la liste</translation>
    </message>
    <message>
        <source>F&amp;ilters...</source>
        <translation>F&amp;iltres...</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>O&amp;utput folder:</source>
        <translation>Dossier de sorti&amp;e :</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Dossier de sortie</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Parco&amp;urir...</translation>
    </message>
    <message>
        <source>Browse for the output folder</source>
        <translation>Parcourir pour choisir le dossier de sortie</translation>
    </message>
    <message>
        <source>&amp;Replace outputs that exist</source>
        <translation>Re&amp;mplacer les sorties existantes</translation>
    </message>
    <message>
        <source>O&amp;ptimize</source>
        <translation>O&amp;ptimiser</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>Arrê&amp;ter</translation>
    </message>
    <message>
        <source>Images done</source>
        <translation>Images traitées</translation>
    </message>
    <message>
        <source>Open output fol&amp;der</source>
        <translation>Ouvrir le &amp;dossier de sortie</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source> (smaller)</source>
        <translation> (réduites)</translation>
    </message>
    <message>
        <source>Listing the images...</source>
        <translation>Liste des images en cours...</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Ajouter un dossier</translation>
    </message>
    <message>
        <source>The output folder cannot be made: </source>
        <translation>Le dossier de sortie ne peut pas être créé : </translation>
    </message>
    <message>
        <source>, quality %1</source>
        <translation>, qualité %1</translation>
    </message>
    <message>
        <source>converted %1, skipped %2, failed %3</source>
        <translation>%1 converties, %2 ignorées, %3 en échec</translation>
    </message>
    <message>
        <source>, stopped %1</source>
        <translation>, %1 arrêtées</translation>
    </message>
    <message>
        <source>file that is not an image</source>
        <translation>fichier qui n&apos;est pas une image</translation>
    </message>
    <message>
        <source>files that are not images</source>
        <translation>fichiers qui ne sont pas des images</translation>
    </message>
    <message>
        <source>pipe, socket, device or broken link</source>
        <translation>tube, socket, périphérique ou lien cassé</translation>
    </message>
    <message>
        <source>pipes, sockets, devices or broken links</source>
        <translation>tubes, sockets, périphériques ou liens cassés</translation>
    </message>
    <message>
        <source>Beside each sourc&amp;e</source>
        <translation>À côté de &amp;chaque source</translation>
    </message>
    <message>
        <source>Each output goes into its source&apos;s own folder</source>
        <translation>Chaque sortie va dans le dossier de sa source</translation>
    </message>
    <message>
        <source>&amp;Names:</source>
        <translation>&amp;Noms :</translation>
    </message>
    <message>
        <source>The source&apos;s name</source>
        <translation>Nom de la source</translation>
    </message>
    <message>
        <source>With a prefix</source>
        <translation>Avec un préfixe</translation>
    </message>
    <message>
        <source>With a suffix</source>
        <translation>Avec un suffixe</translation>
    </message>
    <message>
        <source>By a pattern</source>
        <translation>Selon un modèle</translation>
    </message>
    <message>
        <source>Name&apos;s prefix, suffix or pattern</source>
        <translation>Préfixe, suffixe ou modèle du nom</translation>
    </message>
    <message>
        <source>A pattern&apos;s fields: {name} the source&apos;s name, {date} the date taken (else the file&apos;s date), {n} a counter</source>
        <translation>Champs d&apos;un modèle : {name} le nom de la source, {date} la date de prise de vue (sinon celle du fichier), {n} un compteur</translation>
    </message>
</context>
<context>
    <name>TFrmCompare</name>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Comparer</translation>
    </message>
    <message>
        <source>Source and result</source>
        <translation>Source et résultat</translation>
    </message>
    <message>
        <source>The source left of the divider, the result right of it</source>
        <translation>La source à gauche du séparateur, le résultat à droite</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>Séparateur</translation>
    </message>
    <message>
        <source>Percent of the picture&apos;s width that shows the source</source>
        <translation>Pourcentage de la largeur de l&apos;image qui montre la source</translation>
    </message>
    <message>
        <source>&amp;Divider:</source>
        <translation>&amp;Séparateur :</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajuster</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>200 %</source>
        <translation>200 %</translation>
    </message>
    <message>
        <source>400 %</source>
        <translation>400 %</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom :</translation>
    </message>
    <message>
        <source>Show di&amp;fferences</source>
        <translation>Montrer les di&amp;fférences</translation>
    </message>
    <message>
        <source>Scale: the result greyed where no difference is seen, in its colours where it is clearly seen</source>
        <translation>Échelle : le résultat en gris là où aucune différence ne se voit, en couleurs là où elle se voit nettement</translation>
    </message>
    <message>
        <source>unseen</source>
        <translation>invisible</translation>
    </message>
    <message>
        <source>clearly seen</source>
        <translation>nettement visible</translation>
    </message>
    <message>
        <source>Measuring the differences...</source>
        <translation>Mesure des différences...</translation>
    </message>
    <message>
        <source>Opening...</source>
        <translation>Ouverture...</translation>
    </message>
    <message>
        <source>The result could not be read: the file is gone or was changed since the run.</source>
        <translation>Le résultat n&apos;a pas pu être lu : le fichier a disparu ou a changé depuis l&apos;exécution.</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Refining the differences...</source>
        <translation>Affinage des différences...</translation>
    </message>
    <message>
        <source>The differences could not be measured</source>
        <translation>Les différences n&apos;ont pas pu être mesurées</translation>
    </message>
</context>
<context>
    <name>TFrmFilters</name>
    <message>
        <source>Filters</source>
        <translation>Filtres</translation>
    </message>
    <message>
        <source>Change the image quality:</source>
        <translation>Changer la qualité de l&apos;image :</translation>
    </message>
    <message>
        <source>Image quality in %</source>
        <translation>Qualité de l&apos;image en %</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Limit the image file size:</source>
        <translation>Limiter la taille du fichier :</translation>
    </message>
    <message>
        <source>File size limit in KB</source>
        <translation>Taille maximale du fichier en Ko</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>Ko</translation>
    </message>
    <message>
        <source>Use a custom conversion filter:</source>
        <translation>Utiliser un filtre de conversion :</translation>
    </message>
    <message>
        <source>Resize the image width:</source>
        <translation>Redimensionner :</translation>
    </message>
    <message>
        <source>Image width in pixels</source>
        <translation>Largeur de l&apos;image en pixels</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>Keep the date taken, camera and copyright</source>
        <translation>Garder date de prise de vue, appareil, copyright</translation>
    </message>
    <message>
        <source>Choose the quality by how it looks:</source>
        <translation>Choisir la qualité selon l&apos;aspect :</translation>
    </message>
    <message>
        <source>Output format:</source>
        <translation>Format de sortie :</translation>
    </message>
    <message>
        <source>Formats it may choose:</source>
        <translation>Formats possibles :</translation>
    </message>
    <message>
        <source>JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>WebP</source>
        <translation>WebP</translation>
    </message>
    <message>
        <source>AVIF</source>
        <translation>AVIF</translation>
    </message>
    <message>
        <source>Indistinguishable</source>
        <translation>Indiscernable</translation>
    </message>
    <message>
        <source>Very close</source>
        <translation>Très proche</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Proche</translation>
    </message>
    <message>
        <source>Same as the source</source>
        <translation>Comme la source</translation>
    </message>
    <message>
        <source>Smallest that looks right</source>
        <translation>Le plus petit qui rend bien</translation>
    </message>
    <message>
        <source>Image height in pixels</source>
        <translation>Hauteur de l&apos;image en pixels</translation>
    </message>
    <message>
        <source>Edge length in pixels</source>
        <translation>Longueur du côté en pixels</translation>
    </message>
    <message>
        <source>Size in % of the picture</source>
        <translation>Taille en % de l&apos;image</translation>
    </message>
    <message>
        <source>Never enlarge</source>
        <translation>Sans agrandir</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Largeur</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Hauteur</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Grand côté</translation>
    </message>
    <message>
        <source>Short edge</source>
        <translation>Petit côté</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Pourcentage</translation>
    </message>
    <message>
        <source>Fit within a box</source>
        <translation>Tenir dans un cadre</translation>
    </message>
</context>
<context>
    <name>TFrmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Notify me when a new version is available</source>
        <translation>Me prévenir quand une nouvelle version est disponible</translation>
    </message>
    <message>
        <source>Minimize the application when started manually</source>
        <translation>Réduire l&apos;application quand elle est lancée à la main</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TFrmUpdate</name>
    <message>
        <source>Brevand</source>
        <translation>Brevand</translation>
    </message>
    <message>
        <source>The new version v1.0.0.0 is available for download.</source>
        <translation>La nouvelle version v1.0.0.0 est disponible au téléchargement.</translation>
    </message>
    <message>
        <source>Would you like to visit the website to download it (recommended) ?</source>
        <translation>Voulez-vous visiter le site web pour la télécharger (recommandé) ?</translation>
    </message>
    <message>
        <source>Make sure to close the application before install the new version.</source>
        <translation>Fermez l&apos;application avant d&apos;installer la nouvelle version.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>The new version %S is available for download.</source>
        <translation>La nouvelle version %S est disponible au téléchargement.</translation>
    </message>
    <message>
        <source>You already have the latest version.</source>
        <translation>Vous avez déjà la dernière version.</translation>
    </message>
    <message>
        <source>Unable to connect to the remote website...</source>
        <translation>Connexion au site distant impossible...</translation>
    </message>
</context>
</TS>
