<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>BatchListModel</name>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Antes</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Depois</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Variação</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualidade</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>written as %1</source>
        <translation>gravada como %1</translation>
    </message>
    <message>
        <source>Written to %1</source>
        <translation>Gravada em %1</translation>
    </message>
    <message>
        <source> (&quot;Replace outputs that exist&quot; replaces it)</source>
        <translation> (&quot;Substituir saídas existentes&quot; a substitui)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>aguardando</translation>
    </message>
    <message>
        <source>converting</source>
        <translation>convertendo</translation>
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
        <translation>imagem da origem mantida</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>ignorada: %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>falhou: %1</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>parado</translation>
    </message>
    <message>
        <source>not enlarged: %1 × %2 is smaller than asked</source>
        <translation>não ampliada: %1 × %2 é menor que o pedido</translation>
    </message>
</context>
<context>
    <name>CoreText</name>
    <message>
        <source>the source holds several pictures</source>
        <translation>a origem contém várias imagens</translation>
    </message>
    <message>
        <source>only the first was converted</source>
        <translation>só a primeira foi convertida</translation>
    </message>
    <message>
        <source>the output exists</source>
        <translation>a saída já existe</translation>
    </message>
    <message>
        <source>the output is a source</source>
        <translation>a saída é uma origem</translation>
    </message>
    <message>
        <source>another source makes the same output</source>
        <translation>outra origem gera a mesma saída</translation>
    </message>
    <message>
        <source>another file took the output&apos;s name</source>
        <translation>outro arquivo ocupou o nome da saída</translation>
    </message>
    <message>
        <source>kept the source&apos;s picture</source>
        <translation>imagem da origem mantida</translation>
    </message>
    <message>
        <source>the result was larger</source>
        <translation>o resultado ficou maior</translation>
    </message>
    <message>
        <source>the result is larger, and the source&apos;s own picture could not be kept</source>
        <translation>o resultado é maior e a imagem da origem não pôde ser mantida</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>interrompido</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>parado</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>o arquivo está vazio</translation>
    </message>
    <message>
        <source>the file is not an image the converter reads</source>
        <translation>o arquivo não é uma imagem que o conversor lê</translation>
    </message>
    <message>
        <source>the image is damaged</source>
        <translation>a imagem está danificada</translation>
    </message>
    <message>
        <source>the image is larger than the converter allows</source>
        <translation>a imagem é maior do que o conversor permite</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>o disco está cheio</translation>
    </message>
    <message>
        <source>the runtime folder is full</source>
        <translation>a pasta de execução está cheia</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permissão negada</translation>
    </message>
    <message>
        <source>the converter&apos;s policy does not take this kind of file</source>
        <translation>a política do conversor não aceita este tipo de arquivo</translation>
    </message>
    <message>
        <source>the converter could not read the image</source>
        <translation>o conversor não conseguiu ler a imagem</translation>
    </message>
    <message>
        <source>the converter could not convert it</source>
        <translation>o conversor não conseguiu convertê-la</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>não foi possível iniciar o conversor</translation>
    </message>
    <message>
        <source>the converter crashed</source>
        <translation>o conversor travou</translation>
    </message>
    <message>
        <source>the converter is missing (install the imagemagick package)</source>
        <translation>o conversor não está instalado (instale o pacote imagemagick)</translation>
    </message>
    <message>
        <source>the converter&apos;s pixels could not be read</source>
        <translation>não foi possível ler os pixels do conversor</translation>
    </message>
    <message>
        <source>not enough memory for the picture</source>
        <translation>memória insuficiente para a imagem</translation>
    </message>
    <message>
        <source>the source no longer exists</source>
        <translation>a origem não existe mais</translation>
    </message>
    <message>
        <source>the source cannot be read</source>
        <translation>não é possível ler a origem</translation>
    </message>
    <message>
        <source>the source is damaged</source>
        <translation>a origem está danificada</translation>
    </message>
    <message>
        <source>the source&apos;s details larger than 1 MB were left out</source>
        <translation>os metadados da origem acima de 1 MB foram omitidos</translation>
    </message>
    <message>
        <source>the source&apos;s details are damaged and were left out</source>
        <translation>os metadados da origem estão danificados e foram omitidos</translation>
    </message>
    <message>
        <source>the source&apos;s file date could not be kept</source>
        <translation>não foi possível manter a data do arquivo de origem</translation>
    </message>
    <message>
        <source>the look could not be measured</source>
        <translation>não foi possível medir a aparência</translation>
    </message>
    <message>
        <source>the output could not be written</source>
        <translation>não foi possível gravar a saída</translation>
    </message>
    <message>
        <source>the output folder cannot be written</source>
        <translation>não é possível gravar na pasta de saída</translation>
    </message>
    <message>
        <source>the output folder cannot be made</source>
        <translation>não é possível criar a pasta de saída</translation>
    </message>
    <message>
        <source>the runtime folder cannot be written</source>
        <translation>não é possível gravar na pasta de execução</translation>
    </message>
    <message>
        <source>the folder cannot be read</source>
        <translation>não é possível ler a pasta</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>o codificador falhou</translation>
    </message>
    <message>
        <source>no format allowed could write the picture</source>
        <translation>nenhum formato permitido conseguiu gravar a imagem</translation>
    </message>
    <message>
        <source>the smallest format that looks right is chosen by look only</source>
        <translation>o menor formato com boa aparência só é escolhido pela aparência</translation>
    </message>
    <message>
        <source>the smallest format that looks right needs the look&apos;s level</source>
        <translation>o menor formato com boa aparência precisa do nível de aparência</translation>
    </message>
    <message>
        <source>the picture is too large for WebP (16383 pixels a side at most)</source>
        <translation>a imagem é grande demais para WebP (no máximo 16383 pixels por lado)</translation>
    </message>
    <message>
        <source>the picture is too large for WebP&apos;s lossy format</source>
        <translation>a imagem é grande demais para o WebP com perdas</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>não é um arquivo comum</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>arquivo inexistente</translation>
    </message>
    <message>
        <source>it is animated</source>
        <translation>é animada</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>está truncada</translation>
    </message>
    <message>
        <source>it is damaged</source>
        <translation>está danificada</translation>
    </message>
    <message>
        <source>written as </source>
        <translation>gravada como </translation>
    </message>
    <message>
        <source>Failed to get data for </source>
        <translation>Não foi possível ler os dados de </translation>
    </message>
    <message>
        <source>Failed to set data for </source>
        <translation>Não foi possível gravar os dados de </translation>
    </message>
    <message>
        <source>Invalid data type for </source>
        <translation>Tipo de dados inválido para </translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>The folder cannot be opened: </source>
        <translation>Não é possível abrir a pasta: </translation>
    </message>
    <message>
        <source>The page cannot be opened: </source>
        <translation>Não é possível abrir a página: </translation>
    </message>
    <message>
        <source>no program to open it is installed (xdg-open, of the xdg-utils package).</source>
        <translation>nenhum programa para abri-la está instalado (xdg-open, do pacote xdg-utils).</translation>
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
        <translation>%1%</translation>
    </message>
    <message>
        <source>, larger than the source</source>
        <translation>, maior que a origem</translation>
    </message>
    <message>
        <source>, over the %1 limit</source>
        <translation>, acima do limite de %1</translation>
    </message>
    <message>
        <source>%1 → %2 (%3)</source>
        <translation>%1 → %2 (%3)</translation>
    </message>
    <message>
        <source>lossless</source>
        <translation>sem perdas</translation>
    </message>
    <message>
        <source>%1 colours</source>
        <translation>%1 cores</translation>
    </message>
    <message>
        <source>quality %1</source>
        <translation>qualidade %1</translation>
    </message>
    <message>
        <source>, chosen by the size limit</source>
        <translation>, escolhida pelo limite de tamanho</translation>
    </message>
    <message>
        <source>, chosen by look</source>
        <translation>, escolhida pela aparência</translation>
    </message>
    <message>
        <source>Reading the image</source>
        <translation>Lendo a imagem</translation>
    </message>
    <message>
        <source>Choosing the quality by look: trial %1</source>
        <translation>Escolhendo a qualidade pela aparência: tentativa %1</translation>
    </message>
    <message>
        <source>Writing the file</source>
        <translation>Gravando o arquivo</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Brevand logo</source>
        <translation>Logotipo do Brevand</translation>
    </message>
    <message>
        <source>Brevand</source>
        <translation>Brevand</translation>
    </message>
    <message>
        <source>Reduce the file size of any JPEG image.</source>
        <translation>Reduz o tamanho de qualquer imagem JPEG.</translation>
    </message>
    <message>
        <source>Follow us on Facebook</source>
        <translation>Siga-nos no Facebook</translation>
    </message>
    <message>
        <source>Opens the maker&apos;s Facebook page</source>
        <translation>Abre a página do fabricante no Facebook</translation>
    </message>
    <message>
        <source>Select the source image file (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</source>
        <translation>Selecione a imagem de origem (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, WebP, TIFF):</translation>
    </message>
    <message>
        <source>Browse for the source image file</source>
        <translation>Procurar a imagem de origem</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Procurar...</translation>
    </message>
    <message>
        <source>Select the output image file (JPEG):</source>
        <translation>Selecione o arquivo de saída (JPEG):</translation>
    </message>
    <message>
        <source>Browse for the output image file</source>
        <translation>Procurar o arquivo de saída</translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation>Otimizar</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filtros</translation>
    </message>
    <message>
        <source>Compare the result with the source</source>
        <translation>Comparar o resultado com a origem</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Comparar...</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu principal</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Arquivo</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>C&amp;onfigurações</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;juda</translation>
    </message>
    <message>
        <source>Optimize &amp;many images...</source>
        <translation>Otimizar &amp;muitas imagens...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Sai&amp;r</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>&amp;Configurar</translation>
    </message>
    <message>
        <source>Check for &amp;Updates</source>
        <translation>Verificar &amp;atualizações</translation>
    </message>
    <message>
        <source>Home&amp;page</source>
        <translation>Página &amp;inicial</translation>
    </message>
    <message>
        <source>the source&apos;s own picture</source>
        <translation>a própria imagem da origem</translation>
    </message>
    <message>
        <source>, distance %1</source>
        <translation>, distância %1</translation>
    </message>
    <message>
        <source>Select image file...</source>
        <translation>Selecionar arquivo de imagem...</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>Arquivo de imagem</translation>
    </message>
    <message>
        <source>Save file as...</source>
        <translation>Salvar arquivo como...</translation>
    </message>
    <message>
        <source>%1 Image File</source>
        <translation>Arquivo de imagem %1</translation>
    </message>
    <message>
        <source>Optimized_Image</source>
        <translation>Imagem_otimizada</translation>
    </message>
    <message>
        <source>The optimized image may take one of these names, where a file exists:</source>
        <translation>A imagem otimizada pode receber um destes nomes, onde já existe um arquivo:</translation>
    </message>
    <message>
        <source>Replace it if so?</source>
        <translation>Substituí-lo nesse caso?</translation>
    </message>
    <message>
        <source>The source image file does not exist.</source>
        <translation>O arquivo de imagem de origem não existe.</translation>
    </message>
    <message>
        <source>You need to select the output image file.</source>
        <translation>Você precisa selecionar o arquivo de saída.</translation>
    </message>
    <message>
        <source>The output file is the source image file itself.
Replace the source image with the optimized one?</source>
        <translation>O arquivo de saída é o próprio arquivo de origem.
Substituir a imagem de origem pela otimizada?</translation>
    </message>
    <message>
        <source>, the first of several pictures</source>
        <translation>, a primeira de várias imagens</translation>
    </message>
    <message>
        <source>, written to %1</source>
        <translation>, gravada em %1</translation>
    </message>
    <message>
        <source>Image file optimized successfully.</source>
        <translation>O arquivo de imagem foi otimizado com sucesso.</translation>
    </message>
    <message>
        <source>Failed to optimize the selected image file.</source>
        <translation>Não foi possível otimizar o arquivo de imagem selecionado.</translation>
    </message>
    <message>
        <source>The image converter (ImageMagick&apos;s convert) is missing: install the imagemagick package.</source>
        <translation>O conversor de imagens (convert do ImageMagick) não está instalado: instale o pacote imagemagick.</translation>
    </message>
    <message>
        <source>, not enlarged: smaller than asked</source>
        <translation>, não ampliada: menor que o pedido</translation>
    </message>
</context>
<context>
    <name>TFrmBatch</name>
    <message>
        <source>; %1 %2 left out</source>
        <translation>; %1 %2 deixados de fora</translation>
    </message>
    <message>
        <source>Many images</source>
        <translation>Muitas imagens</translation>
    </message>
    <message>
        <source>Add &amp;files...</source>
        <translation>Adicionar &amp;arquivos...</translation>
    </message>
    <message>
        <source>Add f&amp;older...</source>
        <translation>Adicionar &amp;pasta...</translation>
    </message>
    <message>
        <source>Include &amp;sub-folders</source>
        <translation>Incluir &amp;subpastas</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>Re&amp;mover</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>&amp;Limpar lista</translation>
    </message>
    <message>
        <source>F&amp;ilters...</source>
        <translation>F&amp;iltros...</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Imagens</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Limpar lista</translation>
    </message>
    <message>
        <source>O&amp;utput folder:</source>
        <translation>Pasta de sa&amp;ída:</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Pasta de saída</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Pro&amp;curar...</translation>
    </message>
    <message>
        <source>Browse for the output folder</source>
        <translation>Procurar a pasta de saída</translation>
    </message>
    <message>
        <source>&amp;Replace outputs that exist</source>
        <translation>Substituir saídas &amp;existentes</translation>
    </message>
    <message>
        <source>O&amp;ptimize</source>
        <translation>O&amp;timizar</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>Pa&amp;rar</translation>
    </message>
    <message>
        <source>Images done</source>
        <translation>Imagens concluídas</translation>
    </message>
    <message>
        <source>Open output fol&amp;der</source>
        <translation>Abrir pasta de saí&amp;da</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source> (smaller)</source>
        <translation> (reduzidas)</translation>
    </message>
    <message>
        <source>Listing the images...</source>
        <translation>Listando as imagens...</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Adicionar arquivos</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Adicionar pasta</translation>
    </message>
    <message>
        <source>The output folder cannot be made: </source>
        <translation>Não é possível criar a pasta de saída: </translation>
    </message>
    <message>
        <source>, quality %1</source>
        <translation>, qualidade %1</translation>
    </message>
    <message>
        <source>converted %1, skipped %2, failed %3</source>
        <translation>%1 convertidas, %2 ignoradas, %3 com falha</translation>
    </message>
    <message>
        <source>, stopped %1</source>
        <translation>, %1 paradas</translation>
    </message>
    <message>
        <source>file that is not an image</source>
        <translation>arquivo que não é imagem</translation>
    </message>
    <message>
        <source>files that are not images</source>
        <translation>arquivos que não são imagens</translation>
    </message>
    <message>
        <source>pipe, socket, device or broken link</source>
        <translation>pipe, socket, dispositivo ou link quebrado</translation>
    </message>
    <message>
        <source>pipes, sockets, devices or broken links</source>
        <translation>pipes, sockets, dispositivos ou links quebrados</translation>
    </message>
    <message>
        <source>Beside each sourc&amp;e</source>
        <translation>Ao lado de cada &amp;origem</translation>
    </message>
    <message>
        <source>Each output goes into its source&apos;s own folder</source>
        <translation>Cada saída vai para a pasta da sua origem</translation>
    </message>
    <message>
        <source>&amp;Names:</source>
        <translation>&amp;Nomes:</translation>
    </message>
    <message>
        <source>The source&apos;s name</source>
        <translation>Nome da origem</translation>
    </message>
    <message>
        <source>With a prefix</source>
        <translation>Com um prefixo</translation>
    </message>
    <message>
        <source>With a suffix</source>
        <translation>Com um sufixo</translation>
    </message>
    <message>
        <source>By a pattern</source>
        <translation>Por um padrão</translation>
    </message>
    <message>
        <source>Name&apos;s prefix, suffix or pattern</source>
        <translation>Prefixo, sufixo ou padrão do nome</translation>
    </message>
    <message>
        <source>A pattern&apos;s fields: {name} the source&apos;s name, {date} the date taken (else the file&apos;s date), {n} a counter</source>
        <translation>Campos de um padrão: {name} o nome da origem, {date} a data da foto (senão a do arquivo), {n} um contador</translation>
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
        <translation>Origem e resultado</translation>
    </message>
    <message>
        <source>The source left of the divider, the result right of it</source>
        <translation>A origem à esquerda do divisor, o resultado à direita</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>Divisor</translation>
    </message>
    <message>
        <source>Percent of the picture&apos;s width that shows the source</source>
        <translation>Porcentagem da largura da imagem que mostra a origem</translation>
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
        <translation>Mostrar di&amp;ferenças</translation>
    </message>
    <message>
        <source>Scale: the result greyed where no difference is seen, in its colours where it is clearly seen</source>
        <translation>Escala: o resultado em cinza onde não se vê diferença, em suas cores onde ela é bem visível</translation>
    </message>
    <message>
        <source>unseen</source>
        <translation>invisível</translation>
    </message>
    <message>
        <source>clearly seen</source>
        <translation>bem visível</translation>
    </message>
    <message>
        <source>Measuring the differences...</source>
        <translation>Medindo as diferenças...</translation>
    </message>
    <message>
        <source>Opening...</source>
        <translation>Abrindo...</translation>
    </message>
    <message>
        <source>The result could not be read: the file is gone or was changed since the run.</source>
        <translation>Não foi possível ler o resultado: o arquivo sumiu ou mudou desde a execução.</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Origem</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>Refining the differences...</source>
        <translation>Refinando as diferenças...</translation>
    </message>
    <message>
        <source>The differences could not be measured</source>
        <translation>Não foi possível medir as diferenças</translation>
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
        <translation>Alterar a qualidade da imagem:</translation>
    </message>
    <message>
        <source>Image quality in %</source>
        <translation>Qualidade da imagem em %</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Limit the image file size:</source>
        <translation>Limitar o tamanho do arquivo:</translation>
    </message>
    <message>
        <source>File size limit in KB</source>
        <translation>Limite de tamanho do arquivo em KB</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>Use a custom conversion filter:</source>
        <translation>Usar um filtro de conversão:</translation>
    </message>
    <message>
        <source>Resize the image width:</source>
        <translation>Redimensionar a largura:</translation>
    </message>
    <message>
        <source>Image width in pixels</source>
        <translation>Largura da imagem em pixels</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>Keep the date taken, camera and copyright</source>
        <translation>Manter data da foto, câmera e direitos autorais</translation>
    </message>
    <message>
        <source>Choose the quality by how it looks:</source>
        <translation>Escolher a qualidade pela aparência:</translation>
    </message>
    <message>
        <source>Output format:</source>
        <translation>Formato de saída:</translation>
    </message>
    <message>
        <source>Formats it may choose:</source>
        <translation>Formatos permitidos:</translation>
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
        <translation>Indistinguível</translation>
    </message>
    <message>
        <source>Very close</source>
        <translation>Muito próxima</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Próxima</translation>
    </message>
    <message>
        <source>Same as the source</source>
        <translation>Igual à origem</translation>
    </message>
    <message>
        <source>Smallest that looks right</source>
        <translation>O menor com boa aparência</translation>
    </message>
    <message>
        <source>Image height in pixels</source>
        <translation>Altura da imagem em pixels</translation>
    </message>
    <message>
        <source>Edge length in pixels</source>
        <translation>Comprimento do lado em pixels</translation>
    </message>
    <message>
        <source>Size in % of the picture</source>
        <translation>Tamanho em % da imagem</translation>
    </message>
    <message>
        <source>Never enlarge</source>
        <translation>Nunca ampliar</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Largura</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altura</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Lado maior</translation>
    </message>
    <message>
        <source>Short edge</source>
        <translation>Lado menor</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Porcentagem</translation>
    </message>
    <message>
        <source>Fit within a box</source>
        <translation>Caber em um quadro</translation>
    </message>
</context>
<context>
    <name>TFrmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>Notify me when a new version is available</source>
        <translation>Avisar quando houver uma nova versão</translation>
    </message>
    <message>
        <source>Minimize the application when started manually</source>
        <translation>Minimizar o aplicativo quando iniciado manualmente</translation>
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
        <translation>A nova versão v1.0.0.0 está disponível para download.</translation>
    </message>
    <message>
        <source>Would you like to visit the website to download it (recommended) ?</source>
        <translation>Deseja visitar o site para baixá-la (recomendado)?</translation>
    </message>
    <message>
        <source>Make sure to close the application before install the new version.</source>
        <translation>Feche o aplicativo antes de instalar a nova versão.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sim</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Não</translation>
    </message>
    <message>
        <source>The new version %S is available for download.</source>
        <translation>A nova versão %S está disponível para download.</translation>
    </message>
    <message>
        <source>You already have the latest version.</source>
        <translation>Você já tem a versão mais recente.</translation>
    </message>
    <message>
        <source>Unable to connect to the remote website...</source>
        <translation>Não foi possível conectar ao site...</translation>
    </message>
</context>
</TS>
