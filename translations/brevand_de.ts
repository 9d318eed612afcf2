<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BatchListModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nachher</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Änderung</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>written as %1</source>
        <translation>geschrieben als %1</translation>
    </message>
    <message>
        <source>Written to %1</source>
        <translation>Geschrieben nach %1</translation>
    </message>
    <message>
        <source> (&quot;Replace outputs that exist&quot; replaces it)</source>
        <translation> („Vorhandene Ausgaben ersetzen“ ersetzt sie)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>wartet</translation>
    </message>
    <message>
        <source>converting</source>
        <translation>wird umgewandelt</translation>
    </message>
    <message>
        <source>converted</source>
        <translation>umgewandelt</translation>
    </message>
    <message>
        <source>converted: %1</source>
        <translation>umgewandelt: %1</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>Bild der Quelle behalten</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>übersprungen: %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>gescheitert: %1</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>not enlarged: %1 × %2 is smaller than asked</source>
        <translation>nicht vergrößert: %1 × %2 ist kleiner als verlangt</translation>
    </message>
</context>
<context>
    <name>CoreText</name>
    <message>
        <source>the source holds several pictures</source>
        <translation>die Quelle enthält mehrere Bilder</translation>
    </message>
    <message>
        <source>only the first was converted</source>
        <translation>nur das erste wurde umgewandelt</translation>
    </message>
    <message>
        <source>the output exists</source>
        <translation>die Ausgabe existiert bereits</translation>
    </message>
    <message>
        <source>the output is a source</source>
        <translation>die Ausgabe ist eine Quelle</translation>
    </message>
    <message>
        <source>another source makes the same output</source>
        <translation>eine andere Quelle ergibt dieselbe Ausgabe</translation>
    </message>
    <message>
        <source>another file took the output&apos;s name</source>
        <translation>eine andere Datei hat den Namen der Ausgabe belegt</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>Bild der Quelle behalten</translation>
    </message>
    <message>
        <source>the result was larger</source>
        <translation>das Ergebnis war größer</translation>
    </message>
    <message>
        <source>the result is larger, and the source&apos;s own picture could not be kept</source>
        <translation>das Ergebnis ist größer, und das Bild der Quelle konnte nicht behalten werden</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>unterbrochen</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>the file is not an image the converter reads</source>
        <translation>die Datei ist kein Bild, das der Konverter lesen kann</translation>
    </message>
    <message>
        <source>the image is damaged</source>
        <translation>das Bild ist beschädigt</translation>
    </message>
    <message>
        <source>the image is larger than the converter allows</source>
        <translation>das Bild ist größer, als der Konverter erlaubt</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the runtime folder is full</source>
        <translation>der Laufzeitordner ist voll</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>the converter&apos;s policy does not take this kind of file</source>
        <translation>die Richtlinie des Konverters lässt diese Dateiart nicht zu</translation>
    </message>
    <message>
        <source>the converter could not read the image</source>
        <translation>der Konverter konnte das Bild nicht lesen</translation>
    </message>
    <message>
        <source>the converter could not convert it</source>
        <translation>der Konverter konnte es nicht umwandeln</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>der Konverter konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>the converter crashed</source>
        <translation>der Konverter ist abgestürzt</translation>
    </message>
    <message>
        <source>the converter is missing (install the imagemagick package)</source>
        <translation>der Konverter fehlt (installieren Sie das Paket imagemagick)</translation>
    </message>
    <message>
        <source>the converter&apos;s pixels could not be read</source>
        <translation>die Pixel des Konverters konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>not enough memory for the picture</source>
        <translation>nicht genug Speicher für das Bild</translation>
    </message>
    <message>
        <source>the source no longer exists</source>
        <translation>die Quelle existiert nicht mehr</translation>
    </message>
    <message>
        <source>the source cannot be read</source>
        <translation>die Quelle kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the source is damaged</source>
        <translation>die Quelle ist beschädigt</translation>
    </message>
    <message>
        <source>the source&apos;s details larger than 1 MB were left out</source>
        <translation>Angaben der Quelle über 1 MB wurden weggelassen</translation>
    </message>
    <message>
        <source>the source&apos;s details are damaged and were left out</source>
        <translation>die Angaben der Quelle sind beschädigt und wurden weggelassen</translation>
    </message>
    <message>
        <source>the source&apos;s file date could not be kept</source>
        <translation>das Dateidatum der Quelle konnte nicht behalten werden</translation>
    </message>
    <message>
        <source>the look could not be measured</source>
        <translation>das Aussehen konnte nicht gemessen werden</translation>
    </message>
    <message>
        <source>the output could not be written</source>
        <translation>die Ausgabe konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the output folder cannot be written</source>
        <translation>in den Ausgabeordner kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the output folder cannot be made</source>
        <translation>der Ausgabeordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the runtime folder cannot be written</source>
        <translation>in den Laufzeitordner kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the folder cannot be read</source>
        <translation>der Ordner kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>der Encoder ist gescheitert</translation>
    </message>
    <message>
        <source>no format allowed could write the picture</source>
        <translation>kein erlaubtes Format konnte das Bild schreiben</translation>
    </message>
    <message>
        <source>the smallest format that looks right is chosen by look only</source>
        <translation>das kleinste Format, das gut aussieht, wird nur nach Aussehen gewählt</translation>
    </message>
    <message>
        <source>the smallest format that looks right needs the look&apos;s level</source>
        <translation>das kleinste Format, das gut aussieht, braucht die Stufe des Aussehens</translation>
    </message>
    <message>
        <source>the picture is too large for WebP (16383 pixels a side at most)</source>
        <translation>das Bild ist zu groß für WebP (höchstens 16383 Pixel je Seite)</translation>
    </message>
    <message>
        <source>the picture is too large for WebP&apos;s lossy format</source>
        <translation>das Bild ist zu groß für das verlustbehaftete WebP</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>Datei nicht vorhanden</translation>
    </message>
    <message>
        <source>it is animated</source>
        <translation>es ist animiert</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>es ist abgeschnitten</translation>
    </message>
    <message>
        <source>it is damaged</source>
        <translation>es ist beschädigt</translation>
    </message>
    <message>
        <source>written as </source>
        <translation>geschrieben als </translation>
    </message>
    <message>
        <source>Failed to get data for </source>
        <translation>Daten konnten nicht gelesen werden für </translation>
    </message>
    <message>
        <source>Failed to set data for </source>
        <translation>Daten konnten nicht gespeichert werden für </translation>
    </message>
    <message>
        <source>Invalid data type for </source>
        <translation>Ungültiger Datentyp für </translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>The folder cannot be opened: </source>
        <translation>Der Ordner kann nicht geöffnet werden: </translation>
    </message>
    <message>
        <source>The page cannot be opened: </source>
        <translation>Die Seite kann nicht geöffnet werden: </translation>
    </message>
    <message>
        <source>no program to open it is installed (xdg-open, of the xdg-utils package).</source>
        <translation>Kein Programm zum Öffnen ist installiert (xdg-open aus dem Paket xdg-utils).</translation>
    </message>
</context>
<context>
    <name>LocalTexts</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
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
        <translation>%1 %</translation>
    </message>
    <message>
        <source>, larger than the source</source>
        <translation>, größer als die Quelle</translation>
    </message>
    <message>
        <source>, over the %1 limit</source>
        <translation>, über dem Limit von %1</translation>
    </message>
    <message>
        <source>%1 → %2 (%3)</source>
        <translation>%1 → %2 (%3)</translation>
    </message>
    <message>
        <source>lossless</source>
        <translation>verlustfrei</translation>
    </message>
    <message>
        <source>%1 colours</source>
        <translation>%1 Farben</translation>
    </message>
    <message>
        <source>quality %1</source>
        <translation>Qualität %1</translation>
    </message>
    <message>
        <source>, chosen by the size limit</source>
        <translation>, gewählt nach dem Größenlimit</translation>
    </message>
    <message>
        <source>, chosen by look</source>
        <translation>, gewählt nach Aussehen</translation>
    </message>
    <message>
        <source>Reading the image</source>
        <translation>Bild wird gelesen</translation>
    </message>
    <message>
        <source>Choosing the quality by look: trial %1</source>
        <translation>Qualität nach Aussehen wählen: Versuch %1</translation>
    </message>
    <message>
        <source>Writing the file</source>
        <translation>Datei wird geschrieben</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Brevand logo</source>
        <translation>Brevand-Logo</translation>
    </message>
    <message>
        <source>Brevand</source>
        <translation>Brevand</translation>
    </message>
    <message>
        <source>Reduce the file size of any JPEG image.</source>
        <translation>Verkleinert die Dateigröße jedes JPEG-Bildes.</translation>
    </message>
    <message>
        <source>Follow us on Facebook</source>
        <translation>Folgen Sie uns auf Facebook</translation>
    </message>
    <message>
        <source>Opens the maker&apos;s Facebook page</source>
        <translation>Öffnet die Facebook-Seite des Herstellers</translation>
    </message>
    <message>
        <source>Select the source image file (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</source>
        <translation>Quellbild wählen (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</translation>
    </message>
    <message>
        <source>Browse for the source image file</source>
        <translation>Quellbild suchen</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Select the output image file (JPEG):</source>
        <translation>Ausgabedatei wählen (JPEG):</translation>
    </message>
    <message>
        <source>Browse for the output image file</source>
        <translation>Ausgabedatei suchen</translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation>Optimieren</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Compare the result with the source</source>
        <translation>Ergebnis mit der Quelle vergleichen</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Vergleichen...</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Optimize &amp;many images...</source>
        <translation>&amp;Viele Bilder optimieren...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>&amp;Konfigurieren</translation>
    </message>
    <message>
        <source>Check for &amp;Updates</source>
        <translation>Nach &amp;Updates suchen</translation>
    </message>
    <message>
        <source>Home&amp;page</source>
        <translation>&amp;Webseite</translation>
    </message>
    <message>
        <source>the source&apos;s own picture</source>
        <translation>das Bild der Quelle selbst</translation>
    </message>
    <message>
        <source>, distance %1</source>
        <translation>, Abstand %1</translation>
    </message>
    <message>
        <source>Select image file...</source>
        <translation>Bilddatei wählen...</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>Bilddatei</translation>
    </message>
    <message>
        <source>Save file as...</source>
        <translation>Datei speichern unter...</translation>
    </message>
    <message>
        <source>%1 Image File</source>
        <translation>%1-Bilddatei</translation>
    </message>
    <message>
        <source>Optimized_Image</source>
        <translation>Optimiertes_Bild</translation>
    </message>
    <message>
        <source>The optimized image may take one of these names, where a file exists:</source>
        <translation>Das optimierte Bild kann einen dieser Namen erhalten, unter denen schon eine Datei existiert:</translation>
    </message>
    <message>
        <source>Replace it if so?</source>
        <translation>Falls ja, die Datei ersetzen?</translation>
    </message>
    <message>
        <source>The source image file does not exist.</source>
        <translation>Das Quellbild existiert nicht.</translation>
    </message>
    <message>
        <source>You need to select the output image file.</source>
        <translation>Wählen Sie die Ausgabedatei.</translation>
    </message>
    <message>
        <source>The output file is the source image file itself.
Replace the source image with the optimized one?</source>
        <translation>Die Ausgabedatei ist das Quellbild selbst.
Das Quellbild durch das optimierte ersetzen?</translation>
    </message>
    <message>
        <source>, the first of several pictures</source>
        <translation>, das erste von mehreren Bildern</translation>
    </message>
    <message>
        <source>, written to %1</source>
        <translation>, geschrieben als %1</translation>
    </message>
    <message>
        <source>Image file optimized successfully.</source>
        <translation>Die Bilddatei wurde erfolgreich optimiert.</translation>
    </message>
    <message>
        <source>Failed to optimize the selected image file.</source>
        <translation>Die gewählte Bilddatei konnte nicht optimiert werden.</translation>
    </message>
    <message>
        <source>The image converter (ImageMagick&apos;s convert) is missing: install the imagemagick package.</source>
        <translation>Der Bildkonverter (convert von ImageMagick) fehlt: Installieren Sie das Paket imagemagick.</translation>
    </message>
    <message>
        <source>, not enlarged: smaller than asked</source>
        <translation>, nicht vergrößert: kleiner als verlangt</translation>
    </message>
</context>
<context>
    <name>TFrmBatch</name>
    <message>
        <source>; %1 %2 left out</source>
        <translation>; %1 %2 ausgelassen</translation>
    </message>
    <message>
        <source>Many images</source>
        <translation>Viele Bilder</translation>
    </message>
    <message>
        <source>Add &amp;files...</source>
        <translation>&amp;Dateien hinzufügen...</translation>
    </message>
    <message>
        <source>Add f&amp;older...</source>
        <translation>&amp;Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>Include &amp;sub-folders</source>
        <translation>&amp;Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>Ent&amp;fernen</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>F&amp;ilters...</source>
        <translation>F&amp;ilter...</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>O&amp;utput folder:</source>
        <translation>Aus&amp;gabeordner:</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Durch&amp;suchen...</translation>
    </message>
    <message>
        <source>Browse for the output folder</source>
        <translation>Ausgabeordner suchen</translation>
    </message>
    <message>
        <source>&amp;Replace outputs that exist</source>
        <translation>Vorhandene Ausgaben e&amp;rsetzen</translation>
    </message>
    <message>
        <source>O&amp;ptimize</source>
        <translation>O&amp;ptimieren</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>Images done</source>
        <translation>Fertige Bilder</translation>
    </message>
    <message>
        <source>Open output fol&amp;der</source>
        <translation>Ausgabeordner öffne&amp;n</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source> (smaller)</source>
        <translation> (kleiner)</translation>
    </message>
    <message>
        <source>Listing the images...</source>
        <translation>Bilder werden aufgelistet...</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>The output folder cannot be made: </source>
        <translation>Der Ausgabeordner kann nicht angelegt werden: </translation>
    </message>
    <message>
        <source>, quality %1</source>
        <translation>, Qualität %1</translation>
    </message>
    <message>
        <source>converted %1, skipped %2, failed %3</source>
        <translation>%1 umgewandelt, %2 übersprungen, %3 gescheitert</translation>
    </message>
    <message>
        <source>, stopped %1</source>
        <translation>, %1 angehalten</translation>
    </message>
    <message>
        <source>file that is not an image</source>
        <translation>Datei, die kein Bild ist,</translation>
    </message>
    <message>
        <source>files that are not images</source>
        <translation>Dateien, die keine Bilder sind,</translation>
    </message>
    <message>
        <source>pipe, socket, device or broken link</source>
        <translation>Pipe, Socket, Gerät oder defekter Link</translation>
    </message>
    <message>
        <source>pipes, sockets, devices or broken links</source>
        <translation>Pipes, Sockets, Geräte oder defekte Links</translation>
    </message>
    <message>
        <source>Beside each sourc&amp;e</source>
        <translation>Neben jeder &amp;Quelle</translation>
    </message>
    <message>
        <source>Each output goes into its source&apos;s own folder</source>
        <translation>Jede Ausgabe kommt in den Ordner ihrer Quelle</translation>
    </message>
    <message>
        <source>&amp;Names:</source>
        <translation>Na&amp;men:</translation>
    </message>
    <message>
        <source>The source&apos;s name</source>
        <translation>Name der Quelle</translation>
    </message>
    <message>
        <source>With a prefix</source>
        <translation>Mit Präfix</translation>
    </message>
    <message>
        <source>With a suffix</source>
        <translation>Mit Suffix</translation>
    </message>
    <message>
        <source>By a pattern</source>
        <translation>Nach Muster</translation>
    </message>
    <message>
        <source>Name&apos;s prefix, suffix or pattern</source>
        <translation>Präfix, Suffix oder Muster des Namens</translation>
    </message>
    <message>
        <source>A pattern&apos;s fields: {name} the source&apos;s name, {date} the date taken (else the file&apos;s date), {n} a counter</source>
        <translation>Felder eines Musters: {name} der Name der Quelle, {date} das Aufnahmedatum (sonst das Datum der Datei), {n} ein Zähler</translation>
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
        <translation>Vergleichen</translation>
    </message>
    <message>
        <source>Source and result</source>
        <translation>Quelle und Ergebnis</translation>
    </message>
    <message>
        <source>The source left of the divider, the result right of it</source>
        <translation>Links vom Teiler die Quelle, rechts das Ergebnis</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>Teiler</translation>
    </message>
    <message>
        <source>Percent of the picture&apos;s width that shows the source</source>
        <translation>Anteil der Bildbreite in Prozent, der die Quelle zeigt</translation>
    </message>
    <message>
        <source>&amp;Divider:</source>
        <translation>&amp;Teiler:</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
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
        <translation>&amp;Zoom:</translation>
    </message>
    <message>
        <source>Show di&amp;fferences</source>
        <translation>&amp;Unterschiede zeigen</translation>
    </message>
    <message>
        <source>Scale: the result greyed where no difference is seen, in its colours where it is clearly seen</source>
        <translation>Skala: das Ergebnis grau, wo kein Unterschied zu sehen ist, in seinen Farben, wo er deutlich zu sehen ist</translation>
    </message>
    <message>
        <source>unseen</source>
        <translation>unsichtbar</translation>
    </message>
    <message>
        <source>clearly seen</source>
        <translation>deutlich</translation>
    </message>
    <message>
        <source>Measuring the differences...</source>
        <translation>Unterschiede werden gemessen...</translation>
    </message>
    <message>
        <source>Opening...</source>
        <translation>Wird geöffnet...</translation>
    </message>
    <message>
        <source>The result could not be read: the file is gone or was changed since the run.</source>
        <translation>Das Ergebnis konnte nicht gelesen werden: Die Datei ist fort oder wurde seit dem Lauf geändert.</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Refining the differences...</source>
        <translation>Unterschiede werden verfeinert...</translation>
    </message>
    <message>
        <source>The differences could not be measured</source>
        <translation>Die Unterschiede konnten nicht gemessen werden</translation>
    </message>
</context>
<context>
    <name>TFrmFilters</name>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Change the image quality:</source>
        <translation>Bildqualität ändern:</translation>
    </message>
    <message>
        <source>Image quality in %</source>
        <translation>Bildqualität in %</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Limit the image file size:</source>
        <translation>Dateigröße begrenzen:</translation>
    </message>
    <message>
        <source>File size limit in KB</source>
        <translation>Größenlimit der Datei in KB</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>Use a custom conversion filter:</source>
        <translation>Eigenen Umrechnungsfilter verwenden:</translation>
    </message>
    <message>
        <source>Resize the image width:</source>
        <translation>Bildbreite ändern:</translation>
    </message>
    <message>
        <source>Image width in pixels</source>
        <translation>Bildbreite in Pixeln</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Keep the date taken, camera and copyright</source>
        <translation>Aufnahmedatum, Kamera und Copyright behalten</translation>
    </message>
    <message>
        <source>Choose the quality by how it looks:</source>
        <translation>Qualität nach dem Aussehen wählen:</translation>
    </message>
    <message>
        <source>Output format:</source>
        <translation>Ausgabeformat:</translation>
    </message>
    <message>
        <source>Formats it may choose:</source>
        <translation>Wählbare Formate:</translation>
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
        <translation>Nicht unterscheidbar</translation>
    </message>
    <message>
        <source>Very close</source>
        <translation>Sehr ähnlich</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Ähnlich</translation>
    </message>
    <message>
        <source>Same as the source</source>
        <translation>Wie die Quelle</translation>
    </message>
    <message>
        <source>Smallest that looks right</source>
        <translation>Kleinstes, das gut aussieht</translation>
    </message>
    <message>
        <source>Image height in pixels</source>
        <translation>Bildhöhe in Pixeln</translation>
    </message>
    <message>
        <source>Edge length in pixels</source>
        <translation>Seitenlänge in Pixeln</translation>
    </message>
    <message>
        <source>Size in % of the picture</source>
        <translation>Größe in % des Bildes</translation>
    </message>
    <message>
        <source>Never enlarge</source>
        <translation>Nie vergrößern</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Lange Seite</translation>
    </message>
    <message>
        <source>Short edge</source>
        <translation>Kurze Seite</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>Fit within a box</source>
        <translation>In einen Rahmen einpassen</translation>
    </message>
</context>
<context>
    <name>TFrmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Notify me when a new version is available</source>
        <translation>Benachrichtigen, wenn eine neue Version verfügbar ist</translation>
    </message>
    <message>
        <source>Minimize the application when started manually</source>
        <translation>Programm beim manuellen Start minimieren</translation>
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
        <translation>Die neue Version v1.0.0.0 steht zum Herunterladen bereit.</translation>
    </message>
    <message>
        <source>Would you like to visit the website to download it (recommended) ?</source>
        <translation>Möchten Sie die Webseite besuchen, um sie herunterzuladen (empfohlen)?</translation>
    </message>
    <message>
        <source>Make sure to close the application before install the new version.</source>
        <translation>Schließen Sie das Programm, bevor Sie die neue Version installieren.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>The new version %S is available for download.</source>
        <translation>Die neue Version %S steht zum Herunterladen bereit.</translation>
    </message>
    <message>
        <source>You already have the latest version.</source>
        <translation>Sie haben bereits die neueste Version.</translation>
    </message>
    <message>
        <source>Unable to connect to the remote website...</source>
        <translation>Keine Verbindung zur Webseite möglich...</translation>
    </message>
</context>
</TS>
