<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>BatchListModel</name>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Prima</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Dopo</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Variazione</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualità</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Risultato</translation>
    </message>
    <message>
        <source>written as %1</source>
        <translation>scritta come %1</translation>
    </message>
    <message>
        <source>Written to %1</source>
        <translation>Scritta in %1</translation>
    </message>
    <message>
        <source> (&quot;Replace outputs that exist&quot; replaces it)</source>
        <translation> («Sostituisci i file di destinazione esistenti» lo sostituisce)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>in attesa</translation>
    </message>
    <message>
        <source>converting</source>
        <translation>in conversione</translation>
    </message>
    <message>
        <source>converted</source>
        <translation>convertita</translation>
    </message>
    <message>
        <source>converted: %1</source>
        <translation>convertita: %1</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>immagine dell&apos;originale mantenuta</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>saltata: %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>non riuscita: %1</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>fermato</translation>
    </message>
    <message>
        <source>not enlarged: %1 × %2 is smaller than asked</source>
        <translation>non ingrandita: %1 × %2 è più piccola del richiesto</translation>
    </message>
</context>
<context>
    <name>CoreText</name>
    <message>
        <source>the source holds several pictures</source>
        <translation>l&apos;originale contiene più immagini</translation>
    </message>
    <message>
        <source>only the first was converted</source>
        <translation>solo la prima è stata convertita</translation>
    </message>
    <message>
        <source>the output exists</source>
        <translation>il file di destinazione esiste già</translation>
    </message>
    <message>
        <source>the output is a source</source>
        <translation>la destinazione è un originale</translation>
    </message>
    <message>
        <source>another source makes the same output</source>
        <translation>un altro originale dà la stessa destinazione</translation>
    </message>
    <message>
        <source>another file took the output&apos;s name</source>
        <translation>un altro file ha preso il nome della destinazione</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>immagine dell&apos;originale mantenuta</translation>
    </message>
    <message>
        <source>the result was larger</source>
        <translation>il risultato era più grande</translation>
    </message>
    <message>
        <source>the result is larger, and the source&apos;s own picture could not be kept</source>
        <translation>il risultato è più grande e l&apos;immagine dell&apos;originale non si è potuta mantenere</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>interrotto</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>fermato</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>il file è vuoto</translation>
    </message>
    <message>
        <source>the file is not an image the converter reads</source>
        <translation>il file non è un&apos;immagine che il convertitore sa leggere</translation>
    </message>
    <message>
        <source>the image is damaged</source>
        <translation>l&apos;immagine è danneggiata</translation>
    </message>
    <message>
        <source>the image is larger than the converter allows</source>
        <translation>l&apos;immagine è più grande di quanto il convertitore consenta</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>il disco è pieno</translation>
    </message>
    <message>
        <source>the runtime folder is full</source>
        <translation>la cartella di esecuzione è piena</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permesso negato</translation>
    </message>
    <message>
        <source>the converter&apos;s policy does not take this kind of file</source>
        <translation>la policy del convertitore non accetta questo tipo di file</translation>
    </message>
    <message>
        <source>the converter could not read the image</source>
        <translation>il convertitore non ha potuto leggere l&apos;immagine</translation>
    </message>
    <message>
        <source>the converter could not convert it</source>
        <translation>il convertitore non ha potuto convertirla</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>non è stato possibile avviare il convertitore</translation>
    </message>
    <message>
        <source>the converter crashed</source>
        <translation>il convertitore si è arrestato in modo anomalo</translation>
    </message>
    <message>
        <source>the converter is missing (install the imagemagick package)</source>
        <translation>manca il convertitore (installare il pacchetto imagemagick)</translation>
    </message>
    <message>
        <source>the converter&apos;s pixels could not be read</source>
        <translation>non è stato possibile leggere i pixel del convertitore</translation>
    </message>
    <message>
        <source>not enough memory for the picture</source>
        <translation>memoria insufficiente per l&apos;immagine</translation>
    </message>
    <message>
        <source>the source no longer exists</source>
        <translation>l&apos;originale non esiste più</translation>
    </message>
    <message>
        <source>the source cannot be read</source>
        <translation>impossibile leggere l&apos;originale</translation>
    </message>
    <message>
        <source>the source is damaged</source>
        <translation>l&apos;originale è danneggiato</translation>
    </message>
    <message>
        <source>the source&apos;s details larger than 1 MB were left out</source>
        <translation>i metadati dell&apos;originale oltre 1 MB sono stati omessi</translation>
    </message>
    <message>
        <source>the source&apos;s details are damaged and were left out</source>
        <translation>i metadati dell&apos;originale sono danneggiati e sono stati omessi</translation>
    </message>
    <message>
        <source>the source&apos;s file date could not be kept</source>
        <translation>non è stato possibile mantenere la data del file originale</translation>
    </message>
    <message>
        <source>the look could not be measured</source>
        <translation>non è stato possibile misurare l&apos;aspetto</translation>
    </message>
    <message>
        <source>the output could not be written</source>
        <translation>non è stato possibile scrivere la destinazione</translation>
    </message>
    <message>
        <source>the output folder cannot be written</source>
        <translation>impossibile scrivere nella cartella di destinazione</translation>
    </message>
    <message>
        <source>the output folder cannot be made</source>
        <translation>impossibile creare la cartella di destinazione</translation>
    </message>
    <message>
        <source>the runtime folder cannot be written</source>
        <translation>impossibile scrivere nella cartella di esecuzione</translation>
    </message>
    <message>
        <source>the folder cannot be read</source>
        <translation>impossibile leggere la cartella</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>il codificatore non è riuscito</translation>
    </message>
    <message>
        <source>no format allowed could write the picture</source>
        <translation>nessun formato consentito ha potuto scrivere l&apos;immagine</translation>
    </message>
    <message>
        <source>the smallest format that looks right is chosen by look only</source>
        <translation>il formato più piccolo che appare bene si sceglie solo in base all&apos;aspetto</translation>
    </message>
    <message>
        <source>the smallest format that looks right needs the look&apos;s level</source>
        <translation>il formato più piccolo che appare bene richiede il livello di aspetto</translation>
    </message>
    <message>
        <source>the picture is too large for WebP (16383 pixels a side at most)</source>
        <translation>l&apos;immagine è troppo grande per WebP (al massimo 16383 pixel per lato)</translation>
    </message>
    <message>
        <source>the picture is too large for WebP&apos;s lossy format</source>
        <translation>l&apos;immagine è troppo grande per il WebP con perdita</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>non è un file normale</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>file inesistente</translation>
    </message>
    <message>
        <source>it is animated</source>
        <translation>è animata</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>è troncata</translation>
    </message>
    <message>
        <source>it is damaged</source>
        <translation>è danneggiata</translation>
    </message>
    <message>
        <source>written as </source>
        <translation>scritta come </translation>
    </message>
    <message>
        <source>Failed to get data for </source>
        <translation>Impossibile leggere i dati di </translation>
    </message>
    <message>
        <source>Failed to set data for </source>
        <translation>Impossibile salvare i dati di </translation>
    </message>
    <message>
        <source>Invalid data type for </source>
        <translation>Tipo di dati non valido per </translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>The folder cannot be opened: </source>
        <translation>Impossibile aprire la cartella: </translation>
    </message>
    <message>
        <source>The page cannot be opened: </source>
        <translation>Impossibile aprire la pagina: </translation>
    </message>
    <message>
        <source>no program to open it is installed (xdg-open, of the xdg-utils package).</source>
        <translation>nessun programma per aprirla è installato (xdg-open, del pacchetto xdg-utils).</translation>
    </message>
</context>
<context>
    <name>LocalTexts</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>, larger than the source</source>
        <translation>, più grande dell&apos;originale</translation>
    </message>
    <message>
        <source>, over the %1 limit</source>
        <translation>, oltre il limite di %1</translation>
    </message>
    <message>
        <source>%1 → %2 (%3)</source>
        <translation>%1 → %2 (%3)</translation>
    </message>
    <message>
        <source>lossless</source>
        <translation>senza perdita</translation>
    </message>
    <message>
        <source>%1 colours</source>
        <translation>%1 colori</translation>
    </message>
    <message>
        <source>quality %1</source>
        <translation>qualità %1</translation>
    </message>
    <message>
        <source>, chosen by the size limit</source>
        <translation>, scelta dal limite di dimensione</translation>
    </message>
    <message>
        <source>, chosen by look</source>
        <translation>, scelta in base all&apos;aspetto</translation>
    </message>
    <message>
        <source>Reading the image</source>
        <translation>Lettura dell&apos;immagine</translation>
    </message>
    <message>
        <source>Choosing the quality by look: trial %1</source>
        <translation>Scelta della qualità in base all&apos;aspetto: prova %1</translation>
    </message>
    <message>
        <source>Writing the file</source>
        <translation>Scrittura del file</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Brevand logo</source>
        <translation>Logo di Brevand</translation>
    </message>
    <message>
        <source>Brevand</source>
        <translation>Brevand</translation>
    </message>
    <message>
        <source>Reduce the file size of any JPEG image.</source>
        <translation>Riduce le dimensioni di qualsiasi immagine JPEG.</translation>
    </message>
    <message>
        <source>Follow us on Facebook</source>
        <translation>Seguici su Facebook</translation>
    </message>
    <message>
        <source>Opens the maker&apos;s Facebook page</source>
        <translation>Apre la pagina Facebook del produttore</translation>
    </message>
    <message>
        <source>Select the source image file (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</source>
        <translation>Scegliere l&apos;immagine originale (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</translation>
    </message>
    <message>
        <source>Browse for the source image file</source>
        <translation>Sfoglia per l&apos;immagine originale</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Sfoglia...</translation>
    </message>
    <message>
        <source>Select the output image file (JPEG):</source>
        <translation>Scegliere il file di destinazione (JPEG):</translation>
    </message>
    <message>
        <source>Browse for the output image file</source>
        <translation>Sfoglia per il file di destinazione</translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation>Ottimizza</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filtri</translation>
    </message>
    <message>
        <source>Compare the result with the source</source>
        <translation>Confronta il risultato con l&apos;originale</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Confronta...</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu principale</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Impostazioni</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aiuto</translation>
    </message>
    <message>
        <source>Optimize &amp;many images...</source>
        <translation>Ottimizza &amp;molte immagini...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Esci</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>&amp;Configura</translation>
    </message>
    <message>
        <source>Check for &amp;Updates</source>
        <translation>Cerca &amp;aggiornamenti</translation>
    </message>
    <message>
        <source>Home&amp;page</source>
        <translation>Sito &amp;web</translation>
    </message>
    <message>
        <source>the source&apos;s own picture</source>
        <translation>l&apos;immagine stessa dell&apos;originale</translation>
    </message>
    <message>
        <source>, distance %1</source>
        <translation>, distanza %1</translation>
    </message>
    <message>
        <source>Select image file...</source>
        <translation>Scegli file immagine...</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>File immagine</translation>
    </message>
    <message>
        <source>Save file as...</source>
        <translation>Salva file come...</translation>
    </message>
    <message>
        <source>%1 Image File</source>
        <translation>File immagine %1</translation>
    </message>
    <message>
        <source>Optimized_Image</source>
        <translation>Immagine_ottimizzata</translation>
    </message>
    <message>
        <source>The optimized image may take one of these names, where a file exists:</source>
        <translation>L&apos;immagine ottimizzata può prendere uno di questi nomi, già usati da un file:</translation>
    </message>
    <message>
        <source>Replace it if so?</source>
        <translation>Sostituirlo in tal caso?</translation>
    </message>
    <message>
        <source>The source image file does not exist.</source>
        <translation>Il file immagine originale non esiste.</translation>
    </message>
    <message>
        <source>You need to select the output image file.</source>
        <translation>È necessario scegliere il file di destinazione.</translation>
    </message>
    <message>
        <source>The output file is the source image file itself.
Replace the source image with the optimized one?</source>
        <translation>Il file di destinazione è lo stesso file originale.
Sostituire l&apos;immagine originale con quella ottimizzata?</translation>
    </message>
    <message>
        <source>, the first of several pictures</source>
        <translation>, la prima di più immagini</translation>
    </message>
    <message>
        <source>, written to %1</source>
        <translation>, scritta in %1</translation>
    </message>
    <message>
        <source>Image file optimized successfully.</source>
        <translation>Il file immagine è stato ottimizzato.</translation>
    </message>
    <message>
        <source>Failed to optimize the selected image file.</source>
        <translation>Impossibile ottimizzare il file immagine scelto.</translation>
    </message>
    <message>
        <source>The image converter (ImageMagick&apos;s convert) is missing: install the imagemagick package.</source>
        <translation>Manca il convertitore di immagini (convert di ImageMagick): installare il pacchetto imagemagick.</translation>
    </message>
    <message>
        <source>, not enlarged: smaller than asked</source>
        <translation>, non ingrandita: più piccola del richiesto</translation>
    </message>
</context>
<context>
    <name>TFrmBatch</name>
    <message>
        <source>; %1 %2 left out</source>
        <translation>; %1 %2 esclusi</translation>
    </message>
    <message>
        <source>Many images</source>
        <translation>Molte immagini</translation>
    </message>
    <message>
        <source>Add &amp;files...</source>
        <translation>Aggiungi &amp;file...</translation>
    </message>
    <message>
        <source>Add f&amp;older...</source>
        <translation>Aggiungi ca&amp;rtella...</translation>
    </message>
    <message>
        <source>Include &amp;sub-folders</source>
        <translation>Includi &amp;sottocartelle</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>Ri&amp;muovi</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>S&amp;vuota elenco</translation>
    </message>
    <message>
        <source>F&amp;ilters...</source>
        <translation>F&amp;iltri...</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Immagini</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Svuota elenco</translation>
    </message>
    <message>
        <source>O&amp;utput folder:</source>
        <translation>Cartella di &amp;destinazione:</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Cartella di destinazione</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Sfo&amp;glia...</translation>
    </message>
    <message>
        <source>Browse for the output folder</source>
        <translation>Sfoglia per la cartella di destinazione</translation>
    </message>
    <message>
        <source>&amp;Replace outputs that exist</source>
        <translation>Sostituisci i file di destinazione esis&amp;tenti</translation>
    </message>
    <message>
        <source>O&amp;ptimize</source>
        <translation>&amp;Ottimizza</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>Ferm&amp;a</translation>
    </message>
    <message>
        <source>Images done</source>
        <translation>Immagini completate</translation>
    </message>
    <message>
        <source>Open output fol&amp;der</source>
        <translation>Apri &amp;cartella di destinazione</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source> (smaller)</source>
        <translation> (ridotte)</translation>
    </message>
    <message>
        <source>Listing the images...</source>
        <translation>Elenco delle immagini in corso...</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Aggiungi file</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Aggiungi cartella</translation>
    </message>
    <message>
        <source>The output folder cannot be made: </source>
        <translation>Impossibile creare la cartella di destinazione: </translation>
    </message>
    <message>
        <source>, quality %1</source>
        <translation>, qualità %1</translation>
    </message>
    <message>
        <source>converted %1, skipped %2, failed %3</source>
        <translation>%1 convertite, %2 saltate, %3 non riuscite</translation>
    </message>
    <message>
        <source>, stopped %1</source>
        <translation>, %1 fermate</translation>
    </message>
    <message>
        <source>file that is not an image</source>
        <translation>file che non è un&apos;immagine</translation>
    </message>
    <message>
        <source>files that are not images</source>
        <translation>file che non sono immagini</translation>
    </message>
    <message>
        <source>pipe, socket, device or broken link</source>
        <translation>pipe, socket, dispositivo o collegamento interrotto</translation>
    </message>
    <message>
        <source>pipes, sockets, devices or broken links</source>
        <translation>pipe, socket, dispositivi o collegamenti interrotti</translation>
    </message>
    <message>
        <source>Beside each sourc&amp;e</source>
        <translation>Accanto a ogni origina&amp;le</translation>
    </message>
    <message>
        <source>Each output goes into its source&apos;s own folder</source>
        <translation>Ogni file di destinazione va nella cartella del suo originale</translation>
    </message>
    <message>
        <source>&amp;Names:</source>
        <translation>&amp;Nomi:</translation>
    </message>
    <message>
        <source>The source&apos;s name</source>
        <translation>Nome dell&apos;originale</translation>
    </message>
    <message>
        <source>With a prefix</source>
        <translation>Con un prefisso</translation>
    </message>
    <message>
        <source>With a suffix</source>
        <translation>Con un suffisso</translation>
    </message>
    <message>
        <source>By a pattern</source>
        <translation>Secondo un modello</translation>
    </message>
    <message>
        <source>Name&apos;s prefix, suffix or pattern</source>
        <translation>Prefisso, suffisso o modello del nome</translation>
    </message>
    <message>
        <source>A pattern&apos;s fields: {name} the source&apos;s name, {date} the date taken (else the file&apos;s date), {n} a counter</source>
        <translation>Campi di un modello: {name} il nome dell&apos;originale, {date} la data di scatto (altrimenti quella del file), {n} un contatore</translation>
    </message>
</context>
<context>
    <name>TFrmCompare</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Confronta</translation>
    </message>
    <message>
        <source>Source and result</source>
        <translation>Originale e risultato</translation>
    </message>
    <message>
        <source>The source left of the divider, the result right of it</source>
        <translation>L&apos;originale a sinistra del divisore, il risultato a destra</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>Divisore</translation>
    </message>
    <message>
        <source>Percent of the picture&apos;s width that shows the source</source>
        <translation>Percentuale della larghezza dell&apos;immagine che mostra l&apos;originale</translation>
    </message>
    <message>
        <source>&amp;Divider:</source>
        <translation>&amp;Divisore:</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Adatta</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>200 %</source>
        <translation>200%</translation>
    </message>
    <message>
        <source>400 %</source>
        <translation>400%</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom:</translation>
    </message>
    <message>
        <source>Show di&amp;fferences</source>
        <translation>Mostra di&amp;fferenze</translation>
    </message>
    <message>
        <source>Scale: the result greyed where no difference is seen, in its colours where it is clearly seen</source>
        <translation>Scala: il risultato in grigio dove non si vede differenza, nei suoi colori dove si vede chiaramente</translation>
    </message>
    <message>
        <source>unseen</source>
        <translation>invisibile</translation>
    </message>
    <message>
        <source>clearly seen</source>
        <translation>ben visibile</translation>
    </message>
    <message>
        <source>Measuring the differences...</source>
        <translation>Misurazione delle differenze...</translation>
    </message>
    <message>
        <source>Opening...</source>
        <translation>Apertura...</translation>
    </message>
    <message>
        <source>The result could not be read: the file is gone or was changed since the run.</source>
        <translation>Impossibile leggere il risultato: il file non c&apos;è più o è cambiato dopo l&apos;esecuzione.</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Originale</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Risultato</translation>
    </message>
    <message>
        <source>Refining the differences...</source>
        <translation>Affinamento delle differenze...</translation>
    </message>
    <message>
        <source>The differences could not be measured</source>
        <translation>Impossibile misurare le differenze</translation>
    </message>
</context>
<context>
    <name>TFrmFilters</name>
    <message>
        <source>Filters</source>
        <translation>Filtri</translation>
    </message>
    <message>
        <source>Change the image quality:</source>
        <translation>Cambia la qualità dell&apos;immagine:</translation>
    </message>
    <message>
        <source>Image quality in %</source>
        <translation>Qualità dell&apos;immagine in %</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Limit the image file size:</source>
        <translation>Limita la dimensione del file:</translation>
    </message>
    <message>
        <source>File size limit in KB</source>
        <translation>Limite di dimensione del file in KB</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>Use a custom conversion filter:</source>
        <translation>Usa un filtro di conversione:</translation>
    </message>
    <message>
        <source>Resize the image width:</source>
        <translation>Ridimensiona:</translation>
    </message>
    <message>
        <source>Image width in pixels</source>
        <translation>Larghezza dell&apos;immagine in pixel</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>pixel</translation>
    </message>
    <message>
        <source>Keep the date taken, camera and copyright</source>
        <translation>Mantieni data di scatto, fotocamera e copyright</translation>
    </message>
    <message>
        <source>Choose the quality by how it looks:</source>
        <translation>Scegli la qualità in base all&apos;aspetto:</translation>
    </message>
    <message>
        <source>Output format:</source>
        <translation>Formato di destinazione:</translation>
    </message>
    <message>
        <source>Formats it may choose:</source>
        <translation>Formati ammessi:</translation>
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
        <translation>Indistinguibile</translation>
    </message>
    <message>
        <source>Very close</source>
        <translation>Molto simile</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Simile</translation>
    </message>
    <message>
        <source>Same as the source</source>
        <translation>Come l&apos;originale</translation>
    </message>
    <message>
        <source>Smallest that looks right</source>
        <translation>Il più piccolo che appare bene</translation>
    </message>
    <message>
        <source>Image height in pixels</source>
        <translation>Altezza dell&apos;immagine in pixel</translation>
    </message>
    <message>
        <source>Edge length in pixels</source>
        <translation>Lunghezza del lato in pixel</translation>
    </message>
    <message>
        <source>Size in % of the picture</source>
        <translation>Dimensione in % dell&apos;immagine</translation>
    </message>
    <message>
        <source>Never enlarge</source>
        <translation>Mai ingrandire</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Larghezza</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altezza</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Lato lungo</translation>
    </message>
    <message>
        <source>Short edge</source>
        <translation>Lato corto</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Percentuale</translation>
    </message>
    <message>
        <source>Fit within a box</source>
        <translation>Adatta a un riquadro</translation>
    </message>
</context>
<context>
    <name>TFrmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Notify me when a new version is available</source>
        <translation>Avvisami quando è disponibile una nuova versione</translation>
    </message>
    <message>
        <source>Minimize the application when started manually</source>
        <translation>Riduci a icona l&apos;applicazione se avviata a mano</translation>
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
        <translation>La nuova versione v1.0.0.0 è disponibile per il download.</translation>
    </message>
    <message>
        <source>Would you like to visit the website to download it (recommended) ?</source>
        <translation>Visitare il sito web per scaricarla (consigliato)?</translation>
    </message>
    <message>
        <source>Make sure to close the application before install the new version.</source>
        <translation>Chiudere l&apos;applicazione prima di installare la nuova versione.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>The new version %S is available for download.</source>
        <translation>La nuova versione %S è disponibile per il download.</translation>
    </message>
    <message>
        <source>You already have the latest version.</source>
        <translation>Si dispone già della versione più recente.</translation>
    </message>
    <message>
        <source>Unable to connect to the remote website...</source>
        <translation>Impossibile connettersi al sito web...</translation>
    </message>
</context>
</TS>
