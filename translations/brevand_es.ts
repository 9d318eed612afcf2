<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BatchListModel</name>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Antes</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Después</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambio</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Calidad</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>written as %1</source>
        <translation>escrita como %1</translation>
    </message>
    <message>
        <source>Written to %1</source>
        <translation>Escrita en %1</translation>
    </message>
    <message>
        <source> (&quot;Replace outputs that exist&quot; replaces it)</source>
        <translation> («Reemplazar las salidas existentes» la reemplaza)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>en espera</translation>
    </message>
    <message>
        <source>converting</source>
        <translation>convirtiendo</translation>
    </message>
    <message>
        <source>converted</source>
        <translation>convertida</translation>
    </message>
    <message>
        <source>converted: %1</source>
        <translation>convertida: %1</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>se conservó la imagen del origen</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>omitida: %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fallida: %1</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>detenido</translation>
    </message>
    <message>
        <source>not enlarged: %1 × %2 is smaller than asked</source>
        <translation>no ampliada: %1 × %2 es menor de lo pedido</translation>
    </message>
</context>
<context>
    <name>CoreText</name>
    <message>
        <source>the source holds several pictures</source>
        <translation>el origen contiene varias imágenes</translation>
    </message>
    <message>
        <source>only the first was converted</source>
        <translation>solo se convirtió la primera</translation>
    </message>
    <message>
        <source>the output exists</source>
        <translation>la salida ya existe</translation>
    </message>
    <message>
        <source>the output is a source</source>
        <translation>la salida es un origen</translation>
    </message>
    <message>
        <source>another source makes the same output</source>
        <translation>otro origen da la misma salida</translation>
    </message>
    <message>
        <source>another file took the output&apos;s name</source>
        <translation>otro archivo tomó el nombre de la salida</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>se conservó la imagen del origen</translation>
    </message>
    <message>
        <source>the result was larger</source>
        <translation>el resultado era más grande</translation>
    </message>
    <message>
        <source>the result is larger, and the source&apos;s own picture could not be kept</source>
        <translation>el resultado es más grande y no se pudo conservar la imagen del origen</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>interrumpido</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>detenido</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>el archivo está vacío</translation>
    </message>
    <message>
        <source>the file is not an image the converter reads</source>
        <translation>el archivo no es una imagen que el conversor pueda leer</translation>
    </message>
    <message>
        <source>the image is damaged</source>
        <translation>la imagen está dañada</translation>
    </message>
    <message>
        <source>the image is larger than the converter allows</source>
        <translation>la imagen es más grande de lo que permite el conversor</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>el disco está lleno</translation>
    </message>
    <message>
        <source>the runtime folder is full</source>
        <translation>la carpeta de ejecución está llena</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permiso denegado</translation>
    </message>
    <message>
        <source>the converter&apos;s policy does not take this kind of file</source>
        <translation>la política del conversor no admite este tipo de archivo</translation>
    </message>
    <message>
        <source>the converter could not read the image</source>
        <translation>el conversor no pudo leer la imagen</translation>
    </message>
    <message>
        <source>the converter could not convert it</source>
        <translation>el conversor no pudo convertirla</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>no se pudo iniciar el conversor</translation>
    </message>
    <message>
        <source>the converter crashed</source>
        <translation>el conversor dejó de funcionar</translation>
    </message>
    <message>
        <source>the converter is missing (install the imagemagick package)</source>
        <translation>falta el conversor (instale el paquete imagemagick)</translation>
    </message>
    <message>
        <source>the converter&apos;s pixels could not be read</source>
        <translation>no se pudieron leer los píxeles del conversor</translation>
    </message>
    <message>
        <source>not enough memory for the picture</source>
        <translation>no hay memoria suficiente para la imagen</translation>
    </message>
    <message>
        <source>the source no longer exists</source>
        <translation>el origen ya no existe</translation>
    </message>
    <message>
        <source>the source cannot be read</source>
        <translation>no se puede leer el origen</translation>
    </message>
    <message>
        <source>the source is damaged</source>
        <translation>el origen está dañado</translation>
    </message>
    <message>
        <source>the source&apos;s details larger than 1 MB were left out</source>
        <translation>se omitieron los metadatos del origen de más de 1 MB</translation>
    </message>
    <message>
        <source>the source&apos;s details are damaged and were left out</source>
        <translation>los metadatos del origen están dañados y se omitieron</translation>
    </message>
    <message>
        <source>the source&apos;s file date could not be kept</source>
        <translation>no se pudo conservar la fecha del archivo de origen</translation>
    </message>
    <message>
        <source>the look could not be measured</source>
        <translation>no se pudo medir el aspecto</translation>
    </message>
    <message>
        <source>the output could not be written</source>
        <translation>no se pudo escribir la salida</translation>
    </message>
    <message>
        <source>the output folder cannot be written</source>
        <translation>no se puede escribir en la carpeta de salida</translation>
    </message>
    <message>
        <source>the output folder cannot be made</source>
        <translation>no se puede crear la carpeta de salida</translation>
    </message>
    <message>
        <source>the runtime folder cannot be written</source>
        <translation>no se puede escribir en la carpeta de ejecución</translation>
    </message>
    <message>
        <source>the folder cannot be read</source>
        <translation>no se puede leer la carpeta</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>el codificador falló</translation>
    </message>
    <message>
        <source>no format allowed could write the picture</source>
        <translation>ningún formato permitido pudo escribir la imagen</translation>
    </message>
    <message>
        <source>the smallest format that looks right is chosen by look only</source>
        <translation>el formato más pequeño que se ve bien solo se elige por el aspecto</translation>
    </message>
    <message>
        <source>the smallest format that looks right needs the look&apos;s level</source>
        <translation>el formato más pequeño que se ve bien necesita el nivel de aspecto</translation>
    </message>
    <message>
        <source>the picture is too large for WebP (16383 pixels a side at most)</source>
        <translation>la imagen es demasiado grande para WebP (16383 píxeles por lado como máximo)</translation>
    </message>
    <message>
        <source>the picture is too large for WebP&apos;s lossy format</source>
        <translation>la imagen es demasiado grande para WebP con pérdida</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>el archivo no existe</translation>
    </message>
    <message>
        <source>it is animated</source>
        <translation>es animada</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>está truncada</translation>
    </message>
    <message>
        <source>it is damaged</source>
        <translation>está dañada</translation>
    </message>
    <message>
        <source>written as </source>
        <translation>escrita como </translation>
    </message>
    <message>
        <source>Failed to get data for </source>
        <translation>No se pudieron leer los datos de </translation>
    </message>
    <message>
        <source>Failed to set data for </source>
        <translation>No se pudieron guardar los datos de </translation>
    </message>
    <message>
        <source>Invalid data type for </source>
        <translation>Tipo de datos no válido para </translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>The folder cannot be opened: </source>
        <translation>No se puede abrir la carpeta: </translation>
    </message>
    <message>
        <source>The page cannot be opened: </source>
        <translation>No se puede abrir la página: </translation>
    </message>
    <message>
        <source>no program to open it is installed (xdg-open, of the xdg-utils package).</source>
        <translation>no hay ningún programa instalado para abrirla (xdg-open, del paquete xdg-utils).</translation>
    </message>
</context>
<context>
    <name>LocalTexts</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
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
        <translation>, más grande que el origen</translation>
    </message>
    <message>
        <source>, over the %1 limit</source>
        <translation>, por encima del límite de %1</translation>
    </message>
    <message>
        <source>%1 → %2 (%3)</source>
        <translation>%1 → %2 (%3)</translation>
    </message>
    <message>
        <source>lossless</source>
        <translation>sin pérdida</translation>
    </message>
    <message>
        <source>%1 colours</source>
        <translation>%1 colores</translation>
    </message>
    <message>
        <source>quality %1</source>
        <translation>calidad %1</translation>
    </message>
    <message>
        <source>, chosen by the size limit</source>
        <translation>, elegida por el límite de tamaño</translation>
    </message>
    <message>
        <source>, chosen by look</source>
        <translation>, elegida por el aspecto</translation>
    </message>
    <message>
        <source>Reading the image</source>
        <translation>Leyendo la imagen</translation>
    </message>
    <message>
        <source>Choosing the quality by look: trial %1</source>
        <translation>Eligiendo la calidad por el aspecto: intento %1</translation>
    </message>
    <message>
        <source>Writing the file</source>
        <translation>Escribiendo el archivo</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Brevand logo</source>
        <translation>Logotipo de Brevand</translation>
    </message>
    <message>
        <source>Brevand</source>
        <translation>Brevand</translation>
    </message>
    <message>
        <source>Reduce the file size of any JPEG image.</source>
        <translation>Reduce el tamaño de cualquier imagen JPEG.</translation>
    </message>
    <message>
        <source>Follow us on Facebook</source>
        <translation>Síguenos en Facebook</translation>
    </message>
    <message>
        <source>Opens the maker&apos;s Facebook page</source>
        <translation>Abre la página de Facebook del fabricante</translation>
    </message>
    <message>
        <source>Select the source image file (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</source>
        <translation>Seleccione la imagen de origen (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</translation>
    </message>
    <message>
        <source>Browse for the source image file</source>
        <translation>Buscar la imagen de origen</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Examinar...</translation>
    </message>
    <message>
        <source>Select the output image file (JPEG):</source>
        <translation>Seleccione el archivo de salida (JPEG):</translation>
    </message>
    <message>
        <source>Browse for the output image file</source>
        <translation>Buscar el archivo de salida</translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation>Optimizar</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filtros</translation>
    </message>
    <message>
        <source>Compare the result with the source</source>
        <translation>Comparar el resultado con el origen</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Comparar...</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menú</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>C&amp;onfiguración</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>Optimize &amp;many images...</source>
        <translation>Optimizar &amp;muchas imágenes...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>&amp;Configurar</translation>
    </message>
    <message>
        <source>Check for &amp;Updates</source>
        <translation>Buscar &amp;actualizaciones</translation>
    </message>
    <message>
        <source>Home&amp;page</source>
        <translation>Página &amp;web</translation>
    </message>
    <message>
        <source>the source&apos;s own picture</source>
        <translation>la propia imagen del origen</translation>
    </message>
    <message>
        <source>, distance %1</source>
        <translation>, distancia %1</translation>
    </message>
    <message>
        <source>Select image file...</source>
        <translation>Seleccionar archivo de imagen...</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>Archivo de imagen</translation>
    </message>
    <message>
        <source>Save file as...</source>
        <translation>Guardar archivo como...</translation>
    </message>
    <message>
        <source>%1 Image File</source>
        <translation>Archivo de imagen %1</translation>
    </message>
    <message>
        <source>Optimized_Image</source>
        <translation>Imagen_optimizada</translation>
    </message>
    <message>
        <source>The optimized image may take one of these names, where a file exists:</source>
        <translation>La imagen optimizada puede tomar uno de estos nombres, en los que ya existe un archivo:</translation>
    </message>
    <message>
        <source>Replace it if so?</source>
        <translation>¿Reemplazarlo en ese caso?</translation>
    </message>
    <message>
        <source>The source image file does not exist.</source>
        <translation>El archivo de imagen de origen no existe.</translation>
    </message>
    <message>
        <source>You need to select the output image file.</source>
        <translation>Debe seleccionar el archivo de salida.</translation>
    </message>
    <message>
        <source>The output file is the source image file itself.
Replace the source image with the optimized one?</source>
        <translation>El archivo de salida es el propio archivo de origen.
¿Reemplazar la imagen de origen por la optimizada?</translation>
    </message>
    <message>
        <source>, the first of several pictures</source>
        <translation>, la primera de varias imágenes</translation>
    </message>
    <message>
        <source>, written to %1</source>
        <translation>, escrita en %1</translation>
    </message>
    <message>
        <source>Image file optimized successfully.</source>
        <translation>El archivo de imagen se optimizó correctamente.</translation>
    </message>
    <message>
        <source>Failed to optimize the selected image file.</source>
        <translation>No se pudo optimizar el archivo de imagen seleccionado.</translation>
    </message>
    <message>
        <source>The image converter (ImageMagick&apos;s convert) is missing: install the imagemagick package.</source>
        <translation>Falta el conversor de imágenes (convert de ImageMagick): instale el paquete imagemagick.</translation>
    </message>
    <message>
        <source>, not enlarged: smaller than asked</source>
        <translation>, no ampliada: menor de lo pedido</translation>
    </message>
</context>
<context>
    <name>TFrmBatch</name>
    <message>
        <source>; %1 %2 left out</source>
        <translation>; %1 %2 omitidos</translation>
    </message>
    <message>
        <source>Many images</source>
        <translation>Muchas imágenes</translation>
    </message>
    <message>
        <source>Add &amp;files...</source>
        <translation>Añadir &amp;archivos...</translation>
    </message>
    <message>
        <source>Add f&amp;older...</source>
        <translation>Añadir carp&amp;eta...</translation>
    </message>
    <message>
        <source>Include &amp;sub-folders</source>
        <translation>Incluir &amp;subcarpetas</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Quitar</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>&amp;Vaciar lista</translation>
    </message>
    <message>
        <source>F&amp;ilters...</source>
        <translation>F&amp;iltros...</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Imágenes</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Vaciar lista</translation>
    </message>
    <message>
        <source>O&amp;utput folder:</source>
        <translation>Carpeta de sa&amp;lida:</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Carpeta de salida</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>E&amp;xaminar...</translation>
    </message>
    <message>
        <source>Browse for the output folder</source>
        <translation>Buscar la carpeta de salida</translation>
    </message>
    <message>
        <source>&amp;Replace outputs that exist</source>
        <translation>&amp;Reemplazar las salidas existentes</translation>
    </message>
    <message>
        <source>O&amp;ptimize</source>
        <translation>O&amp;ptimizar</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>De&amp;tener</translation>
    </message>
    <message>
        <source>Images done</source>
        <translation>Imágenes terminadas</translation>
    </message>
    <message>
        <source>Open output fol&amp;der</source>
        <translation>Abrir &amp;carpeta de salida</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source> (smaller)</source>
        <translation> (reducidas)</translation>
    </message>
    <message>
        <source>Listing the images...</source>
        <translation>Listando las imágenes...</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Añadir archivos</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Añadir carpeta</translation>
    </message>
    <message>
        <source>The output folder cannot be made: </source>
        <translation>No se puede crear la carpeta de salida: </translation>
    </message>
    <message>
        <source>, quality %1</source>
        <translation>, calidad %1</translation>
    </message>
    <message>
        <source>converted %1, skipped %2, failed %3</source>
        <translation>%1 convertidas, %2 omitidas, %3 fallidas</translation>
    </message>
    <message>
        <source>, stopped %1</source>
        <translation>, %1 detenidas</translation>
    </message>
    <message>
        <source>file that is not an image</source>
        <translation>archivo que no es una imagen</translation>
    </message>
    <message>
        <source>files that are not images</source>
        <translation>archivos que no son imágenes</translation>
    </message>
    <message>
        <source>pipe, socket, device or broken link</source>
        <translation>tubería, socket, dispositivo o enlace roto</translation>
    </message>
    <message>
        <source>pipes, sockets, devices or broken links</source>
        <translation>tuberías, sockets, dispositivos o enlaces rotos</translation>
    </message>
    <message>
        <source>Beside each sourc&amp;e</source>
        <translation>Junto a cada &amp;origen</translation>
    </message>
    <message>
        <source>Each output goes into its source&apos;s own folder</source>
        <translation>Cada salida va a la carpeta de su origen</translation>
    </message>
    <message>
        <source>&amp;Names:</source>
        <translation>&amp;Nombres:</translation>
    </message>
    <message>
        <source>The source&apos;s name</source>
        <translation>Nombre del origen</translation>
    </message>
    <message>
        <source>With a prefix</source>
        <translation>Con un prefijo</translation>
    </message>
    <message>
        <source>With a suffix</source>
        <translation>Con un sufijo</translation>
    </message>
    <message>
        <source>By a pattern</source>
        <translation>Según un patrón</translation>
    </message>
    <message>
        <source>Name&apos;s prefix, suffix or pattern</source>
        <translation>Prefijo, sufijo o patrón del nombre</translation>
    </message>
    <message>
        <source>A pattern&apos;s fields: {name} the source&apos;s name, {date} the date taken (else the file&apos;s date), {n} a counter</source>
        <translation>Campos de un patrón: {name} el nombre del origen, {date} la fecha de captura (si no, la del archivo), {n} un contador</translation>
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
        <translation>Comparar</translation>
    </message>
    <message>
        <source>Source and result</source>
        <translation>Origen y resultado</translation>
    </message>
    <message>
        <source>The source left of the divider, the result right of it</source>
        <translation>El origen a la izquierda del divisor, el resultado a la derecha</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>Divisor</translation>
    </message>
    <message>
        <source>Percent of the picture&apos;s width that shows the source</source>
        <translation>Porcentaje del ancho de la imagen que muestra el origen</translation>
    </message>
    <message>
        <source>&amp;Divider:</source>
        <translation>&amp;Divisor:</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajustar</translation>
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
        <translation>Mostrar di&amp;ferencias</translation>
    </message>
    <message>
        <source>Scale: the result greyed where no difference is seen, in its colours where it is clearly seen</source>
        <translation>Escala: el resultado en gris donde no se ve diferencia, en sus colores donde se ve claramente</translation>
    </message>
    <message>
        <source>unseen</source>
        <translation>invisible</translation>
    </message>
    <message>
        <source>clearly seen</source>
        <translation>bien visible</translation>
    </message>
    <message>
        <source>Measuring the differences...</source>
        <translation>Midiendo las diferencias...</translation>
    </message>
    <message>
        <source>Opening...</source>
        <translation>Abriendo...</translation>
    </message>
    <message>
        <source>The result could not be read: the file is gone or was changed since the run.</source>
        <translation>No se pudo leer el resultado: el archivo ya no está o cambió desde la ejecución.</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>Refining the differences...</source>
        <translation>Afinando las diferencias...</translation>
    </message>
    <message>
        <source>The differences could not be measured</source>
        <translation>No se pudieron medir las diferencias</translation>
    </message>
</context>
<context>
    <name>TFrmFilters</name>
    <message>
        <source>Filters</source>
        <translation>Filtros</translation>
    </message>
    <message>
        <source>Change the image quality:</source>
        <translation>Cambiar la calidad de la imagen:</translation>
    </message>
    <message>
        <source>Image quality in %</source>
        <translation>Calidad de la imagen en %</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Limit the image file size:</source>
        <translation>Limitar el tamaño del archivo:</translation>
    </message>
    <message>
        <source>File size limit in KB</source>
        <translation>Límite de tamaño del archivo en KB</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>Use a custom conversion filter:</source>
        <translation>Usar un filtro de conversión propio:</translation>
    </message>
    <message>
        <source>Resize the image width:</source>
        <translation>Redimensionar:</translation>
    </message>
    <message>
        <source>Image width in pixels</source>
        <translation>Ancho de la imagen en píxeles</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>píxeles</translation>
    </message>
    <message>
        <source>Keep the date taken, camera and copyright</source>
        <translation>Conservar fecha de captura, cámara y copyright</translation>
    </message>
    <message>
        <source>Choose the quality by how it looks:</source>
        <translation>Elegir la calidad según el aspecto:</translation>
    </message>
    <message>
        <source>Output format:</source>
        <translation>Formato de salida:</translation>
    </message>
    <message>
        <source>Formats it may choose:</source>
        <translation>Formatos posibles:</translation>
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
        <translation>Indistinguible</translation>
    </message>
    <message>
        <source>Very close</source>
        <translation>Muy parecida</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Parecida</translation>
    </message>
    <message>
        <source>Same as the source</source>
        <translation>Igual que el origen</translation>
    </message>
    <message>
        <source>Smallest that looks right</source>
        <translation>El más pequeño que se ve bien</translation>
    </message>
    <message>
        <source>Image height in pixels</source>
        <translation>Alto de la imagen en píxeles</translation>
    </message>
    <message>
        <source>Edge length in pixels</source>
        <translation>Longitud del lado en píxeles</translation>
    </message>
    <message>
        <source>Size in % of the picture</source>
        <translation>Tamaño en % de la imagen</translation>
    </message>
    <message>
        <source>Never enlarge</source>
        <translation>Sin ampliar</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Ancho</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Alto</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Lado largo</translation>
    </message>
    <message>
        <source>Short edge</source>
        <translation>Lado corto</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Porcentaje</translation>
    </message>
    <message>
        <source>Fit within a box</source>
        <translation>Encajar en un marco</translation>
    </message>
</context>
<context>
    <name>TFrmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Notify me when a new version is available</source>
        <translation>Avisarme cuando haya una versión nueva</translation>
    </message>
    <message>
        <source>Minimize the application when started manually</source>
        <translation>Minimizar la aplicación al iniciarla manualmente</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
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
        <translation>La nueva versión v1.0.0.0 está disponible para descargar.</translation>
    </message>
    <message>
        <source>Would you like to visit the website to download it (recommended) ?</source>
        <translation>¿Desea visitar el sitio web para descargarla (recomendado)?</translation>
    </message>
    <message>
        <source>Make sure to close the application before install the new version.</source>
        <translation>Cierre la aplicación antes de instalar la nueva versión.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>The new version %S is available for download.</source>
        <translation>La nueva versión %S está disponible para descargar.</translation>
    </message>
    <message>
        <source>You already have the latest version.</source>
        <translation>Ya tiene la versión más reciente.</translation>
    </message>
    <message>
        <source>Unable to connect to the remote website...</source>
        <translation>No se puede conectar con el sitio web...</translation>
    </message>
</context>
</TS>
